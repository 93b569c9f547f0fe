// The output rules; see capture_formats.h.
#include "platform/audiocapture/capture_formats.h"

#include <cmath>
#include <cstdlib>
#include <iterator>

namespace kelvane::audiocapture {

namespace {

// The MP3 bit rates in kbps: the MPEG-1 table is used for sample rates of 32 kHz and up, the
// MPEG-2 table below that.
constexpr int kMpeg1Rates[] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
constexpr int kMpeg2Rates[] = {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};

bool WholeIn(double value, int low, int high) {
    // Rejects NaN, infinities and fractions: 44100.5 fails, while 8000.0 passes.
    return std::isfinite(value) && value == std::floor(value) && value >= low && value <= high;
}

} // namespace

const std::vector<WmaProfile>& WmaProfiles() {
    // Built once on first use. The order is the index that setWMAProfile takes and the order
    // WmaProfileNames lists.
    static const std::vector<WmaProfile> profiles = {
        {QStringLiteral("WMA 192 kbps, 44 kHz, stereo"), 44100, 2, 192000},
        {QStringLiteral("WMA 160 kbps, 44 kHz, stereo"), 44100, 2, 160000},
        {QStringLiteral("WMA 128 kbps, 44 kHz, stereo"), 44100, 2, 128000},
        {QStringLiteral("WMA 96 kbps, 44 kHz, stereo"), 44100, 2, 96000},
        {QStringLiteral("WMA 64 kbps, 44 kHz, stereo"), 44100, 2, 64000},
        {QStringLiteral("WMA 48 kbps, 44 kHz, stereo"), 44100, 2, 48000},
        {QStringLiteral("WMA 48 kbps, 44 kHz, mono"), 44100, 1, 48000},
        {QStringLiteral("WMA 32 kbps, 44 kHz, mono"), 44100, 1, 32000},
        {QStringLiteral("WMA 32 kbps, 22 kHz, stereo"), 22050, 2, 32000},
        {QStringLiteral("WMA 24 kbps, 22 kHz, mono"), 22050, 1, 24000},
    };
    return profiles;
}

QStringList WmaProfileNames() {
    QStringList names;
    for (const WmaProfile& p : WmaProfiles())
        names << p.name;
    return names;
}

int NearestMp3BitRate(int kbps, int sampleRate) {
    // Of 22050 and 44100 Hz, only 44100 picks the MPEG-1 table.
    const bool mpeg1 = sampleRate >= 32000;
    const int* first = mpeg1 ? std::begin(kMpeg1Rates) : std::begin(kMpeg2Rates);
    const int* last = mpeg1 ? std::end(kMpeg1Rates) : std::end(kMpeg2Rates);
    int best = *first;
    for (const int* r = first; r != last; ++r)
        if (std::abs(*r - kbps) < std::abs(best - kbps))
            best = *r;
    return best;
}

std::optional<OutputSpec> OutputFor(const CaptureSettings& s, QString* error) {
    // error may be null. Only the fields of the chosen format are checked; the others may hold
    // anything.
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return std::optional<OutputSpec>();
    };
    OutputSpec spec;
    spec.format = s.format;
    switch (s.format) {
    case OutputFormat::WAV:
        if (s.wavChannels != 1 && s.wavChannels != 2)
            return fail(QStringLiteral("a WAV file has 1 or 2 channels, not %1").arg(s.wavChannels));
        if (!WholeIn(s.wavSampleRate, 8000, 44100))
            return fail(
                QStringLiteral("a WAV recording takes 8000 to 44100 Hz, not %1").arg(s.wavSampleRate));
        if (s.wavSampleSize != 1 && s.wavSampleSize != 2)
            return fail(QStringLiteral("a WAV sample has 1 or 2 bytes, not %1").arg(s.wavSampleSize));
        spec.channels = s.wavChannels;
        // The cast is exact because WholeIn has already rejected fractions.
        spec.sampleRate = int(s.wavSampleRate);
        spec.bytesPerSample = s.wavSampleSize;
        return spec;
    case OutputFormat::WMA: {
        const auto& profiles = WmaProfiles();
        if (s.wmaProfile < 0 || s.wmaProfile >= int(profiles.size()))
            return fail(QStringLiteral("no WMA profile is chosen"));
        const WmaProfile& p = profiles[std::size_t(s.wmaProfile)];
        spec.sampleRate = p.sampleRate;
        spec.channels = p.channels;
        spec.bitRate = p.bitRate;
        return spec;
    }
    case OutputFormat::MP3:
        if (s.mp3Channels != 1 && s.mp3Channels != 2)
            return fail(QStringLiteral("an MP3 file has 1 or 2 channels, not %1").arg(s.mp3Channels));
        // Only these two values pass, compared exactly as doubles.
        if (s.mp3SampleRate != 22050 && s.mp3SampleRate != 44100)
            return fail(
                QStringLiteral("an MP3 recording takes 22050 or 44100 Hz, not %1").arg(s.mp3SampleRate));
        if (!WholeIn(s.mp3BitRate, 8, 320))
            return fail(QStringLiteral("an MP3 bit rate is 8 to 320 kbps, not %1").arg(s.mp3BitRate));
        spec.channels = s.mp3Channels;
        spec.sampleRate = int(s.mp3SampleRate);
        // kbps to bits per second after snapping to a table rate: 100 kbps at 44100 Hz becomes 96,
        // then 96000.
        spec.bitRate = 1000 * NearestMp3BitRate(int(s.mp3BitRate), spec.sampleRate);
        return spec;
    }
    // Reached only for a format value outside the three cases.
    return fail(QStringLiteral("the output format %1 is unknown").arg(int(s.format)));
}

} // namespace kelvane::audiocapture
