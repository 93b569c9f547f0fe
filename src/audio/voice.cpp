// A voice's sides: the UI's commands, the producers (a file voice's decoding loop, a stream voice's
// pushes), and the audio thread's mix that every voice shares.
#include "audio/voice.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace kelvane::audio {

namespace {
constexpr auto kOfflineGiveUp = std::chrono::seconds(20); // a stuck decoder must not hang a render
} // namespace

VoiceCore::VoiceCore(VoiceState initial, bool countsUnderruns, SoundStir& stir)
    : state_(static_cast<int>(initial)), stir_(stir), countsUnderruns_(countsUnderruns) {}

VoiceState VoiceCore::loadState() const {
    return static_cast<VoiceState>(state_.load());
}

void VoiceCore::storeVolume(float gain) {
    volume_.store(std::clamp(std::isfinite(gain) ? gain : 0.0f, 0.0f, 1.0f));
}

void VoiceCore::storePan(float pan) {
    pan_.store(std::clamp(std::isfinite(pan) ? pan : 0.0f, -1.0f, 1.0f));
}

std::int64_t VoiceCore::heardPositionFrames() const {
    if (appliedGen_.load(std::memory_order_acquire) != requestedGen_.load(std::memory_order_acquire)) {
        return requestedFrame_.load();
    }
    if (dropApplied_.load(std::memory_order_acquire) != dropRequested_.load(std::memory_order_acquire)) {
        return 0;
    }
    return positionFrames_.load();
}

void VoiceCore::copyTap(std::span<float, kSpectrumFrames> out) const {
    const std::uint32_t start = tapPos_.load(std::memory_order_acquire);
    for (std::size_t i = 0; i < kSpectrumFrames; ++i) {
        out[i] = tap_[(start + i) % kSpectrumFrames].load(std::memory_order_relaxed);
    }
}

// Consumer side (the audio thread, or render()). The fence pairs with the one in sleepForConsumer:
// either the producer sees what was consumed before it sleeps, or the consumer sees it asleep.
void VoiceCore::wakeProducerIfDue() {
    std::atomic_thread_fence(std::memory_order_seq_cst);
    const ProducerWait what = producerWaits_.load(std::memory_order_relaxed);
    if (what != ProducerWait::Nothing && producerWaitOver(what) &&
        producerWaits_.exchange(ProducerWait::Nothing) != ProducerWait::Nothing) {
        producerWakeup_.give();
    }
}

bool VoiceCore::producerWaitOver(ProducerWait what) const {
    switch (what) {
    case ProducerWait::Room:
        return ring_.available() <= kRefillFrames;
    case ProducerWait::MarkerRoom:
        return !markers_.full();
    case ProducerWait::Nothing:
        break;
    }
    return true;
}

void VoiceCore::sleepForConsumer(ProducerWait what) {
    producerWaits_.store(what, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (!producerWaitOver(what)) {
        producerWakeup_.sleep();
    }
    producerWaits_.store(ProducerWait::Nothing, std::memory_order_relaxed);
}

VoiceImpl::VoiceImpl(QString name, SoundStir& stir)
    : CoreVoice(VoiceState::Empty, true, stir), name_(std::move(name)) {}

VoiceImpl::~VoiceImpl() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    producerWakeup_.give();
    if (worker_.joinable()) {
        worker_.join();
    }
}

void VoiceImpl::startWorker() {
    std::call_once(workerStarted_, [this] { worker_ = std::thread([this] { workerLoop(); }); });
}

bool VoiceImpl::open(const QString& path, QString* error) {
    auto decoder = makeDecoder(path);
    QString reason;
    const bool ok = decoder->open(path, &reason);
    if (!ok && error) {
        *error = reason;
    }
    handOver(ok ? std::move(decoder) : nullptr, path, ok ? VoiceState::Paused : VoiceState::Ended);
    startWorker();
    return ok;
}

void VoiceImpl::close() {
    // A voice never opened has no worker and nothing to close: one started later finds it empty.
    handOver(nullptr, QString(), VoiceState::Empty);
}

void VoiceImpl::handOver(std::unique_ptr<Decoder> decoder, const QString& path, VoiceState state) {
    {
        std::lock_guard lock(mutex_);
        hasDecoder_ = decoder != nullptr;
        incoming_ = std::move(decoder);
        haveIncoming_ = true;
        path_ = path;
        duration_.store(0);
        durationKnown_.store(false);
        requestedFrame_.store(0);
        requestedGen_.fetch_add(1, std::memory_order_release);
        commandSerial_.fetch_add(1);
    }
    state_.store(static_cast<int>(state));
    producerWakeup_.give();
    stir_.stir();
}

QString VoiceImpl::path() const {
    std::lock_guard lock(mutex_);
    return path_;
}

void VoiceImpl::play() {
    const auto s = state();
    if (s == VoiceState::Empty) {
        return;
    }
    if (s == VoiceState::Ended) {
        if (!hasDecoder()) {
            return; // nothing playable is loaded
        }
        requestSeekFrames(0);
    }
    state_.store(static_cast<int>(VoiceState::Playing));
    stir_.stir();
}

void VoiceImpl::pause() {
    int expected = static_cast<int>(VoiceState::Playing);
    state_.compare_exchange_strong(expected, static_cast<int>(VoiceState::Paused));
}

void VoiceImpl::stop() {
    const auto s = state();
    if (s == VoiceState::Empty || (s == VoiceState::Ended && !hasDecoder())) {
        return;
    }
    state_.store(static_cast<int>(VoiceState::Stopped));
    requestSeekFrames(0);
    stir_.stir();
}

void VoiceImpl::setLoop(bool loop) {
    loop_.store(loop);
}
bool VoiceImpl::loop() const {
    return loop_.load();
}

void VoiceImpl::seek(double seconds) {
    const auto s = state();
    if (s == VoiceState::Empty || !hasDecoder()) {
        return;
    }
    // A place that is no number, or before the start, is the start; a huge one is held where it
    // still converts to a frame count (and a length, far shorter, then holds it to the end).
    constexpr double kMaxSeconds = 1e9;
    seconds = std::isfinite(seconds) ? std::clamp(seconds, 0.0, kMaxSeconds) : 0.0;
    auto frame = static_cast<std::int64_t>(std::nearbyint(seconds * kSampleRate));
    const auto length = durationFrames();
    if (length > 0) {
        frame = std::min(frame, length);
    }
    if (s == VoiceState::Ended || s == VoiceState::Stopped) {
        state_.store(static_cast<int>(VoiceState::Paused));
    }
    requestSeekFrames(frame);
    stir_.stir();
}

void VoiceImpl::requestSeekFrames(std::int64_t frame) {
    {
        std::lock_guard lock(mutex_);
        requestedFrame_.store(frame);
        requestedGen_.fetch_add(1, std::memory_order_release);
        commandSerial_.fetch_add(1);
    }
    startWorker();
    producerWakeup_.give();
}

bool VoiceImpl::hasDecoder() const {
    std::lock_guard lock(mutex_);
    return hasDecoder_;
}

double VoiceImpl::duration() const {
    return static_cast<double>(durationFrames()) / kSampleRate;
}
std::int64_t VoiceImpl::durationFrames() const {
    return duration_.load();
}
bool VoiceImpl::durationKnown() const {
    return durationKnown_.load(std::memory_order_acquire);
}

bool VoiceImpl::commandPending(std::uint32_t seenSerial) const {
    return commandSerial_.load(std::memory_order_acquire) != seenSerial;
}

void VoiceImpl::notifyReady() {
    { std::lock_guard lock(readyMutex_); }
    ready_.notify_all();
}

// What the worker keeps from one turn to the next.
struct VoiceImpl::WorkerState {
    std::unique_ptr<Decoder> decoder;
    std::uint32_t gen = 0; // the seek generation written last
    std::uint32_t seenSerial = 0;
    bool atEnd = true;
    bool fresh = false;      // a decoder just taken: it stands at its start
    bool measuring = false;  // the decoder's length is still being learned
    bool endLearned = false; // the decoder has shown where the file really ends
    std::int64_t sinceRestart = 0;
    std::int64_t nextFrame = 0; // position of the next frame written
    std::vector<float> chunk = std::vector<float>(static_cast<std::size_t>(kChunkFrames) * 2);
};

// What the UI asked for, as the worker takes it at the start of a turn.
struct VoiceImpl::Requests {
    bool newDecoder = false; // open() or close() handed one over (null for none)
    std::unique_ptr<Decoder> decoder;
    std::uint32_t gen = 0;
    std::int64_t frame = 0;
};

void VoiceImpl::workerLoop() {
    WorkerState w;
    while (true) {
        Requests asked;
        if (!takeRequests(w, asked)) {
            break;
        }
        if (asked.newDecoder) {
            takeDecoder(w, std::move(asked.decoder));
        }
        if (asked.gen != w.gen && !startAt(w, asked.gen, asked.frame)) {
            sleepForConsumer(ProducerWait::MarkerRoom); // earlier seeks not taken in yet
            continue;
        }
        const bool markersBlocked = fillRing(w);
        if (commandPending(w.seenSerial)) {
            continue;
        }
        // The exact length comes after the first sound, a step at a time, the ring topped up between.
        if (w.measuring) {
            if (w.decoder->measureLength(kLengthStepPackets)) {
                w.measuring = false;
                settleLength(w, w.decoder->exactLengthFrames());
            }
            continue;
        }
        rest(w, markersBlocked);
    }
}

bool VoiceImpl::takeRequests(WorkerState& w, Requests& asked) {
    std::lock_guard lock(mutex_);
    if (quit_) {
        return false;
    }
    w.seenSerial = commandSerial_.load();
    if (haveIncoming_) {
        asked.decoder = std::move(incoming_);
        asked.newDecoder = true;
        haveIncoming_ = false;
    }
    asked.gen = requestedGen_.load();
    asked.frame = requestedFrame_.load();
    return true;
}

void VoiceImpl::takeDecoder(WorkerState& w, std::unique_ptr<Decoder> decoder) {
    w.decoder = std::move(decoder); // the old decoder closes here, off the UI thread
    w.fresh = true;
    w.endLearned = false;
    w.measuring = w.decoder != nullptr;
    if (!w.decoder) {
        settleLength(w, 0);
    }
}

bool VoiceImpl::startAt(WorkerState& w, std::uint32_t gen, std::int64_t frame) {
    if (markers_.full()) {
        return false;
    }
    if (w.decoder && !(w.fresh && frame == 0)) {
        w.decoder->seek(frame);
    }
    w.fresh = false;
    lastFlushIndex_.store(ring_.writeIndex(), std::memory_order_relaxed);
    markers_.push({ring_.writeIndex(), frame, gen, MarkerKind::Flush});
    flushGen_.store(gen, std::memory_order_release);
    w.gen = gen;
    w.atEnd = w.decoder == nullptr;
    w.sinceRestart = 0;
    w.nextFrame = frame;
    if (w.atEnd) {
        endGen_.store(gen, std::memory_order_release);
    }
    notifyReady();
    return true;
}

bool VoiceImpl::fillRing(WorkerState& w) {
    bool wrote = false;
    bool markersBlocked = false;
    while (w.decoder && !w.atEnd && !commandPending(w.seenSerial) &&
           ring_.room() >= static_cast<std::size_t>(kChunkFrames)) {
        wrote = true;
        const int n = w.decoder->read(w.chunk.data(), kChunkFrames);
        if (n > 0) {
            ring_.write(w.chunk.data(), static_cast<std::size_t>(n));
            w.sinceRestart += n;
            w.nextFrame += n;
            continue;
        }
        if (markers_.full()) {
            markersBlocked = true; // retried once the audio side has taken some
            break;
        }
        endOfStream(w);
    }
    if (wrote) {
        notifyReady();
    }
    return markersBlocked;
}

void VoiceImpl::endOfStream(WorkerState& w) {
    learnEnd(w);
    // A looping voice starts again unless nothing at all plays (an empty stream would spin); one
    // moved to its very end has played nothing since, and still starts again.
    if (loop_.load() && (w.sinceRestart > 0 || w.nextFrame > 0)) {
        w.decoder->seek(0);
        w.nextFrame = 0;
        markers_.push({ring_.writeIndex(), 0, w.gen, MarkerKind::Restart});
        w.sinceRestart = 0;
        return;
    }
    markers_.push({ring_.writeIndex(), 0, w.gen, MarkerKind::End});
    endGen_.store(w.gen, std::memory_order_release);
    w.atEnd = true;
}

void VoiceImpl::learnEnd(WorkerState& w) {
    // Where the decoder really ended wins over a header's claim (a cut file, a wrong header) and over
    // the length's pass.
    if (w.sinceRestart <= 0) {
        return;
    }
    w.endLearned = true;
    if (w.nextFrame != duration_.load()) {
        std::lock_guard lock(mutex_);
        if (!haveIncoming_) {
            duration_.store(w.nextFrame);
        }
    }
}

void VoiceImpl::settleLength(const WorkerState& w, std::int64_t length) {
    {
        std::lock_guard lock(mutex_);
        if (!haveIncoming_) {
            if (!w.endLearned) {
                duration_.store(length);
            }
            durationKnown_.store(true, std::memory_order_release);
        }
    }
    notifyReady();
}

void VoiceImpl::rest(const WorkerState& w, bool markersBlocked) {
    {
        std::lock_guard lock(mutex_);
        if (quit_ || commandPending(w.seenSerial)) {
            return;
        }
    }
    if (markersBlocked) {
        sleepForConsumer(ProducerWait::MarkerRoom);
    } else if (w.decoder && !w.atEnd) {
        sleepForConsumer(ProducerWait::Room); // until the ring is down to half
    } else {
        producerWakeup_.sleep(); // nothing to decode until the UI sends a command
    }
}

void VoiceImpl::waitReady(int frames) {
    if (state() != VoiceState::Playing) {
        return;
    }
    // This is the consumer's thread (render() mixes here too), so it may take in the worker's
    // markers itself: a flush frees the ring of stale frames, and the worker can go on.
    auto ready = [&] {
        applyMarkers();
        wakeProducerIfDue();
        const std::uint32_t req = requestedGen_.load(std::memory_order_acquire);
        if (curGen_ != req || !durationKnown_.load(std::memory_order_acquire)) {
            return false;
        }
        return endGen_.load(std::memory_order_acquire) == req ||
               ring_.available() >= static_cast<std::size_t>(frames);
    };
    if (ready()) {
        return;
    }
    std::unique_lock lock(readyMutex_);
    ready_.wait_for(lock, kOfflineGiveUp, ready);
}

// Runs on the audio thread. It may not lock, allocate, log, touch files or wait: it reads the ring
// and the marker queue, and writes atomics.
void VoiceCore::applyMarkers() {
    const std::uint32_t latest = flushGen_.load(std::memory_order_acquire);
    while (const Marker* m = markers_.front()) {
        if (m->kind == MarkerKind::Flush) {
            ring_.skipTo(m->index);
            pos_ = m->frame;
            curGen_ = m->gen;
            endReached_ = false;
            markers_.pop();
            positionFrames_.store(pos_);
            appliedGen_.store(curGen_, std::memory_order_release);
            continue;
        }
        if (m->gen != latest) {
            markers_.pop(); // belongs to data a later seek replaced
            continue;
        }
        if (ring_.readIndex() < m->index) {
            break;
        }
        if (m->kind == MarkerKind::Restart) {
            pos_ = 0;
        } else {
            endReached_ = true;
        }
        markers_.pop();
    }
}

bool VoiceCore::settled() const {
    // A playing stream with nothing queued mixes silence until its producer pushes, which stirs.
    const bool idle = state_.load(std::memory_order_relaxed) != static_cast<int>(VoiceState::Playing) ||
                      (!countsUnderruns_ && ring_.available() == 0);
    return idle && curGen_ == requestedGen_.load(std::memory_order_acquire) &&
           dropApplied_.load(std::memory_order_relaxed) == dropRequested_.load(std::memory_order_acquire);
}

bool VoiceCore::mix(float* out, int frames, bool& sounded) {
    applyMarkers();
    const std::uint32_t drop = dropRequested_.load(std::memory_order_acquire);
    if (drop != dropApplied_.load(std::memory_order_relaxed)) {
        ring_.skipTo(dropTo_.load(std::memory_order_acquire));
        pos_ = 0;
        positionFrames_.store(0);
        dropApplied_.store(drop, std::memory_order_release);
    }
    if (state_.load(std::memory_order_relaxed) != static_cast<int>(VoiceState::Playing)) {
        wakeProducerIfDue(); // a seek while paused frees the ring of what it held
        return true;
    }
    const float gain = volume_.load(std::memory_order_relaxed);
    const float pan = pan_.load(std::memory_order_relaxed);
    // Balance: the far side fades out, the near side keeps its full level.
    const float gainL = gain * std::min(1.0f, 1.0f - pan);
    const float gainR = gain * std::min(1.0f, 1.0f + pan);
    bool fed = true;
    int done = 0;
    std::uint32_t tapPos = tapPos_.load(std::memory_order_relaxed);
    while (done < frames) {
        applyMarkers();
        // A seek, an open or a clear whose flush has not come yet: what the ring holds is for the
        // place the voice has left, and none of it plays, so a seek is heard at once (the decoder
        // of a file just opened may first have to read the whole file before it can go there).
        if (requestedGen_.load(std::memory_order_acquire) != curGen_) {
            break;
        }
        if (endReached_) {
            if (requestedGen_.load(std::memory_order_acquire) == curGen_) {
                int expected = static_cast<int>(VoiceState::Playing);
                state_.compare_exchange_strong(expected, static_cast<int>(VoiceState::Ended));
            }
            break;
        }
        std::size_t limit = static_cast<std::size_t>(frames - done);
        const Marker* m = markers_.front();
        const bool markerAhead = m && m->kind != MarkerKind::Flush;
        if (markerAhead) {
            limit = std::min<std::size_t>(limit, static_cast<std::size_t>(m->index - ring_.readIndex()));
        }
        const std::size_t n = std::min(limit, ring_.available());
        if (n == 0) {
            if (markerAhead && m->index == ring_.readIndex()) {
                continue;
            }
            // Not ready. It only counts once this position's data was asked for and is coming.
            const std::uint32_t req = requestedGen_.load(std::memory_order_acquire);
            fed = !countsUnderruns_ || !(req == curGen_ && flushGen_.load(std::memory_order_acquire) == req);
            break;
        }
        // At most two straight runs: up to the end of the ring's storage, then from its start.
        for (std::size_t from = 0; from < n;) {
            std::size_t run = n - from;
            const float* in = ring_.readable(from, run);
            float* o = out + 2 * (static_cast<std::size_t>(done) + from);
            for (std::size_t i = 0; i < run; ++i) {
                const float l = in[2 * i];
                const float r = in[2 * i + 1];
                tap_[(tapPos + i) % kSpectrumFrames].store(0.5f * (l + r), std::memory_order_relaxed);
                o[2 * i] += l * gainL;
                o[2 * i + 1] += r * gainR;
            }
            tapPos += static_cast<std::uint32_t>(run);
            from += run;
        }
        sounded = true;
        ring_.consume(n);
        pos_ += static_cast<std::int64_t>(n);
        done += static_cast<int>(n);
    }
    tapPos_.store(tapPos % kSpectrumFrames, std::memory_order_release);
    positionFrames_.store(pos_);
    wakeProducerIfDue();
    return fed;
}

} // namespace kelvane::audio
