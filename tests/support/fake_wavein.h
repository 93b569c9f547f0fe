// A wave-in driver a test drives: it records every call in order, can fail a chosen call, and
// returns the buffers the test picks, in the order it picks, by posting them as the device does;
// and the fixture recorder and meter tests build on it.
#pragma once

#include "platform/wavein/wavein.h"
#include "support/fake_reports.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

namespace kelvane::testing {

// Delivers the posted buffers and the deferred deletes, as the event loop would.
inline void FlushEvents() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct FakeWaveInLog {
    QStringList calls;
    int failPrepareAt = -1; // index (dwUser) of the buffer whose prepare fails
    bool failStart = false;
    bool failOpen = false;
    std::vector<wavein::WaveHeader*> queued;
    QObject* receiver = nullptr;
    wavein::WaveFormat format;
    int openedDevice = -2;
    std::int32_t periodBytes = 0; // what the last open asked to record at a time
    bool open = false;
};

class FakeWaveInDevice final : public wavein::WaveInDevice {
public:
    explicit FakeWaveInDevice(FakeWaveInLog& log) : log_(log) {}
    ~FakeWaveInDevice() override { log_.open = false; }
    int Prepare(wavein::WaveHeader* h) override {
        log_.calls << QStringLiteral("prepare %1").arg(h->dwUser);
        return h->dwUser == log_.failPrepareAt ? wavein::kErrorAllocated : wavein::kNoError;
    }
    int Unprepare(wavein::WaveHeader* h) override {
        log_.calls << QStringLiteral("unprepare %1").arg(h->dwUser);
        return 0;
    }
    int AddBuffer(wavein::WaveHeader* h) override {
        log_.calls << QStringLiteral("add %1").arg(h->dwUser);
        log_.queued.push_back(h);
        return 0;
    }
    int Start() override {
        log_.calls << QStringLiteral("start");
        return log_.failStart ? wavein::kErrorNotEnabled : 0;
    }
    int Stop() override {
        log_.calls << QStringLiteral("stop");
        return 0;
    }
    int Reset() override {
        log_.calls << QStringLiteral("reset");
        // The device returns every queued buffer, as messages.
        for (auto* h : log_.queued)
            QCoreApplication::postEvent(
                log_.receiver,
                new wavein::WindowMessageEvent(wavein::MM_WIM_DATA, 0, reinterpret_cast<std::intptr_t>(h)));
        log_.queued.clear();
        return 0;
    }
    int Close() override {
        log_.calls << QStringLiteral("close");
        log_.open = false;
        return 0;
    }

private:
    FakeWaveInLog& log_;
};

class FakeWaveInDriver final : public wavein::WaveInDriver {
public:
    FakeWaveInLog log;
    QStringList names;
    int DeviceCount() override { return int(names.size()); }
    QString DeviceName(int index) override {
        return index >= 0 && index < names.size() ? names[index] : QString();
    }
    int Open(std::unique_ptr<wavein::WaveInDevice>* device, int index, const wavein::WaveFormat& format,
             std::int32_t periodBytes, QObject* receiver) override {
        log.calls << QStringLiteral("open %1").arg(index);
        log.periodBytes = periodBytes;
        if (log.failOpen)
            return wavein::kErrorBadDevice;
        log.receiver = receiver;
        log.format = format;
        log.openedDevice = index;
        log.open = true;
        *device = std::make_unique<FakeWaveInDevice>(log);
        return 0;
    }

    // Fills the queued buffer of index user with value and bytes, takes it off the queue and posts it.
    void Return(std::intptr_t user, std::int16_t value, std::int32_t bytes) {
        for (auto it = log.queued.begin(); it != log.queued.end(); ++it)
            if ((*it)->dwUser == user) {
                wavein::WaveHeader* h = *it;
                log.queued.erase(it);
                std::fill(h->lpData, h->lpData + bytes / 2, value);
                h->dwBytesRecorded = bytes;
                post(h);
                return;
            }
    }

    // Fills the first queued buffer with a stereo level (left l, right r; 32768 stands for the
    // negative full scale -32768) over bytes (the whole buffer when negative), takes it off the
    // queue, posts it and delivers it. False when no buffer is queued.
    bool ReturnStereo(int l, int r, std::int32_t bytes = -1) {
        if (log.queued.empty())
            return false;
        wavein::WaveHeader* h = log.queued.front();
        log.queued.erase(log.queued.begin());
        if (bytes < 0)
            bytes = h->dwBufferLength;
        for (int i = 0; i + 1 < bytes / 2; i += 2) {
            h->lpData[i] = std::int16_t(l == 32768 ? -32768 : l);
            h->lpData[i + 1] = std::int16_t(r == 32768 ? -32768 : r);
        }
        h->dwBytesRecorded = bytes;
        post(h);
        FlushEvents();
        return true;
    }

private:
    void post(wavein::WaveHeader* h) {
        QCoreApplication::postEvent(
            log.receiver,
            new wavein::WindowMessageEvent(wavein::MM_WIM_DATA, 0, reinterpret_cast<std::intptr_t>(h)));
    }
};

// A test with a fake capture system and reports; what the test's own members posted is delivered
// after they are gone.
class FakeCaptureTest : public ::testing::Test {
protected:
    ~FakeCaptureTest() override { FlushEvents(); }
    FakeWaveInDriver driver;
    FakeReports reports;
};

} // namespace kelvane::testing
