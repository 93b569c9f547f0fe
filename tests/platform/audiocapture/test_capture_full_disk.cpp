// Recording onto a disk that fills (support/full_disk.h), from a device the test feeds faster than
// real time, so that everything is measured in sound written, not in wall time: a start without
// room is refused with its reason and leaves no file; a disk that fills mid-way ends the recording
// within a second of sound, whether the disk said it was filling (the recording stops at its
// reserve and completes the file) or a write failed without warning (the file is cut back to what
// reached the disk); either way the file decodes, its header's sizes and length are true, and the
// control tells how much it holds. A WAV past RIFF's sizes becomes RF64.
#include "capture_fakes.h"
#include "platform/audiocapture/audio_capture.h"
#include "platform/audiocapture/file_encoder.h"
#include "support/decoded_file.h"
#include "support/full_disk.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

using namespace kelvane;
using namespace kelvane::audiocapture;
using kelvane::testing::FullDisk;

namespace {

std::vector<std::int16_t> Tone16(double seconds) {
    std::vector<std::int16_t> out(2 * std::size_t(seconds * 44100));
    for (std::size_t f = 0; f < out.size() / 2; ++f)
        out[2 * f] = out[2 * f + 1] =
            std::int16_t(std::nearbyint(16000 * std::sin(2 * std::numbers::pi * 440 * double(f) / 44100)));
    return out;
}

struct Output {
    const char* what;
    CaptureSettings settings;
    int bytesPerSecond; // of the stream, roughly
};

const Output kOutputs[] = {
    {"WAV 16 bit stereo 44100 Hz",
     {.format = OutputFormat::WAV, .wavChannels = 2, .wavSampleRate = 44100, .wavSampleSize = 2},
     176400},
    {"WAV 8 bit mono 8000 Hz",
     {.format = OutputFormat::WAV, .wavChannels = 1, .wavSampleRate = 8000, .wavSampleSize = 1},
     8000},
    {"WMA 128 kbps, 44 kHz, stereo", {.format = OutputFormat::WMA, .wmaProfile = 2}, 16000},
    {"WMA 24 kbps, 22 kHz, mono", {.format = OutputFormat::WMA, .wmaProfile = 9}, 3000},
    {"MP3 224 kbps stereo 44100 Hz",
     {.format = OutputFormat::MP3, .mp3BitRate = 224, .mp3SampleRate = 44100, .mp3Channels = 2},
     28000},
    {"MP3 8 kbps mono 22050 Hz",
     {.format = OutputFormat::MP3, .mp3BitRate = 8, .mp3SampleRate = 22050, .mp3Channels = 1},
     1000},
};

// A WAV's header as it lies in the file.
struct WavHeader {
    std::string tag;             // "RIFF" or "RF64"
    std::uint64_t riff = 0;      // RF64: from ds64
    std::uint64_t data = 0;      // RF64: from ds64
    std::uint32_t dataField = 0; // the data chunk's own size field
    std::int64_t dataStart = 0;
};

WavHeader ReadWavHeader(const QString& path) {
    QFile file(path);
    WavHeader h;
    if (!file.open(QIODevice::ReadOnly))
        return h;
    const QByteArray head = file.read(512);
    const auto u32 = [&](qsizetype at) {
        std::uint32_t v;
        std::memcpy(&v, head.constData() + at, 4);
        return v;
    };
    const auto u64 = [&](qsizetype at) {
        std::uint64_t v;
        std::memcpy(&v, head.constData() + at, 8);
        return v;
    };
    h.tag = head.left(4).toStdString();
    h.riff = u32(4);
    for (qsizetype at = 12; at + 8 <= head.size(); at += 8 + u32(at + 4) + (u32(at + 4) & 1)) {
        const QByteArray id = head.mid(at, 4);
        if (id == "ds64") {
            h.riff = u64(at + 8);
            h.data = u64(at + 16);
        }
        if (id == "data") {
            h.dataField = u32(at + 4);
            h.dataStart = at + 8;
            if (h.tag == "RIFF")
                h.data = h.dataField;
            break;
        }
    }
    return h;
}

struct FullDiskCapture : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    AudioCapture& make(const CaptureSettings& s) {
        capture = std::make_unique<AudioCapture>(engine, AudioCaptureServices{&devices, &mixers});
        capture->setAudioDevice(0);
        capture->setVolume(1.0);
        capture->setOutputFormat(s.format);
        capture->setWAVChannels(s.wavChannels);
        capture->setWAVSampleRate(s.wavSampleRate);
        capture->setWAVSampleSize(s.wavSampleSize);
        capture->setWMAProfile(s.wmaProfile);
        capture->setMP3BitRate(s.mp3BitRate);
        capture->setMP3SampleRate(s.mp3SampleRate);
        capture->setMP3Channels(s.mp3Channels);
        capture->setOutputFile(path);
        return *capture;
    }
    QTemporaryDir dir;
    QString path = dir.filePath("test");
    audio::Engine engine{audio::Engine::Options{.openDevice = false}};
    kelvane::testing::FedDevices devices;
    kelvane::testing::SharedMixers mixers;
    std::unique_ptr<AudioCapture> capture;
};

TEST_F(FullDiskCapture, AStartWithoutRoomIsRefusedAndLeavesNoFile) {
    struct Case {
        const char* what;
        std::uint64_t room;
        FullDisk::FreeSpace reported;
        QString reason;
    } cases[] = {
        {"no bytes free", 0, FullDisk::FreeSpace::Room,
         QStringLiteral("the disk holding %1 is full (0 bytes free)").arg(dir.path())},
        {"less than the reserve", 300 * 1024, FullDisk::FreeSpace::Room,
         QStringLiteral("the disk holding %1 is full (300.0 kB free)").arg(dir.path())},
        {"room said, but the header cannot be written", 0, FullDisk::FreeSpace::Real,
         QStringLiteral("cannot write %1: No space left on device").arg(dir.filePath("test"))},
        {"room said, and half the header written", 40, FullDisk::FreeSpace::Real,
         QStringLiteral("cannot write %1: No space left on device").arg(dir.filePath("test"))},
    };
    devices.vanish = false;
    for (const Output& o : kOutputs)
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(o.what) + ", " + k.what);
            AudioCapture& c = make(o.settings);
            {
                FullDisk disk(k.room, k.reported);
                EXPECT_FALSE(c.StartRecord());
            }
            EXPECT_EQ(c.LastError().toStdString(), k.reason.toStdString());
            EXPECT_EQ(c.State(), RecordState::Idle);
            EXPECT_FALSE(QFileInfo::exists(path));
        }
}

// room: bytes of sound the disk takes beyond the header (and, where the disk says how full it is,
// beyond the reserve).
TEST_F(FullDiskCapture, ADiskThatFillsEndsTheRecordingWithinASecondAndLeavesAValidFile) {
    constexpr double kSecondsThatFit = 2.0;
    devices.samples = Tone16(30);
    devices.vanish = false;
    for (const auto reported : {FullDisk::FreeSpace::Room, FullDisk::FreeSpace::Real})
        for (const Output& o : kOutputs) {
            const bool warned = reported == FullDisk::FreeSpace::Room;
            SCOPED_TRACE(std::string(o.what) + (warned ? ", the disk says it fills" : ", a write fails"));
            AudioCapture& c = make(o.settings);
            QSignalSpy ended(&c, &AudioCaptureControl::RecordingEnded);
            const std::uint64_t sound = std::uint64_t(kSecondsThatFit * o.bytesPerSecond);
            const std::uint64_t room = sound + 1024 + (warned ? DiskLimits{}.reserveBytes : 0);
            {
                FullDisk disk(room, reported);
                ASSERT_TRUE(c.StartRecord()) << c.LastError().toStdString();
                ASSERT_TRUE(ended.wait(60000));
            }
            EXPECT_EQ(c.State(), RecordState::Idle);
            const QString reason = ended.first().first().toString();
            EXPECT_EQ(
                reason.toStdString(),
                warned ? "the disk is full"
                       : QStringLiteral("cannot write %1: No space left on device").arg(path).toStdString());
            EXPECT_EQ(c.LastError(), reason);

            const auto file = kelvane::testing::DecodeFile(path);
            ASSERT_TRUE(file.ok) << file.error.toStdString();
            const double kept = c.KeptSeconds();
            EXPECT_GT(kept, kSecondsThatFit / 2);
            EXPECT_NEAR(file.seconds(), kept, 0.1);
            const double fileSize = double(QFileInfo(path).size());
            if (warned) {
                // Stopped within a second of sound of the disk reaching its reserve; all that was
                // given to the encoder is in the file.
                const double bytesPast = fileSize - double(room - DiskLimits{}.reserveBytes);
                EXPECT_LT(bytesPast / (fileSize / kept), 1.0);
                EXPECT_NEAR(c.RecordedSeconds(), kept, 0.1);
            } else {
                // Less than a second of sound was given to the encoder after the disk was full.
                EXPECT_LT(c.RecordedSeconds() - kept, 1.0);
                EXPECT_LE(fileSize, double(room));
            }
            if (o.settings.format == OutputFormat::WAV) {
                const WavHeader h = ReadWavHeader(path);
                EXPECT_EQ(h.tag, "RIFF");
                EXPECT_EQ(h.riff, std::uint64_t(fileSize) - 8);
                EXPECT_EQ(h.data + (h.data & 1),
                          std::uint64_t(fileSize) - std::uint64_t(h.dataStart)); // and its pad byte
            }
            // A cut MP3's Xing header is gone: its length is then only guessed from the bit rate. The
            // lengths stated count the encoder's delay and padding (WMA: its last frame) too.
            if (o.settings.format == OutputFormat::MP3 && !warned)
                EXPECT_EQ(file.statedSeconds, 0.0);
            else
                EXPECT_NEAR(file.statedSeconds, kept, 0.15);
        }
}

TEST_F(FullDiskCapture, AWriteThatFailsBeforeAnySoundReachesTheDiskLeavesNoFile) {
    devices.samples = Tone16(5);
    devices.vanish = false;
    for (const Output& o : kOutputs) {
        SCOPED_TRACE(o.what);
        // The header fits, and a few bytes of the first packet.
        const auto spec = OutputFor(o.settings, nullptr);
        ASSERT_TRUE(spec);
        const QString probe = dir.filePath("header");
        ASSERT_TRUE(FileEncoder::Open(probe, *spec, 44100, nullptr));
        const std::uint64_t header = std::uint64_t(QFileInfo(probe).size());
        AudioCapture& c = make(o.settings);
        QSignalSpy ended(&c, &AudioCaptureControl::RecordingEnded);
        {
            FullDisk disk(header + 10, FullDisk::FreeSpace::Real);
            ASSERT_TRUE(c.StartRecord()) << c.LastError().toStdString();
            ASSERT_TRUE(ended.wait(60000));
        }
        EXPECT_EQ(ended.first().first().toString().toStdString(),
                  QStringLiteral("cannot write %1: No space left on device").arg(path).toStdString());
        EXPECT_EQ(c.KeptSeconds(), 0.0);
        EXPECT_FALSE(QFileInfo::exists(path));
    }
}

// RIFF's 32-bit sizes end at 4 GiB; a limit lowered to 100,000 bytes shows what happens there.
TEST(WavLimit, PastRiffsSizesAWavIsWrittenAsRf64) {
    QTemporaryDir dir;
    const std::vector<float> tone = [] {
        std::vector<float> t(2 * 44100);
        for (std::size_t f = 0; f < t.size() / 2; ++f)
            t[2 * f] = t[2 * f + 1] = float(0.5 * std::sin(2 * std::numbers::pi * 440 * double(f) / 44100));
        return t;
    }();
    struct Case {
        const char* what;
        std::uint64_t limit;
        std::string tag;
    } cases[] = {{"below the limit", 0xFFFFFFFF, "RIFF"}, {"past the limit", 100000, "RF64"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const QString path = dir.filePath(QStringLiteral("%1.wav").arg(k.limit));
        QString error;
        auto encoder = FileEncoder::Open(path, {OutputFormat::WAV, 44100, 2, 2, 0}, 44100, &error,
                                         DiskLimits{.riffBytes = k.limit});
        ASSERT_TRUE(encoder) << error.toStdString();
        ASSERT_TRUE(encoder->Write(tone.data(), 44100, &error));
        ASSERT_TRUE(encoder->Finish(&error)) << error.toStdString();
        EXPECT_DOUBLE_EQ(encoder->KeptSeconds(), 1.0);
        const std::uint64_t size = std::uint64_t(QFileInfo(path).size());
        const WavHeader h = ReadWavHeader(path);
        EXPECT_EQ(h.tag, k.tag);
        EXPECT_EQ(h.riff, size - 8);
        EXPECT_EQ(h.data, 176400u);
        EXPECT_EQ(h.dataField, k.tag == "RF64" ? 0xFFFFFFFFu : 176400u);
        const auto file = kelvane::testing::DecodeFile(path);
        ASSERT_TRUE(file.ok);
        EXPECT_EQ(file.frames(), 44100);
        EXPECT_DOUBLE_EQ(file.statedSeconds, 1.0);
    }
}

} // namespace
