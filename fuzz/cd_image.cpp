// Fuzz target: a cue/bin image through the CD device. The input up to its first zero byte is the
// cue sheet, and the whole input is the sheet's .bin: sheet text, a zero byte, then sectors, the
// shape of an image that once held the reader in the reading library for minutes. The image is
// listed (audio-disc test, track names), opened, stepped and played into a sink that takes all,
// a few dozen sectors or to the disc's end, with Next, Prev, Pause, Stop and Close in between.
// Every command must leave the mode it promises, and every reader must end: one still reading
// after the device has closed, beyond a bound no read of a small file comes near, is a hang.
#include "platform/cdaudio/cd_device.h"
#include "platform/cdaudio/cd_drives.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>

namespace {

using namespace kelvane::cdaudio;

constexpr std::size_t kPlayedSamples = 40 * kSamplesPerSector; // how much of a play to wait for
constexpr int kReaderBoundMs = 10000;

class CountingSink final : public PcmSink {
public:
    std::size_t write(std::span<const std::int16_t> samples) override {
        taken.fetch_add(samples.size());
        return samples.size();
    }
    void reset() override {}
    std::atomic<std::size_t> taken{0};
};

void Require(bool condition) {
    if (!condition)
        std::abort();
}

// Lets the reader play until the sink has a few dozen sectors or the disc has ended.
void LetPlay(CdDevice& cd, CountingSink& sink) {
    const std::size_t from = sink.taken.load();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReaderBoundMs);
    while (cd.Mode() == ModePlaying && sink.taken.load() - from < kPlayedSamples) {
        Require(std::chrono::steady_clock::now() < deadline);
        std::this_thread::yield();
    }
    QCoreApplication::processEvents();
}

// A play's mode may already be stopped: a short disc's reader can reach its end at once.
void Command(CdDevice& cd, const char* command, int mode) {
    cd.setCommand(QString::fromLatin1(command));
    Require(cd.Mode() == mode || (mode == ModePlaying && cd.Mode() == ModeStopped));
    Require(cd.Track() >= 1 && cd.Track() <= 99);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "fuzz_cd_image";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv); // the device's queued status updates need one
    }
    static QTemporaryDir dir;
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString cue = dir.path() + "/image.cue";
    QFile sheet(cue);
    QFile bin(dir.path() + "/image.bin");
    if (!sheet.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        !bin.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    sheet.write(input.left(input.indexOf('\0')));
    bin.write(input);
    sheet.close();
    bin.close();

    HoldsAudioDisc(cue);
    TrackFileNames(cue);

    CountingSink sink;
    {
        CdDevice cd(&sink);
        cd.setDrive(cue);
        if (cd.setCommand(QStringLiteral("Open")) == 0) {
            Require(cd.Mode() == ModeStopped && cd.Tracks() > 0);
            const int first = cd.Track();
            Command(cd, "Next", ModeStopped);
            Command(cd, "Prev", ModeStopped);
            Command(cd, "Play", ModePlaying);
            Command(cd, "Next", ModePlaying);
            LetPlay(cd, sink);
            Command(cd, "Pause", ModePaused);
            Command(cd, "Prev", ModePaused);
            Command(cd, "Play", ModePlaying);
            Command(cd, "Stop", ModeStopped);
            Command(cd, "Play", ModePlaying);
            LetPlay(cd, sink);
            if (cd.Mode() == ModeStopped) // played to the disc's end: back at its start
                Require(cd.Track() == first);
        }
        cd.setCommand(QStringLiteral("Close"));
        Require(cd.Mode() == ModeNotReady && cd.Track() == 0);
        Require(cd.waitForReader(kReaderBoundMs));
    }
    QCoreApplication::processEvents();
    return 0;
}
