// The stream voice: raw samples pushed from a producer thread come out of the offline render
// exactly, a clear drops what was queued (also while no one mixes), pause holds, stop drops.
#include "audio/engine.h"
#include "audio_test_helpers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace kelvane::audio;

namespace {

// A recognisable signal: left and right differ, and both run over the whole 16-bit range.
std::vector<std::int16_t> makePcm(std::size_t frames, int seed) {
    std::vector<std::int16_t> pcm(2 * frames);
    for (std::size_t i = 0; i < frames; ++i) {
        pcm[2 * i] = static_cast<std::int16_t>((static_cast<int>(i) * 37 + seed) % 65536 - 32768);
        pcm[2 * i + 1] = static_cast<std::int16_t>(32767 - (static_cast<int>(i) * 53 + seed) % 65536);
    }
    return pcm;
}

float asFloat(std::int16_t s) {
    return static_cast<float>(s) / 32768.0f;
}

// Pushes all of pcm, taking what fits each time (as the CD's reader does).
void pushAll(StreamVoice& voice, std::span<const std::int16_t> pcm) {
    while (!pcm.empty()) {
        pcm = pcm.subspan(voice.pushPcm(pcm));
        if (!pcm.empty())
            std::this_thread::yield();
    }
}

// The sample values out must hold from frame `from` on: pcm's frames, then silence.
void expectFrames(const std::vector<float>& out, std::size_t from, std::span<const std::int16_t> pcm) {
    for (std::size_t i = 0; 2 * (from + i) < out.size(); ++i) {
        const float l = 2 * i < pcm.size() ? asFloat(pcm[2 * i]) : 0.0f;
        const float r = 2 * i < pcm.size() ? asFloat(pcm[2 * i + 1]) : 0.0f;
        ASSERT_EQ(out[2 * (from + i)], l) << "frame " << from + i;
        ASSERT_EQ(out[2 * (from + i) + 1], r) << "frame " << from + i;
    }
}

} // namespace

TEST(StreamVoice, SamplesPushedFromAnotherThreadRenderExactly) {
    Engine engine({.openDevice = false});
    StreamVoice* voice = engine.createStreamVoice("stream");
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->state(), VoiceState::Paused);
    voice->play();

    // Several times the ring, in odd-sized pushes, so the ring wraps and pushes are cut short.
    const std::size_t total = 70001;
    const std::vector<std::int16_t> pcm = makePcm(total, 11);
    std::thread producer([&] {
        std::span<const std::int16_t> rest(pcm);
        while (!rest.empty()) {
            const std::size_t piece = std::min<std::size_t>(rest.size(), 2 * 997);
            pushAll(*voice, rest.first(piece));
            rest = rest.subspan(piece);
        }
    });
    // Render a period once it is queued, so that the render holds no gaps.
    std::vector<float> out;
    std::vector<float> period(2 * kPeriodFrames);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::size_t rendered = 0;
    while (rendered + kPeriodFrames <= total && std::chrono::steady_clock::now() < deadline) {
        if (voice->queuedFrames() < kPeriodFrames) {
            std::this_thread::yield();
            continue;
        }
        engine.render(period);
        out.insert(out.end(), period.begin(), period.end());
        rendered += kPeriodFrames;
    }
    producer.join();
    ASSERT_EQ(rendered, total / kPeriodFrames * kPeriodFrames);
    EXPECT_EQ(voice->queuedFrames(), total - rendered);
    const auto tail = test::renderFrames(engine, 2 * kPeriodFrames); // the rest, then silence
    out.insert(out.end(), tail.begin(), tail.end());
    expectFrames(out, 0, pcm);
    EXPECT_EQ(voice->positionFrames(), static_cast<std::int64_t>(total));
    EXPECT_EQ(voice->queuedFrames(), 0u);
    // Running dry is silence, not an underrun: only the producer knows whether more is coming.
    EXPECT_EQ(engine.underruns(), 0u);
    EXPECT_EQ(voice->state(), VoiceState::Playing);
}

TEST(StreamVoice, ClearPauseAndStop) {
    Engine engine({.openDevice = false});
    StreamVoice* voice = engine.createStreamVoice("stream");
    const auto a = makePcm(1000, 1);
    const auto b = makePcm(500, 2);
    ASSERT_EQ(voice->pushPcm(a), a.size());
    voice->play();
    expectFrames(test::renderFrames(engine, 100), 0, std::span(a).first(200));

    // Clear: position 0 at once, the rest of a is never heard, b plays from its start.
    voice->clearQueued();
    EXPECT_EQ(voice->positionFrames(), 0);
    EXPECT_EQ(voice->queuedFrames(), 0u);
    ASSERT_EQ(voice->pushPcm(b), b.size());
    expectFrames(test::renderFrames(engine, 600), 0, b);
    EXPECT_EQ(voice->positionFrames(), 500);

    // Pause holds the queue and the position; play goes on from the same frame.
    ASSERT_EQ(voice->pushPcm(a), a.size());
    expectFrames(test::renderFrames(engine, 200), 0, std::span(a).first(400));
    voice->pause();
    EXPECT_EQ(voice->state(), VoiceState::Paused);
    expectFrames(test::renderFrames(engine, 300), 0, {});
    EXPECT_EQ(voice->positionFrames(), 700);
    EXPECT_EQ(voice->queuedFrames(), 800u);
    voice->play();
    expectFrames(test::renderFrames(engine, 300), 0, std::span(a).subspan(400, 600));

    // Stop drops what was pushed by then (the rest of a), even before the audio side has run;
    // what the producer pushes after it plays on the next play(), from position 0.
    EXPECT_EQ(voice->queuedFrames(), 500u);
    voice->stop();
    EXPECT_EQ(voice->state(), VoiceState::Stopped);
    EXPECT_EQ(voice->positionFrames(), 0);
    EXPECT_EQ(voice->queuedFrames(), 0u);
    ASSERT_EQ(voice->pushPcm(b), b.size());
    EXPECT_EQ(voice->queuedFrames(), 500u);
    expectFrames(test::renderFrames(engine, 10), 0, {});
    voice->play();
    expectFrames(test::renderFrames(engine, 600), 0, b);
    EXPECT_EQ(voice->positionFrames(), 500);

    // Volume and pan go through the same mix as every voice's.
    voice->setVolume(0.5f);
    voice->setPan(1.0f);
    ASSERT_EQ(voice->pushPcm(std::span(b).first(2)), 2u);
    const auto one = test::renderFrames(engine, 1);
    EXPECT_EQ(one[0], 0.0f);
    EXPECT_EQ(one[1], asFloat(b[1]) * 0.5f);
    EXPECT_EQ(engine.underruns(), 0u);
}

TEST(StreamVoice, ClearsWhileNothingMixesKeepTheCutExact) {
    Engine engine({.openDevice = false});
    StreamVoice* voice = engine.createStreamVoice("stream");
    voice->play();
    const auto a = makePcm(300, 3);
    const auto b = makePcm(200, 4);
    // More clears than the marker queue holds, with data between them, and no mixing at all
    // (an engine whose device did not open): nothing new may slip in before the last cut.
    for (int i = 0; i < 100; ++i) {
        voice->pushPcm(a);
        voice->clearQueued();
    }
    EXPECT_EQ(voice->pushPcm(b), 0u);
    EXPECT_EQ(voice->queuedFrames(), 0u);
    test::renderFrames(engine, 1); // the audio side takes in the markers
    pushAll(*voice, b);
    expectFrames(test::renderFrames(engine, 300), 0, b);

    // An odd sample count: only whole frames are taken.
    const std::int16_t three[] = {100, 200, 300};
    EXPECT_EQ(voice->pushPcm(three), 2u);
    EXPECT_EQ(voice->pushPcm({}), 0u);
    EXPECT_EQ(voice->queuedFrames(), 1u);
}

TEST(StreamVoice, SharesTheVoiceSlots) {
    Engine engine({.openDevice = false, .maxVoices = 2});
    EXPECT_NE(engine.createVoice("file"), nullptr);
    EXPECT_NE(engine.createStreamVoice("stream"), nullptr);
    EXPECT_EQ(engine.createStreamVoice("one too many"), nullptr);
    EXPECT_EQ(engine.createVoice("one too many"), nullptr);
}
