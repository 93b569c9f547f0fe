// What the mixing code does on the audio thread: this program replaces the global allocation
// functions and counts every allocation made while a thread is inside the mixing code. Playing,
// seeking, looping, ending, MIDI, taps and the master listener all run while it counts.
#include "audio/engine.h"
#include "audio/realtime.h"
#include "audio_test_helpers.h"
#include "support/audio_fixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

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
} // namespace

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

TEST(Realtime, TheMixingCodeNeverAllocates) {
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
    a->setLoop(true);
    a->play();
    b->play();
    c->play();
    b->setPan(-0.5f);

    // Sanity check of the hook itself: an allocation inside the scope is seen.
    {
        const realtime::MixingScope scope;
        delete new int(1);
    }
    ASSERT_EQ(mixingAllocations.exchange(0), 1);

    test::renderFrames(engine, kSampleRate / 2);
    b->seek(0.25);
    c->seek(1.5);
    a->setVolume(0.3f);
    test::renderFrames(engine, kSampleRate); // b and c play to their ends, a loops
    EXPECT_EQ(b->state(), VoiceState::Ended);
    EXPECT_EQ(c->state(), VoiceState::Ended);
    EXPECT_EQ(a->state(), VoiceState::Playing);
    EXPECT_EQ(mixingAllocations.load(), 0);
}
