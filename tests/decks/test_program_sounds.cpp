// The sounds the program opens by name from its folder: every name present exactly as the buttons,
// the keypad and the jukebox's help ask for it (names are case-sensitive here), each a short audio
// file that FFmpeg opens, and the whole set small.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

// Seconds of audio in a file, or -1 when FFmpeg finds no audio stream in it.
double AudioSeconds(const QString& path) {
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return -1.0;
    double seconds = -1.0;
    if (avformat_find_stream_info(format, nullptr) >= 0 &&
        av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) >= 0 && format->duration > 0)
        seconds = static_cast<double>(format->duration) / AV_TIME_BASE;
    avformat_close_input(&format);
    return seconds;
}

TEST(ProgramSounds, EveryNamedSoundIsAShortAudioFile) {
    struct Sound {
        const char* name;
        double maxSeconds;
    };
    const Sound sounds[] = {
        {"Countdown 5 4 3 2 1 - with voice over.mp3", 8},
        {"THX Sound Effect.mp3", 8},
        {"Sound Effect -Turns Me On.mp3", 8},
        {"Lightning Storm Sound Effect.mp3", 8},
        {"Dont Fuck With The Dj.mp3", 8},
        {"Thunder.mp3", 8},
        {"new punching sound effects.mp3", 8},
        {"Fire Truck Siren Sound Effect.mp3", 8},
        {"Spin Back.mp3", 8},
        {"I Know You're Gonna Dig This.mp3", 8},
        {"88 miles per hour.mp3", 8},
        {"instructions.mp3", 60},
        {"0.wav", 1},
        {"1.wav", 1},
        {"2.wav", 1},
        {"3.wav", 1},
        {"4.wav", 1},
        {"5.wav", 1},
        {"6.wav", 1},
        {"7.wav", 1},
        {"8.wav", 1},
        {"9.wav", 1},
    };
    const QDir folder(KELVANE_TEST_PROGRAM_DIR);
    qint64 total = 0;
    for (const Sound& s : sounds) {
        const QFileInfo info(folder.filePath(QString::fromUtf8(s.name)));
        ASSERT_TRUE(info.isFile()) << s.name;
        total += info.size();
        const double seconds = AudioSeconds(info.filePath());
        EXPECT_GT(seconds, 0.1) << s.name;
        EXPECT_LT(seconds, s.maxSeconds) << s.name;
    }
    EXPECT_LT(total, 2 * 1024 * 1024);
}

} // namespace
