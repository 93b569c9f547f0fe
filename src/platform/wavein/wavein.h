// The wave-in device layer: a capture device that records into buffers its owner hands it and posts
// every filled buffer to the owner's receiver object as a window message event (MM_WIM_DATA, lParam =
// the buffer's header), in the order it filled them. The owner's UI thread then handles the buffer and
// queues it again. The calls mirror the classic wave-in interface: open, prepare, add, start, stop,
// reset, unprepare, close; each returns 0 on success and a non-zero error otherwise.
//
// Ownership: a buffer belongs to the device from AddBuffer until its event is posted, and to the
// owner from then until it is added again; the device never touches a buffer it has returned.
#pragma once

#include <QEvent>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

namespace kelvane::wavein {

inline constexpr int kWaveMapper = -1; // the system's choice of capture device
inline constexpr std::uint32_t MM_WIM_DATA = 0x3C0;

// Results
inline constexpr int kNoError = 0;
inline constexpr int kErrorBadDevice = 2;
inline constexpr int kErrorNotEnabled = 3;
inline constexpr int kErrorAllocated = 4;
inline constexpr int kErrorInvalidParam = 11;
inline constexpr int kErrorStillPlaying = 33;
inline constexpr int kErrorUnprepared = 34;

// Header flags
inline constexpr std::uint32_t kHeaderDone = 0x01;
inline constexpr std::uint32_t kHeaderPrepared = 0x02;
inline constexpr std::uint32_t kHeaderInQueue = 0x10;

struct WaveFormat {
    std::uint16_t formatTag = 1; // PCM
    std::uint16_t channels = 2;
    std::uint32_t samplesPerSec = 44100;
    std::uint32_t avgBytesPerSec = 176400;
    std::uint16_t blockAlign = 4;
    std::uint16_t bitsPerSample = 16;
};

struct WaveHeader {
    std::int16_t* lpData = nullptr;
    std::int32_t dwBufferLength = 0; // bytes
    std::int32_t dwBytesRecorded = 0;
    std::intptr_t dwUser = 0;
    std::uint32_t dwFlags = 0;
};

// A window message as a Qt event; what the device posts to its receiver.
class WindowMessageEvent : public QEvent {
public:
    static QEvent::Type eventType();
    WindowMessageEvent(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam)
        : QEvent(eventType()), message_(message), wParam_(wParam), lParam_(lParam) {}
    std::uint32_t message() const { return message_; }
    std::uintptr_t wParam() const { return wParam_; }
    std::intptr_t lParam() const { return lParam_; }

private:
    std::uint32_t message_;
    std::uintptr_t wParam_;
    std::intptr_t lParam_;
};

// One open capture device. Nothing is posted to the receiver after Close() (or the destructor).
class WaveInDevice {
public:
    virtual ~WaveInDevice() = default;
    virtual int Prepare(WaveHeader* header) = 0;
    virtual int Unprepare(WaveHeader* header) = 0;
    virtual int AddBuffer(WaveHeader* header) = 0;
    virtual int Start() = 0;
    virtual int Stop() = 0;
    // Stops and returns every queued buffer (posted as usual, with what it holds so far).
    virtual int Reset() = 0;
    virtual int Close() = 0;
};

// The capture devices of the system and opening one.
class WaveInDriver {
public:
    virtual ~WaveInDriver() = default;
    virtual int DeviceCount() = 0;
    // The device's product name as the system gives it (it may carry NUL padding).
    virtual QString DeviceName(int index) = 0;
    // Opens device (kWaveMapper for the default) in format, posting returned buffers to receiver.
    // periodBytes: how much the device records at a time (whole buffers of the owner's, so that the
    // buffers one period fills are returned together, after one wake-up of each thread).
    virtual int Open(std::unique_ptr<WaveInDevice>* device, int index, const WaveFormat& format,
                     std::int32_t periodBytes, QObject* receiver) = 0;
};

// A driver with no devices: every open fails, nothing else happens.
class NoWaveInDriver final : public WaveInDriver {
public:
    int DeviceCount() override { return 0; }
    QString DeviceName(int) override { return {}; }
    int Open(std::unique_ptr<WaveInDevice>*, int, const WaveFormat&, std::int32_t, QObject*) override {
        return kErrorBadDevice;
    }
};

} // namespace kelvane::wavein
