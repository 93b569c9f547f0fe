// Shared by the engine's tests: a temporary folder for fixtures and offline rendering helpers.
#pragma once

#include "audio/engine.h"

#include <QTemporaryDir>

#include <cmath>
#include <vector>

namespace kelvane::audio::test {

inline std::vector<float> renderFrames(Engine& engine, long long frames) {
    std::vector<float> out(static_cast<std::size_t>(frames) * 2);
    engine.render(out);
    return out;
}

// Root mean square of one channel of interleaved stereo, over frames [from, to).
inline double rms(const std::vector<float>& stereo, int channel, std::size_t from = 0, std::size_t to = 0) {
    if (to == 0) {
        to = stereo.size() / 2;
    }
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) {
        sum += double(stereo[2 * i + channel]) * stereo[2 * i + channel];
    }
    return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

// Renders in periods until the voice leaves Playing; returns the frames rendered.
inline long long renderUntilDone(Engine& engine, Voice& voice, long long limit) {
    std::vector<float> period(2 * kPeriodFrames);
    long long frames = 0;
    while (voice.state() == VoiceState::Playing && frames < limit) {
        engine.render(period);
        frames += kPeriodFrames;
    }
    return frames;
}

} // namespace kelvane::audio::test
