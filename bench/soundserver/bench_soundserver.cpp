// The jukebox's player on a real sound server with the machine busy: a private PulseAudio server
// with a null sink, a 60 s check tone played by a MediaPlayer on the engine's SDL pulseaudio output,
// the sink's monitor recorded, 8 busy-loop processes beside it, and the Qt event loop (the UI thread
// of the program) blocked twice for a second. The last line gives the gaps over 5 ms heard on the
// monitor (target 0) and the largest output latency the server reported (target at most 25 ms).
// The same tone is then played by paplay with the same latency under the same load: what the
// machine allows any client, to compare with.
//
// usage: bench_soundserver <work folder> [seconds] [device frames]
#include "audio/engine.h"
#include "bench/support/paired_runs.h"
#include "platform/mediaplayer/media_player.h"
#include "support/audio_fixtures.h"
#include "support/pulse_server.h"
#include "support/tone_check.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

#include <cstdio>

using namespace kelvane;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_soundserver <work folder> [seconds] [device frames]\n");
        return 2;
    }
    const QDir work(QString::fromLocal8Bit(argv[1]));
    const double seconds = argc > 2 ? std::atof(argv[2]) : 60.0;
    const int deviceFrames = argc > 3 ? std::atoi(argv[3]) : audio::kDeviceFrames;
    if (!testing::PulseServer::installed()) {
        std::fprintf(stderr, "pulseaudio, pactl and parec are needed (scripts/setup.sh installs them)\n");
        return 1;
    }
    const QString tone = work.filePath(QStringLiteral("tone.wav"));
    const long long frames = static_cast<long long>(seconds * audio::kSampleRate);
    if (!testing::writeWav(tone, seconds, testing::checkToneSignal(frames))) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(tone));
        return 1;
    }
    testing::PulseServer server(work.filePath(QStringLiteral("server")));
    QDir().mkpath(work.filePath(QStringLiteral("server")));
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    server.useInThisProcess();
    testing::MonitorRecording monitor(server, work.filePath(QStringLiteral("monitor.raw")));
    if (!monitor.start(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }

    audio::Engine engine({.deviceFrames = deviceFrames});
    if (!engine.start(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    double latency = -1;
    int blocks = 0;
    {
        const testing::BusyLoops busy(8);
        mediaplayer::MediaPlayer player(engine, QStringLiteral("WindowsMediaPlayer1"));
        player.settings.setVolume(100);
        player.setURL(tone);
        QElapsedTimer clock;
        clock.start();
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 ms = clock.elapsed();
            // The UI thread stuck in a handler for a second, at a third and at two thirds of the song.
            if (blocks < 2 && ms > (blocks + 1) * 1000 * seconds / 3) {
                QElapsedTimer stuck;
                stuck.start();
                while (stuck.elapsed() < 1000) {
                }
                ++blocks;
            }
            if (ms > 1000) {
                latency = std::max(latency, server.playbackLatencyMs());
            }
            if (player.playState() != mediaplayer::MediaPlayer::PlayingState ||
                ms > 2 * 1000 * seconds + 10000) {
                app.quit();
            }
        });
        tick.start(500);
        app.exec();
    }
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300) {
        QCoreApplication::processEvents();
    }
    monitor.stop();
    engine.stopDevice();

    const auto recorded = monitor.samples();
    const testing::ToneReport report = testing::checkTone(recorded, 5.0);
    const double heard = report.firstToneFrame < 0
                             ? 0.0
                             : double(report.lastToneFrame - report.firstToneFrame) / audio::kSampleRate;
    for (const auto& g : report.gaps) {
        std::printf("gap at %.3f s: %s %.1f ms\n", double(g.frame) / audio::kSampleRate,
                    g.jump ? "break in the tone" : "silence", g.ms);
    }
    std::printf("heard %.1f s of %.1f s, UI thread blocked %d times for 1 s, longest silence %.1f ms, "
                "device underruns %llu, device buffer %d frames\n",
                heard, seconds, blocks, report.longestSilenceMs,
                static_cast<unsigned long long>(engine.deviceUnderruns()), deviceFrames);
    // The reference: paplay asking for the same latency, beside the same busy loops.
    const QString latencyMs = QString::number(1000.0 * deviceFrames / audio::kSampleRate, 'f', 0);
    testing::MonitorRecording reference(server, work.filePath(QStringLiteral("reference.raw")));
    std::size_t referenceGaps = 0;
    if (reference.start(&error)) {
        const testing::BusyLoops busy(8);
        QProcess paplay;
        paplay.setProcessEnvironment(server.clientEnvironment());
        paplay.start(QStringLiteral("paplay"), {QStringLiteral("--latency-msec=") + latencyMs, tone});
        paplay.waitForFinished(static_cast<int>(2 * 1000 * seconds + 10000));
        reference.stop();
        referenceGaps = testing::checkTone(reference.samples(), 5.0).gaps.size();
    }
    std::printf("reference: paplay --latency-msec=%s, same tone and load: %zu gaps over 5 ms\n",
                qPrintable(latencyMs), referenceGaps);
    bench::PrintLastLine(
        {bench::Verdict(QStringLiteral("gaps over 5 ms in %1 s with 8 busy loops").arg(seconds, 0, 'f', 0),
                        double(report.gaps.size()), 0, QString(), 0),
         bench::Verdict(QStringLiteral("output latency"), latency, 25, QStringLiteral(" ms"), 1)});
    return 0;
}
