// FFmpeg and FluidSynth loaded on first use: not mapped until then, working once loaded, and a
// clear reason from the decoders and the recorder when one cannot be loaded.
#include "audio/decoder.h"
#include "ondemand/libraries.h"
#include "ondemand/sonames.h"
#include "platform/audiocapture/file_encoder.h"
#include "support/audio_fixtures.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace kelvane;
using ondemand::kFfmpegSonames;
using ondemand::kFluidSynthSonames;

namespace {

// Reads all of /proc/self/maps and looks for a slash followed by the soname, so the soname must
// begin a path component of some mapping. A maps file that cannot be opened counts as not mapped.
bool Mapped(const char* soname) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(QByteArray("/") + soname);
}

// Succeeds only when every byte is written. An empty array yields an empty file, because write
// returns 0, which equals the size 0.
bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The child process sees this set to the report path. Its presence makes the parent-only tests
// skip, and a non-empty value lets the child test run.
constexpr const char* kChildVariable = "KELVANE_ONDEMAND_CHILD";

} // namespace

// Each library must be unmapped when its own check starts, so nothing earlier in this process may
// have loaded FluidSynth or FFmpeg.
TEST(OnDemand, LibrariesAreMappedOnlyOnceLoadedAndThenWork) {
    // The child's LD_LIBRARY_PATH finds the empty copies first, so loading would fail there.
    if (qEnvironmentVariableIsSet(kChildVariable))
        GTEST_SKIP() << "the child run checks the missing libraries only";
    struct Library {
        const char* soname;
        bool (*load)(QString*);
    };
    // Only the first soname of each list is checked for mapping; the load function decides which
    // file it actually opens.
    for (const Library& library : {Library{kFluidSynthSonames[0], ondemand::LoadFluidSynth},
                                   Library{kFfmpegSonames[0], ondemand::LoadFfmpeg}}) {
        SCOPED_TRACE(library.soname);
        EXPECT_FALSE(Mapped(library.soname));
        QString error;
        // On failure the loader's reason lands in error and is printed with the expectation.
        EXPECT_TRUE(library.load(&error)) << error.toStdString();
        EXPECT_TRUE(error.isEmpty());
        EXPECT_TRUE(Mapped(library.soname));
        // A second call may pass nullptr because an already loaded library has no reason to
        // report.
        EXPECT_TRUE(library.load(nullptr)); // once loaded, loaded
    }

    // Through the forwarding functions: a real MIDI file renders sound.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // makeDecoder picks the decoder from the path, so the .mid name routes this through
    // FluidSynth.
    ASSERT_TRUE(kelvane::testing::writeMidi(dir.filePath(QStringLiteral("note.mid"))));
    auto decoder = audio::makeDecoder(dir.filePath(QStringLiteral("note.mid")));
    QString error;
    ASSERT_TRUE(decoder->open(dir.filePath(QStringLiteral("note.mid")), &error)) << error.toStdString();
    // The buffer holds 4410 interleaved stereo frames. read returns a frame count, so 2 * read
    // samples are inspected, and the loop ends when it returns 0 or less.
    std::vector<float> frames(2 * 4410);
    float loudest = 0;
    for (int read = 0; (read = decoder->read(frames.data(), 4410)) > 0;) {
        for (int i = 0; i < 2 * read; ++i)
            loudest = std::max(loudest, std::abs(frames[static_cast<std::size_t>(i)]));
    }
    // A peak above 0.01 shows the note rendered something other than silence.
    EXPECT_GT(loudest, 0.01f);
}

// Runs readelf -d on the program, both named by build-time macros, and searches its dynamic
// section as text. The call allows 30 seconds.
TEST(OnDemand, TheExecutableStartsWithoutFfmpegOrFluidSynth) {
    if (qEnvironmentVariableIsSet(kChildVariable))
        GTEST_SKIP();
    QProcess readelf;
    readelf.start(QStringLiteral(KELVANE_READELF), {QStringLiteral("-d"), QStringLiteral(KELVANE_PROGRAM)});
    ASSERT_TRUE(readelf.waitForFinished(30000));
    const QByteArray dynamic = readelf.readAllStandardOutput();
    // Both sanity checks must pass; otherwise empty or unrelated output would satisfy the absence
    // checks below.
    ASSERT_TRUE(dynamic.contains("(NEEDED)")) << dynamic.toStdString();
    ASSERT_TRUE(dynamic.contains("libQt6Widgets")); // the check reads the right thing
    // Every soname in both lists is checked, not only the first.
    for (const char* soname : kFfmpegSonames)
        EXPECT_FALSE(dynamic.contains(soname)) << soname;
    for (const char* soname : kFluidSynthSonames)
        EXPECT_FALSE(dynamic.contains(soname)) << soname;
}

// Run by the next test in a process of its own, whose loader finds broken copies of the libraries.
TEST(OnDemandChild, MissingLibrariesAreReported) {
    const QString out = qEnvironmentVariable(kChildVariable);
    if (out.isEmpty())
        GTEST_SKIP() << "run by OnDemand.MissingLibrariesGiveTheirReason";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList lines;
    // The MP3 and the first MIDI file get 4096 bytes of 'x'. gone.mid is never written, to show
    // which failure is reported first.
    for (const char* name : {"song.mp3", "tune.mid", "gone.mid"}) {
        const QString path = dir.filePath(QLatin1String(name));
        if (QLatin1String(name) != QLatin1String("gone.mid")) {
            ASSERT_TRUE(WriteFile(path, QByteArray(4096, 'x')));
        }
        QString error;
        const bool opened = audio::makeDecoder(path)->open(path, &error);
        // A failed open leaves the middle field empty, so such a line reads as the name, two
        // spaces, then the error, e.g. "song.mp3  FFmpeg could not be loaded (...)".
        lines << QStringLiteral("%1 %2 %3")
                     .arg(QLatin1String(name), opened ? QStringLiteral("opened") : QString(), error);
    }
    QString error;
    // The parent expects this WAV recorder to fail with the FFmpeg reason, so the encoder needs
    // FFmpeg even for WAV.
    const bool recording =
        audiocapture::FileEncoder::Open(dir.filePath(QStringLiteral("test.wav")), audiocapture::OutputSpec{},
                                        44100, &error) != nullptr;
    lines << QStringLiteral("test.wav %1 %2").arg(recording ? QStringLiteral("opened") : QString(), error);
    // Joined without a trailing newline, so the parent's split gives exactly four lines.
    ASSERT_TRUE(WriteFile(out, lines.join(QLatin1Char('\n')).toUtf8()));
}

TEST(OnDemand, MissingLibrariesGiveTheirReason) {
    if (qEnvironmentVariableIsSet(kChildVariable))
        GTEST_SKIP();
    // Empty files by the libraries' names, found first: the loader refuses them ("file too short").
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(WriteFile(dir.filePath(QLatin1String(kFfmpegSonames[0])), QByteArray()));
    ASSERT_TRUE(WriteFile(dir.filePath(QLatin1String(kFluidSynthSonames[0])), QByteArray()));
    const QString report = dir.filePath(QStringLiteral("report.txt"));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Replaces any inherited LD_LIBRARY_PATH with the directory that holds only the two empty
    // files.
    environment.insert(QStringLiteral("LD_LIBRARY_PATH"), dir.path());
    environment.insert(QLatin1String(kChildVariable), report);
    child.setProcessEnvironment(environment);
    // Merging stdout and stderr lets a failing child's whole output appear in the assertion
    // messages.
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Reruns this same test binary, filtered so that only
    // OnDemandChild.MissingLibrariesAreReported runs and writes the report.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=OnDemandChild.*")});
    ASSERT_TRUE(child.waitForFinished(120000));
    ASSERT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << child.readAll().toStdString();
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // Three decoder lines plus one recorder line.
    ASSERT_EQ(lines.size(), 4);
    // The loader's own reason names the library it could not load.
    const QString ffmpeg = QStringLiteral("FFmpeg could not be loaded (");
    const QString fluidsynth = QStringLiteral("MIDI cannot play: FluidSynth could not be loaded (");
    const struct {
        QString expectedStart;
        const char* named; // nullptr: no library is named
        int line;
    } cases[] = {
        {QStringLiteral("song.mp3  ") + ffmpeg, kFfmpegSonames[0], 0},
        {QStringLiteral("tune.mid  ") + fluidsynth, kFluidSynthSonames[0], 1},
        {QStringLiteral("gone.mid  file not found"), nullptr, 2}, // the file's own fault comes first
        {QStringLiteral("test.wav  ") + ffmpeg, kFfmpegSonames[0], 3},
    };
    // Each line must start with its expected text and, where a library is named, also contain that
    // soname somewhere in the loader's reason.
    for (const auto& c : cases) {
        const QString& line = lines[c.line];
        EXPECT_TRUE(line.startsWith(c.expectedStart)) << line.toStdString();
        if (c.named) {
            EXPECT_TRUE(line.contains(QLatin1String(c.named))) << line.toStdString();
        }
    }
}
