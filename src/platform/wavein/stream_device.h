// A wave-in device over a capture stream of the audio engine, living on its owner's (the UI) thread.
// The stream's own device thread pushes samples into the stream's ring a period at a time and tells
// the device, through the stream's descriptor, once the buffers at the front of the queue can be
// filled; the device then fills them in queue order, whole frames only, and posts each one to the
// receiver. No thread of the device's own runs while the stream delivers: a period wakes the stream's
// thread and the owner's once, whatever the number of buffers it fills.
//
// A stream whose device goes (the sound server ended or was restarted) never records again. The
// device then closes it and opens another through `reopen`, on a thread of its own and never on the
// owner's: once a second while it is gone, with one line on stderr when it goes and one when it is
// back. Meanwhile no buffer fills, so the buffers and messages keep their order and their contract;
// the buffer being filled when the stream went is completed from the new one.
#pragma once

#include "audio/engine.h"
#include "platform/wavein/wavein.h"

#include <QObject>
#include <QSocketNotifier>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace kelvane::wavein {

class StreamWaveInDevice final : public QObject, public WaveInDevice {
public:
    // Opens a stream like the lost one, or returns nullptr; called on the reopening thread.
    using Reopen = std::function<std::unique_ptr<audio::CaptureStream>()>;
    // periodBytes: what the stream delivers at a time; the buffers one period fills are posted
    // together, after one wake-up.
    StreamWaveInDevice(std::unique_ptr<audio::CaptureStream> stream, Reopen reopen, const WaveFormat& format,
                       std::int32_t periodBytes, QObject* receiver);
    ~StreamWaveInDevice() override;

    int Prepare(WaveHeader* header) override;
    int Unprepare(WaveHeader* header) override;
    int AddBuffer(WaveHeader* header) override;
    int Start() override;
    int Stop() override;
    int Reset() override;
    int Close() override;

private:
    void watch(std::unique_ptr<audio::CaptureStream> stream);
    // Fills the queued buffers from what the stream holds, posts those it completes, and asks the
    // stream to tell when the next ones can be completed.
    void fill();
    // Takes what the stream holds into the queued buffers, posting each one it completes.
    void take();
    void askForMore();
    // Samples a buffer takes: whole frames only, so that every buffer starts on the first channel.
    std::size_t capacity(const WaveHeader& header) const;
    void postDone(WaveHeader* header);
    void reopenLater();
    void stopReopening();

    Reopen reopen_;
    const WaveFormat format_;
    const std::size_t periodSamples_;
    QObject* receiver_;

    std::unique_ptr<audio::CaptureStream> stream_; // none while the device is gone
    std::unique_ptr<QSocketNotifier> notifier_;
    std::deque<WaveHeader*> queue_;
    std::size_t frontFilled_ = 0; // samples already in the front buffer
    bool started_ = false;
    bool closed_ = false;

    // The reopening thread, while the device is gone; it hands a new stream over in reopened_.
    std::thread reopener_;
    std::mutex reopenMutex_;
    std::condition_variable reopenWake_;
    bool reopenQuit_ = false;
    std::unique_ptr<audio::CaptureStream> reopened_;
};

} // namespace kelvane::wavein
