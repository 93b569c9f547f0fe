// Renders what a playing CD device queues in the engine's stream voice, period by period, each
// once the reader (on its own thread) has queued it, so that the render holds exactly what the
// disc gave. Stops early when the reader has ended and its queue is empty.
#pragma once

#include "audio/engine.h"
#include "platform/cdaudio/cd_device.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace kelvane::testing {

inline std::vector<float> RenderFromDisc(audio::Engine& engine, audio::StreamVoice& voice,
                                         cdaudio::CdDevice& cd, std::size_t frames) {
    std::vector<float> out;
    std::vector<float> period(2 * audio::kPeriodFrames);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (out.size() < 2 * frames && std::chrono::steady_clock::now() < deadline) {
        const std::size_t want = std::min<std::size_t>(audio::kPeriodFrames, frames - out.size() / 2);
        const bool ended = cd.Mode() != cdaudio::ModePlaying;
        const std::size_t queued = voice.queuedFrames();
        if (queued < want && !ended) {
            std::this_thread::yield();
            continue;
        }
        if (queued == 0)
            break;
        period.resize(2 * std::min(want, queued));
        engine.render(period);
        out.insert(out.end(), period.begin(), period.end());
    }
    return out;
}

} // namespace kelvane::testing
