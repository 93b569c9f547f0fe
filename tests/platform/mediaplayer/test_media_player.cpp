// The media player on an engine rendering offline: its states and positions as the jukebox reads
// them, volume and balance, and files that cannot be played.
#include "platform/files/native_path.h"
#include "platform/mediaplayer/media_player.h"
#include "support/audio_fixtures.h"
#include "support/awkward_inputs.h"
#include "support/folder_tree.h"
#include "support/stderr_capture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <unistd.h>
#include <vector>

using kelvane::audio::Engine;
using kelvane::audio::kSampleRate;
using kelvane::mediaplayer::MediaPlayer;
namespace fx = kelvane::testing;

namespace {

// Each test gets its own temporary directory and an engine built with openDevice off, so sound
// only moves forward when render() asks for it; that is why positions can be compared exactly with
// the seconds rendered.
class MediaPlayerTest : public ::testing::Test {
protected:
    // Joins a bare name to the temporary directory, so every fixture file and the stderr capture
    // file live inside it.
    QString file(const QString& name) const { return dir.filePath(name); }
    std::vector<float> render(double seconds) {
        // Output is interleaved stereo, two floats per frame, with the frame count rounded from
        // seconds times kSampleRate; 0.25 s asks for half as many floats as 0.5 s.
        std::vector<float> out(2 * static_cast<std::size_t>(std::llround(seconds * kSampleRate)));
        engine.render(out);
        return out;
    }
    // Walks one channel by starting at index 0 (left) or 1 (right) and stepping by 2, then divides
    // by the frame count, out.size() / 2. A sine of amplitude a gives about a / √2, which the
    // expected levels below rely on.
    static double rms(const std::vector<float>& out, int channel) {
        double sum = 0;
        for (std::size_t i = channel; i < out.size(); i += 2) {
            sum += double(out[i]) * out[i];
        }
        return std::sqrt(sum / double(out.size() / 2));
    }

    // Members are destroyed in reverse order, so the engine goes before the directory holding the
    // files it may still read.
    QTemporaryDir dir;
    Engine engine{Engine::Options{.openDevice = false}};
};

using kelvane::testing::StderrCapture;

// A player with no URL reports playState 0 and the default volume 50 and balance 0.
TEST_F(MediaPlayerTest, StartsEmptyWithItsPlacedValues) {
    MediaPlayer player(engine, "Media");
    EXPECT_EQ(player.playState(), 0);
    EXPECT_EQ(player.URL(), QString());
    EXPECT_EQ(player.settings.volume(), 50);
    EXPECT_EQ(player.settings.balance(), 0);
    EXPECT_EQ(player.currentMedia.duration(), 0.0);
    EXPECT_EQ(player.controls.currentPosition(), 0.0);
    EXPECT_TRUE(player.enabled());
    player.controls.play(); // nothing loaded: nothing happens
    player.controls.stop();
    EXPECT_EQ(player.playState(), 0);
    player.setEnabled(false);
    EXPECT_FALSE(player.enabled());
}

// The states are read as numbers: 0 nothing loaded, 1 stopped or ended, 2 paused, 3 playing.
TEST_F(MediaPlayerTest, StatesAndPositionsThroughASong) {
    ASSERT_TRUE(fx::writeSineWav(file("song.wav"), {.seconds = 2.0}));
    MediaPlayer player(engine, "Media");
    player.setURL(file("song.wav"));
    EXPECT_EQ(player.URL(), file("song.wav"));
    EXPECT_EQ(player.playState(), 3); // writing URL starts the file
    render(0.5);
    EXPECT_DOUBLE_EQ(player.currentMedia.duration(), 2.0);
    EXPECT_DOUBLE_EQ(player.controls.currentPosition(), 0.5);

    player.controls.pause();
    EXPECT_EQ(player.playState(), 2);
    render(0.25);
    // While paused, rendering 0.25 s leaves the position at 0.5.
    EXPECT_DOUBLE_EQ(player.controls.currentPosition(), 0.5);
    player.controls.play();
    EXPECT_EQ(player.playState(), 3);
    render(0.25);
    // Playing again resumes from the held spot, so 0.5 + 0.25 = 0.75.
    EXPECT_DOUBLE_EQ(player.controls.currentPosition(), 0.75);

    player.controls.stop();
    EXPECT_EQ(player.playState(), 1);
    EXPECT_EQ(player.controls.currentPosition(), 0.0);
    player.controls.play();
    EXPECT_EQ(player.playState(), 3);
    // Rendering 2.5 s of a 2 s song runs past its end; the position stops at the duration and the
    // state falls to 1.
    render(2.5);
    EXPECT_EQ(player.playState(), 1); // played to its end
    EXPECT_DOUBLE_EQ(player.controls.currentPosition(), 2.0);

    player.controls.play(); // starts again from the beginning
    EXPECT_EQ(player.playState(), 3);
    render(0.1);
    EXPECT_NEAR(player.controls.currentPosition(), 0.1, 0.01);

    player.setURL(QString()); // an empty URL closes the file: nothing plays, nothing to move on from
    EXPECT_EQ(player.playState(), 0);
    EXPECT_EQ(player.URL(), QString());
    EXPECT_EQ(player.currentMedia.duration(), 0.0);
    // An exact 0.0 shows that the closed player adds nothing to the mix.
    EXPECT_EQ(rms(render(0.1), 0), 0.0);
}

// The same path through the jukebox's states on each kind of file the player is given, one player
// taking one file after another as the jukebox does.
TEST_F(MediaPlayerTest, StatesAndPositionsOnEachKindOfFile) {
    // The WAV, CBR MP3 and WMA files share one tone, so only the encoding differs between them;
    // the VBR file gets its own settings with noiseFrom.
    const fx::Tone tone{.seconds = 2.0, .frequency = 440, .amplitude = 0.3};
    ASSERT_TRUE(fx::writeSineWav(file("song.wav"), tone));
    ASSERT_TRUE(fx::encodeMp3(file("cbr.mp3"), tone, fx::Mp3Mode::Cbr128));
    ASSERT_TRUE(fx::encodeMp3(file("vbr.mp3"), {.seconds = 2.0, .frequency = 440, .noiseFrom = 1.0},
                              fx::Mp3Mode::VbrWithoutXing));
    ASSERT_TRUE(fx::encodeWma(file("song.wma"), tone));
    ASSERT_TRUE(fx::writeMidi(file("two.mid")));
    // half.mp3 keeps half of cbr.mp3's bytes, which is why its case expects 1.0 s.
    ASSERT_TRUE(fx::writeTruncated(file("cbr.mp3"), file("half.mp3"), 0.5));
    struct Case {
        const char* name;
        double duration;  // what currentMedia.duration settles on
        double tolerance; // encoders pad the last frame
    };
    // WAV and MIDI must match exactly (tolerance 0); the encoded formats may differ by their
    // padding.
    const Case cases[] = {{"song.wav", 2.0, 0.0}, {"cbr.mp3", 2.0, 0.06}, {"vbr.mp3", 2.0, 0.06},
                          {"song.wma", 2.0, 0.1}, {"two.mid", 2.0, 0.0},  {"half.mp3", 1.0, 0.06}};
    // One player takes every file in turn, so each setURL must bring the position back to 0
    // wherever the case before it ended.
    MediaPlayer player(engine, "Media");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player.setURL(file(c.name));
        ASSERT_EQ(player.playState(), 3);
        EXPECT_EQ(player.controls.currentPosition(), 0.0);
        render(0.5);
        EXPECT_NEAR(player.currentMedia.duration(), c.duration, c.tolerance);
        EXPECT_NEAR(player.controls.currentPosition(), 0.5, 0.001);

        player.controls.pause();
        EXPECT_EQ(player.playState(), 2);
        render(0.25);
        EXPECT_NEAR(player.controls.currentPosition(), 0.5, 0.001);
        // Seeking while paused moves the position but leaves the state at 2 and renders nothing.
        player.controls.setCurrentPosition(0.75); // moved while paused: held there
        EXPECT_EQ(player.playState(), 2);
        EXPECT_NEAR(player.controls.currentPosition(), 0.75, 0.001);

        player.controls.play();
        EXPECT_EQ(player.playState(), 3);
        // From 0.75, duration + 0.5 always reaches past the end; for half.mp3 that is 0.75 + 1.5 =
        // 2.25 against a length of 1.0.
        render(c.duration + 0.5);
        EXPECT_EQ(player.playState(), 1); // played to its end
        // The end is measured against the duration the player learned, not against the case's
        // nominal value.
        EXPECT_NEAR(player.controls.currentPosition(), player.currentMedia.duration(), 0.001);

        player.controls.stop();
        EXPECT_EQ(player.playState(), 1);
        // Stopping after the end rewinds to 0 and keeps state 1.
        EXPECT_EQ(player.controls.currentPosition(), 0.0);
    }
}

TEST_F(MediaPlayerTest, PositionWrittenRightAfterURLIsHonoured) {
    ASSERT_TRUE(fx::writeSineWav(file("song.wav"), {.seconds = 3.0}));
    MediaPlayer player(engine, "Media");
    player.setURL(file("song.wav"));
    // Set before any render, the seek still holds, so rendering 0.5 s then gives 2 + 0.5 = 2.5.
    player.controls.setCurrentPosition(2);
    EXPECT_DOUBLE_EQ(player.controls.currentPosition(), 2.0);
    EXPECT_EQ(player.playState(), 3);
    render(0.5);
    EXPECT_DOUBLE_EQ(player.controls.currentPosition(), 2.5);
    player.controls.setCurrentPosition(0); // rewind
    render(0.25);
    // After rewinding to 0, 0.25 s of rendering gives exactly 0.25.
    EXPECT_DOUBLE_EQ(player.controls.currentPosition(), 0.25);
}

// Writing the URL of the file loaded starts it again from its beginning; unchanged on disk, it keeps
// the length its load learned (which never reads 0 meanwhile), while a file replaced or rewritten
// under that name, or one that could not be played, is loaded anew.
TEST_F(MediaPlayerTest, RewritingTheURLRestartsTheLoadedFileAndLoadsAChangedOneAnew) {
    const QString path = file("song.mp3");
    ASSERT_TRUE(fx::encodeMp3(path, {.seconds = 3.0}, fx::Mp3Mode::Cbr128));
    MediaPlayer player(engine, "Media");
    player.setURL(path);
    render(1.0);
    // The length is read after 1 s of playing; every later reload of the unchanged file must
    // return exactly this value.
    const double length = player.currentMedia.duration();
    ASSERT_NEAR(length, 3.0, 0.06);
    player.controls.pause();
    // Writing the same URL while paused starts playing again at 0, and the duration compares
    // equal, not merely near.
    player.setURL(path);
    EXPECT_EQ(player.playState(), 3);
    EXPECT_EQ(player.controls.currentPosition(), 0.0);
    EXPECT_EQ(player.currentMedia.duration(), length);
    // A seek to 2 plus 2 s of rendering runs past the roughly 3 s end, so the state becomes 1.
    player.controls.setCurrentPosition(2);
    EXPECT_EQ(player.controls.currentPosition(), 2.0);
    render(2.0);
    EXPECT_EQ(player.playState(), 1); // played to its end
    player.setURL(path);              // and again, as shuffle replays a one-entry list
    EXPECT_EQ(player.playState(), 3);
    EXPECT_EQ(player.currentMedia.duration(), length);
    render(0.5);
    EXPECT_NEAR(player.controls.currentPosition(), 0.5, 0.001);

    // Each change alters the file at path; make returns false if writing the fixture fails, and
    // length is the new duration expected after the reload.
    struct Change {
        const char* what;
        std::function<bool()> make;
        double length; // the length once loaded anew
    };
    const Change changes[] = {
        {"replaced by another file",
         [&] {
             // other.wav is written and then renamed over path, so a different file now carries
             // the loaded name.
             return fx::writeSineWav(file("other.wav"), {.seconds = 2.0}) &&
                    std::rename(QFile::encodeName(file("other.wav")).constData(),
                                QFile::encodeName(path).constData()) == 0;
         },
         2.0},
        {"rewritten in place", [&] { return fx::writeSineWav(path, {.seconds = 1.0}); }, 1.0},
        {"unplayable, then mended",
         [&] {
             // Loading non-audio content first must fail with state 1; the same path is then
             // rewritten as a 1.5 s WAV, which must be loaded rather than the failure kept.
             if (!fx::writeNotAudio(path))
                 return false;
             player.setURL(path);
             EXPECT_EQ(player.playState(), 1);
             return fx::writeSineWav(path, {.seconds = 1.5});
         },
         1.5},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.make());
        // The URL is the same string as before, so only a change on disk can make the player load
        // it anew.
        player.setURL(path);
        EXPECT_EQ(player.playState(), 3);
        render(0.25);
        // These are WAV files, so the new length must match exactly.
        EXPECT_DOUBLE_EQ(player.currentMedia.duration(), c.length);
    }
}

// Writes outside 0..100 are clamped, since the VOL buttons may step past either end.
TEST_F(MediaPlayerTest, VolumeIsKeptInRangeAndSetsThePerceivedLevel) {
    MediaPlayer player(engine, "Media");
    struct Step {
        int write;
        int expect;
    };
    // VOL+ and VOL- write the current value plus or minus 10 without checking.
    const Step steps[] = {{100, 100}, {110, 100}, {90, 90}, {-10, 0},
                          {0, 0},     {-20, 0},   {50, 50}, {1000, 100}};
    for (const Step& s : steps) {
        player.settings.setVolume(s.write);
        EXPECT_EQ(player.settings.volume(), s.expect) << s.write;
    }
    // Gains 1, 0.25 and 0 at 100, 50 and 0 match (v/100)² at these points; the loop itself only
    // requires each step to be louder than the one before.
    EXPECT_FLOAT_EQ(MediaPlayer::gainForVolume(100), 1.0f);
    EXPECT_FLOAT_EQ(MediaPlayer::gainForVolume(50), 0.25f);
    EXPECT_FLOAT_EQ(MediaPlayer::gainForVolume(0), 0.0f);
    for (int v = 1; v <= 100; ++v) {
        EXPECT_GT(MediaPlayer::gainForVolume(v), MediaPlayer::gainForVolume(v - 1));
    }
    // Balance is clamped to -100..100 in the same way.
    player.settings.setBalance(150);
    EXPECT_EQ(player.settings.balance(), 100);
    player.settings.setBalance(-101);
    EXPECT_EQ(player.settings.balance(), -100);

    ASSERT_TRUE(fx::writeSineWav(file("song.wav"), {.seconds = 1.0, .amplitude = 0.5}));
    player.settings.setVolume(50);
    player.settings.setBalance(-100);
    player.setURL(file("song.wav"));
    const auto out = render(0.5);
    // Volume 50 gives gain 0.25 on amplitude 0.5, so the left channel should read 0.25 × 0.5 / √2
    // ≈ 0.0884; balance -100 leaves the right channel exactly silent.
    EXPECT_NEAR(rms(out, 0), 0.25 * 0.5 / std::sqrt(2.0), 0.002);
    EXPECT_EQ(rms(out, 1), 0.0);
}

// Four players on one engine: only media and wmp1 get files, and stopping the empty wmp2 must
// leave it at state 0.
TEST_F(MediaPlayerTest, FourPlayersShareOneEngine) {
    ASSERT_TRUE(fx::writeSineWav(file("a.wav"), {.seconds = 1.0, .frequency = 300, .amplitude = 0.2}));
    ASSERT_TRUE(fx::writeSineWav(file("b.wav"), {.seconds = 1.0, .frequency = 500, .amplitude = 0.2}));
    MediaPlayer media(engine, "Media");
    MediaPlayer preview(engine, "WindowsMediaPlayer1");
    MediaPlayer wmp1(engine, "wmp1");
    MediaPlayer wmp2(engine, "wmp2");
    media.settings.setVolume(100);
    wmp1.settings.setVolume(100);
    media.setURL(file("a.wav"));
    wmp1.setURL(file("b.wav"));
    wmp2.controls.stop();
    const auto out = render(0.5);
    // Over 0.5 s, 300 Hz and 500 Hz complete 150 and 250 whole cycles, so the two 0.2 sines add in
    // power: hypot(0.2, 0.2) / √2 = 0.2828 / 1.4142 ≈ 0.2.
    EXPECT_NEAR(rms(out, 0), std::hypot(0.2, 0.2) / std::sqrt(2.0), 0.003);
    EXPECT_EQ(media.playState(), 3);
    EXPECT_EQ(wmp1.playState(), 3);
    EXPECT_EQ(preview.playState(), 0);
    EXPECT_EQ(wmp2.playState(), 0);
}

TEST_F(MediaPlayerTest, FilesThatCannotPlayEndAtOnceWithOneLineOnStderr) {
    ASSERT_TRUE(fx::writeSineWav(file("good.wav"), {.seconds = 1.0}));
    ASSERT_TRUE(fx::writeZeroBytes(file("empty.mp3")));
    // cut.wav keeps only a tiny fraction of good.wav's bytes.
    ASSERT_TRUE(fx::writeTruncated(file("good.wav"), file("cut.wav"), 0.00001));
    ASSERT_TRUE(fx::writeCorruptWav(file("corrupt.wav")));
    ASSERT_TRUE(fx::writeNotAudio(file("notes.wma")));
    ASSERT_TRUE(fx::writeNotAudio(file("notes.mid")));
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.mp3")); // a playlist entry may name a folder
    MediaPlayer player(engine, "Media");
    for (const QString name :
         {"missing.mp3", "empty.mp3", "cut.wav", "corrupt.wav", "notes.wma", "notes.mid", "folder.mp3"}) {
        const QString path = file(name);
        // A capture is made per name, and it is finished before rendering, so each name's load
        // errors are counted on their own.
        StderrCapture capture(file("stderr.txt"));
        player.setURL(path);
        player.controls.play();
        // Neither play nor a seek to 3 may revive a file that failed to load; position and
        // duration stay 0.
        player.controls.setCurrentPosition(3);
        const QString said = capture.finish();
        render(0.1);
        EXPECT_EQ(player.playState(), 1) << name.toStdString();
        EXPECT_EQ(player.currentMedia.duration(), 0.0) << name.toStdString();
        EXPECT_EQ(player.controls.currentPosition(), 0.0) << name.toStdString();
        EXPECT_EQ(player.URL(), path);
        EXPECT_TRUE(said.startsWith(QStringLiteral("kelvane: cannot play %1: ").arg(path)))
            << said.toStdString();
        EXPECT_EQ(said.count('\n'), 1) << said.toStdString();
        // Being longer than the bare prefix plus newline proves that a reason follows the colon.
        EXPECT_GT(said.size(), QStringLiteral("kelvane: cannot play %1: \n").arg(path).size());
    }
    // A failed load does not stop the next good file from playing.
    player.setURL(file("good.wav")); // and the next good file plays
    EXPECT_EQ(player.playState(), 3);

    // A name that is not UTF-8 is said as its own bytes, as the terminal shows any other name.
    const QString latin1 =
        kelvane::files::PathFromNative(kelvane::files::NativePath(dir.path()) + "/gone-\xe9.mp3");
    {
        // The capture ends with its block; the file is then read back as raw bytes so that the
        // non-UTF-8 byte survives the comparison.
        StderrCapture capture(file("stderr.txt"));
        player.setURL(latin1);
    }
    QFile said(file("stderr.txt"));
    ASSERT_TRUE(said.open(QIODevice::ReadOnly));
    // The expected text holds the native bytes of the name, followed by the reason "file not
    // found".
    EXPECT_EQ(said.readAll(),
              "kelvane: cannot play " + kelvane::files::NativePath(latin1) + ": file not found\n");
}

// A song a music search found in folders deeper than the system opens by one path: the player
// says so, and does not call it missing.
TEST_F(MediaPlayerTest, ASongPastTheLongestPathItCanOpenIsSaidToBeSo) {
    // The short WAV is opened only so its bytes can be copied into the deep folder.
    QFile good(file("good.wav"));
    ASSERT_TRUE(fx::writeSineWav(good.fileName(), {.seconds = 0.2}));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    QByteArray path;
    {
        // Twenty levels of 250-byte names add about 20 × 251 = 5020 bytes to the path, beyond the
        // 4095 named in the message.
        fx::FolderClimber way(kelvane::files::NativePath(dir.path()));
        for (int level = 0; level < 20; ++level)
            ASSERT_TRUE(way.down(QByteArray(250, 'f')));
        ASSERT_TRUE(way.file("deep.wav", good.readAll()));
        path = way.path() + "/deep.wav";
    }
    MediaPlayer player(engine, "Media");
    StderrCapture capture(file("stderr.txt"));
    player.setURL(kelvane::files::PathFromNative(path));
    const QString said = capture.finish();
    EXPECT_EQ(player.playState(), 1);
    // The message gives the path's length in bytes along with the 4095 limit.
    EXPECT_EQ(said, QStringLiteral("kelvane: cannot play %1: its path is longer than the system can open "
                                   "(%2 bytes, at most 4095)\n")
                        .arg(QString::fromLatin1(path))
                        .arg(path.size()));
    // The deep tree is removed from its top folder through its native path.
    EXPECT_TRUE(fx::RemoveTree(kelvane::files::NativePath(dir.path()) + '/' + QByteArray(250, 'f')));
}

// The files real collections hold: each plays to its end, where the jukebox moves on (playState
// 1), or is refused at once with one line that says why.
TEST_F(MediaPlayerTest, AwkwardFilesPlayToTheirEndOrSayWhy) {
    // Each input carries its path, whether it plays, the reason expected when it does not, and its
    // length with a tolerance.
    std::vector<fx::AwkwardInput> inputs;
    ASSERT_TRUE(fx::makeAwkwardInputs(dir.path(), inputs));
    MediaPlayer player(engine, "Media");
    player.settings.setVolume(100); // as start-up sets the jukebox
    for (const auto& in : inputs) {
        SCOPED_TRACE(in.what);
        StderrCapture capture(file("stderr.txt"));
        player.setURL(in.path);
        const QString said = capture.finish();
        // A refused file must end at state 1 with a single line that names the reason.
        if (!in.plays) {
            EXPECT_EQ(player.playState(), 1);
            const QString line = QStringLiteral("kelvane: cannot play %1: ").arg(in.path);
            EXPECT_TRUE(said.startsWith(line)) << said.toStdString();
            EXPECT_TRUE(said.contains(QString::fromUtf8(in.reason))) << said.toStdString();
            EXPECT_EQ(said.count('\n'), 1) << said.toStdString();
            continue;
        }
        // A file that plays must print nothing at load.
        EXPECT_TRUE(said.isEmpty()) << said.toStdString();
        EXPECT_EQ(player.playState(), 3);
        const auto start = render(0.5);
        // The two channels together must reach more than 0.01, so a file that plays silence fails.
        EXPECT_GT(rms(start, 0) + rms(start, 1), 0.01); // it sounds
        EXPECT_NEAR(player.currentMedia.duration(), in.seconds, in.tolerance);
        // After the first 0.5 s, up to 40 × 0.25 = 10 s more are rendered, stopping early once
        // playing ends; a longer input would fail the next check.
        for (int i = 0; i < 40 && player.playState() == 3; ++i) {
            render(0.25);
        }
        EXPECT_EQ(player.playState(), 1);
        // At its end, the position must equal the learned duration exactly.
        EXPECT_DOUBLE_EQ(player.controls.currentPosition(), player.currentMedia.duration());
    }
}

} // namespace
