// What the mixing code does on the audio thread: this program replaces the global allocation
// functions, and wraps the C library's mutex lock, file open and write, and counts every call made
// while a thread is inside the mixing code. Playing, seeking, looping, ending, MIDI, taps and the
// master listener, and a stream voice fed, cleared, paused and stopped, all run while it counts.
#include "audio/engine.h"
#include "audio/realtime.h"
#include "audio_test_helpers.h"
#include "support/audio_fixtures.h"

#include <QFile>
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <new>
#include <pthread.h>
#include <unistd.h>

namespace {
std::atomic<long> mixingAllocations{0};

void* allocate(std::size_t size) {
    if (kelvane::audio::realtime::inMixingCode()) {
        mixingAllocations.fetch_add(1);
    }
    if (void* p = std::malloc(size ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}
std::atomic<long> mixingLocks{0};
std::atomic<long> mixingFileCalls{0};

void countCall(std::atomic<long>& counter) {
    if (kelvane::audio::realtime::inMixingCode()) {
        counter.fetch_add(1);
    }
}

// The next definition of a C library function, looked up once without locks or allocation here.
template <typename Fn> Fn next(std::atomic<Fn>& cache, const char* name) {
    Fn fn = cache.load(std::memory_order_acquire);
    if (!fn) {
        fn = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
        cache.store(fn, std::memory_order_release);
    }
    return fn;
}

using LockFn = int (*)(pthread_mutex_t*);
using OpenFn = int (*)(const char*, int, ...);
using FopenFn = FILE* (*)(const char*, const char*);
using WriteFn = ssize_t (*)(int, const void*, size_t);
std::atomic<LockFn> realLock{nullptr};
std::atomic<LockFn> realTryLock{nullptr};
std::atomic<OpenFn> realOpen{nullptr};
std::atomic<OpenFn> realOpen64{nullptr};
std::atomic<FopenFn> realFopen{nullptr};
std::atomic<WriteFn> realWrite{nullptr};

int openWith(std::atomic<OpenFn>& cache, const char* name, const char* path, int flags, va_list args) {
    countCall(mixingFileCalls);
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? static_cast<mode_t>(va_arg(args, int)) : 0;
    return next(cache, name)(path, flags, mode);
}
} // namespace

extern "C" int pthread_mutex_lock(pthread_mutex_t* m) {
    countCall(mixingLocks);
    return next(realLock, "pthread_mutex_lock")(m);
}
extern "C" int pthread_mutex_trylock(pthread_mutex_t* m) {
    countCall(mixingLocks);
    return next(realTryLock, "pthread_mutex_trylock")(m);
}
extern "C" int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const int fd = openWith(realOpen, "open", path, flags, args);
    va_end(args);
    return fd;
}
extern "C" int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const int fd = openWith(realOpen64, "open64", path, flags, args);
    va_end(args);
    return fd;
}
extern "C" FILE* fopen(const char* path, const char* mode) {
    countCall(mixingFileCalls);
    return next(realFopen, "fopen")(path, mode);
}
extern "C" ssize_t write(int fd, const void* data, size_t size) {
    countCall(mixingFileCalls);
    return next(realWrite, "write")(fd, data, size);
}

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

using namespace kelvane::audio;
namespace fx = kelvane::testing;

TEST(Realtime, TheMixingCodeNeverAllocatesLocksOrTouchesFiles) {
    QTemporaryDir dir;
    const QString wav = dir.filePath("a.wav");
    const QString mp3 = dir.filePath("b.mp3");
    const QString mid = dir.filePath("c.mid");
    ASSERT_TRUE(fx::writeSineWav(wav, {.seconds = 0.5}));
    ASSERT_TRUE(fx::encodeMp3(mp3, {.seconds = 1.0, .noiseFrom = 0.5}, fx::Mp3Mode::VbrWithoutXing));
    ASSERT_TRUE(fx::writeMidi(mid));

    Engine engine({.openDevice = false});
    Voice* a = engine.createVoice("a");
    Voice* b = engine.createVoice("b");
    Voice* c = engine.createVoice("c");
    ASSERT_TRUE(a->open(wav));
    ASSERT_TRUE(b->open(mp3));
    ASSERT_TRUE(c->open(mid));
    std::vector<float> copy(2 * kPeriodFrames);
    engine.setMasterListener(
        [&](std::span<const float> period) { std::copy(period.begin(), period.end(), copy.begin()); });
    StreamVoice* s = engine.createStreamVoice("s");
    ASSERT_NE(s, nullptr);
    const std::vector<std::int16_t> pcm(2 * 4000, 1234);
    std::size_t pushed = s->pushPcm(pcm);
    ASSERT_EQ(pushed, pcm.size());
    s->play();
    a->setLoop(true);
    a->play();
    b->play();
    c->play();
    b->setPan(-0.5f);

    // Sanity check of the hooks themselves: what is done inside the scope is seen.
    {
        std::mutex m;
        const QByteArray path = QFile::encodeName(dir.filePath("probe.txt"));
        const realtime::MixingScope scope;
        // The compiler may leave out the allocation of a new-expression; a call of the
        // allocation function itself is always made.
        ::operator delete(::operator new(sizeof(int)));
        m.lock();
        m.unlock();
        FILE* f = fopen(path.constData(), "w");
        if (f) {
            fclose(f);
        }
    }
    ASSERT_EQ(mixingAllocations.exchange(0), 1);
    ASSERT_EQ(mixingLocks.exchange(0), 1);
    ASSERT_GE(mixingFileCalls.exchange(0), 1);

    // The stream runs dry, is refilled from another thread, cleared, paused and stopped.
    test::renderFrames(engine, kSampleRate / 4);
    std::thread([&] { pushed = s->pushPcm(pcm); }).join();
    EXPECT_EQ(pushed, pcm.size());
    test::renderFrames(engine, kPeriodFrames);
    s->clearQueued();
    s->pushPcm(pcm);
    test::renderFrames(engine, kPeriodFrames);
    s->pause();
    test::renderFrames(engine, kPeriodFrames);
    s->play();
    s->stop();
    test::renderFrames(engine, kSampleRate / 4 - 3 * kPeriodFrames);
    s->play();
    s->pushPcm(pcm);
    b->seek(0.25);
    c->seek(1.5);
    a->setVolume(0.3f);
    test::renderFrames(engine, kSampleRate); // b and c play to their ends, a loops
    EXPECT_EQ(b->state(), VoiceState::Ended);
    EXPECT_EQ(c->state(), VoiceState::Ended);
    EXPECT_EQ(a->state(), VoiceState::Playing);
    EXPECT_EQ(mixingAllocations.load(), 0);
    EXPECT_EQ(mixingLocks.load(), 0);
    EXPECT_EQ(mixingFileCalls.load(), 0);
}
