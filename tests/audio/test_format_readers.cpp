// The decoder's own readers of file bytes: MPEG audio frame headers and the hunt for the first frame
// behind junk or a lying tag, and the MIDI tempo map (a tempo of 0, places out of range, lengths
// too long to count).
#include "audio/midi_timing.h"
#include "audio/mpeg_audio.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

using namespace kelvane::audio;

namespace {

std::optional<mpeg::FrameHeader> header(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
    const std::uint8_t bytes[] = {b0, b1, b2, b3};
    return mpeg::parseHeader(bytes);
}

TEST(MpegHeader, ReadsEachVersionAndLayer) {
    struct Case {
        std::uint8_t b1, b2, b3;
        int version, layer, rate, channels, samples, bytes;
    };
    const Case cases[] = {
        {0xfb, 0x90, 0x00, 1, 3, 44100, 2, 1152, 417}, // 128 kbit/s
        {0xfb, 0x92, 0xc0, 1, 3, 44100, 1, 1152, 418}, // padded, mono
        {0xf3, 0x80, 0x00, 2, 3, 22050, 2, 576, 208},  // MPEG-2: half the samples
        {0xe3, 0x18, 0x00, 25, 3, 8000, 2, 576, 72},   // MPEG-2.5
        {0xfd, 0xa4, 0x00, 1, 2, 48000, 2, 1152, 576}, // layer II
        {0xff, 0x10, 0x00, 1, 1, 44100, 2, 384, 32},   // layer I, in four-byte slots
        {0xfb, 0x00, 0x00, 1, 3, 44100, 2, 1152, 0},   // free format: its length is not known
    };
    for (const Case& c : cases) {
        const auto h = header(0xff, c.b1, c.b2, c.b3);
        ASSERT_TRUE(h) << int(c.b1) << " " << int(c.b2);
        EXPECT_EQ(h->version, c.version);
        EXPECT_EQ(h->layer, c.layer);
        EXPECT_EQ(h->sampleRate, c.rate);
        EXPECT_EQ(h->channels, c.channels);
        EXPECT_EQ(h->samples, c.samples);
        EXPECT_EQ(h->bytes, c.bytes);
    }
    // No sync, a reserved version, layer, bit rate or sample rate.
    for (const auto& bad :
         {header(0xfe, 0xfb, 0x90, 0), header(0xff, 0xeb, 0x90, 0), header(0xff, 0xf9, 0x90, 0),
          header(0xff, 0xfb, 0xf0, 0), header(0xff, 0xfb, 0x9c, 0)}) {
        EXPECT_FALSE(bad);
    }
    const std::uint8_t three[] = {0xff, 0xfb, 0x90};
    EXPECT_FALSE(mpeg::parseHeader(three));
}

// A file in memory, counting what the hunt reads.
struct Bytes {
    QByteArray data;
    std::int64_t read = 0;
    std::size_t largestRead = 0;
    std::optional<std::int64_t> hunt() {
        return mpeg::findFirstFrame(
            [this](std::int64_t offset, std::span<std::uint8_t> out) {
                largestRead = std::max(largestRead, out.size());
                if (offset < 0 || offset >= data.size()) {
                    return std::size_t{0};
                }
                const auto n =
                    std::min<std::size_t>(out.size(), static_cast<std::size_t>(data.size() - offset));
                std::memcpy(out.data(), data.constData() + offset, n);
                read += static_cast<std::int64_t>(n);
                return n;
            },
            data.size());
    }
};

// `count` silent 417-byte frames of 128 kbit/s at 44.1 kHz.
QByteArray frames(int count, std::uint8_t rateBits = 0x90) {
    QByteArray frame(417, '\0');
    frame[0] = '\xff';
    frame[1] = '\xfb';
    frame[2] = static_cast<char>(rateBits);
    return frame.repeated(count);
}

// Repeatable bytes without any sync word.
QByteArray junk(int size) {
    QByteArray out(size, '\0');
    std::uint32_t x = 12345;
    for (int i = 0; i < size; ++i) {
        x = x * 1664525u + 1013904223u;
        out[i] = static_cast<char>((x >> 24) & 0x7f);
    }
    return out;
}

QByteArray id3(std::uint32_t claimedSize) {
    QByteArray tag("ID3\x03\x00\x00", 6);
    for (int shift = 21; shift >= 0; shift -= 7) {
        tag.append(static_cast<char>((claimedSize >> shift) & 0x7f));
    }
    return tag;
}

TEST(MpegHunt, FindsTheFirstFrameOfAChainAndNothingElse) {
    QByteArray noise(1 << 20, '\0'); // random bytes, sync words and all
    std::uint32_t x = 99;
    for (char& c : noise) {
        x = x * 1664525u + 1013904223u;
        c = static_cast<char>(x >> 24);
    }
    struct Case {
        const char* what;
        QByteArray data;
        std::optional<std::int64_t> found;
    };
    const Case cases[] = {
        {"frames from the start", frames(6), 0},
        {"junk, then frames", junk(100000) + frames(6), 100000},
        {"a tag that claims 200 MB", id3(200u << 20) + frames(6), 10},
        {"a true tag, junk, frames", id3(500) + junk(500) + junk(7) + frames(6), 517},
        {"a tag whose claim ends in junk", id3(100) + junk(300) + frames(6), 310},
        {"too few frames for a chain", junk(50) + frames(mpeg::kChainFrames - 1), std::nullopt},
        {"headers of two sample rates", frames(2) + frames(2, 0x94), std::nullopt},
        {"random bytes", noise, std::nullopt},
        {"nothing but the tag", id3(200u << 20), std::nullopt},
    };
    for (const Case& c : cases) {
        Bytes file{c.data};
        EXPECT_EQ(file.hunt(), c.found) << c.what;
    }
}

TEST(MpegHunt, ReadsInChunksAndStopsAfterItsLimit) {
    Bytes far{junk(static_cast<int>(mpeg::kHuntBytes) + 1000) + frames(6)};
    EXPECT_EQ(far.hunt(), std::nullopt); // too far in to be looked for
    EXPECT_LE(far.largestRead, 64u * 1024);
    EXPECT_LE(far.read, mpeg::kHuntBytes + 64 * 1024);
}

QByteArray midiFile(int division, const QByteArray& events) {
    QByteArray file("MThd\x00\x00\x00\x06\x00\x00\x00\x01", 12);
    file.append(static_cast<char>(division >> 8)).append(static_cast<char>(division & 0xff));
    file.append("MTrk");
    const auto n = static_cast<std::uint32_t>(events.size());
    for (int shift = 24; shift >= 0; shift -= 8) {
        file.append(static_cast<char>((n >> shift) & 0xff));
    }
    return file + events;
}

QByteArray tempo(std::uint32_t us) {
    QByteArray e("\x00\xff\x51\x03", 4);
    return e.append(static_cast<char>(us >> 16))
        .append(static_cast<char>(us >> 8))
        .append(static_cast<char>(us));
}

// A note 1920 ticks (four quarters at 480 a quarter) long.
const QByteArray kNote("\x00\x90\x3c\x64\x8f\x00\x80\x3c\x40\x00\xff\x2f\x00", 13);

TEST(MidiTempoMap, LengthsTicksAndTheTempoOfZero) {
    struct Case {
        const char* what;
        QByteArray file;
        std::int64_t frames;
    };
    const Case cases[] = {
        {"120 bpm", midiFile(480, tempo(500000) + kNote), 2 * 44100},
        {"240 bpm", midiFile(480, tempo(250000) + kNote), 44100},
        {"no tempo: 120 bpm", midiFile(480, kNote), 2 * 44100},
        {"a tempo of 0: 120 bpm", midiFile(480, tempo(0) + kNote), 2 * 44100},
        {"SMPTE, 25 frames of 40 ticks", midiFile(0xe728, kNote), std::llround(1.92 * 44100)},
    };
    for (const Case& c : cases) {
        MidiTiming timing;
        QString error;
        ASSERT_TRUE(parseMidi(c.file, timing, &error)) << c.what << ": " << error.toStdString();
        EXPECT_EQ(timing.lengthFrames(44100), c.frames) << c.what;
        EXPECT_EQ(timing.lastTick, 1920) << c.what;
        EXPECT_EQ(timing.tickAt(timing.secondsAt(960)), 960) << c.what;
        for (const double outside : {-1.0, std::nan(""), -std::numeric_limits<double>::infinity()}) {
            EXPECT_EQ(timing.tickAt(outside), 0) << c.what;
        }
        for (const double outside : {1e300, std::numeric_limits<double>::infinity()}) {
            EXPECT_EQ(timing.tickAt(outside), 1920) << c.what;
        }
    }
    // What the synthesizer plays holds the default tempo where the file said 0, and nothing else changes.
    const QByteArray zero = midiFile(480, tempo(0) + kNote);
    MidiTiming timing;
    ASSERT_TRUE(parseMidi(zero, timing, nullptr));
    QByteArray expected = zero;
    expected.replace(zero.indexOf("\xff\x51\x03") + 3, 3, QByteArray("\x07\xa1\x20", 3));
    EXPECT_EQ(withDefaultTempos(zero, timing), expected);
}

TEST(MidiTempoMap, ALengthTooLongToCountIsCapped) {
    // One tick a quarter at 16.7 s a quarter, and a thousand events 2^28 ticks apart: ages.
    QByteArray events = tempo(0xffffff);
    for (int i = 0; i < 1000; ++i) {
        events.append("\xff\xff\xff\x7f\x90\x3c\x64", 7);
    }
    MidiTiming timing;
    ASSERT_TRUE(parseMidi(midiFile(1, events), timing, nullptr));
    EXPECT_EQ(timing.secondsAt(timing.lastTick), MidiTiming::kMaxSeconds);
    EXPECT_EQ(timing.lengthFrames(44100), std::llround(MidiTiming::kMaxSeconds * 44100));
}

} // namespace
