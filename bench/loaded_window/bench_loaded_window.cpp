// The real window on a busy machine: app::Program as the entry builds it, the whole window up on
// the display the caller gives, its sound on a private PulseAudio server with a null sink, a song
// playing in the jukebox. Twice, first on a quiet machine and then beside 8 busy loops:
//   - the track slider dragged with the display's own pointer (xdotool: X server events, as a hand
//     makes them), in steps, from the thumb to a new place; after each step, how far the thumb's
//     centre is from the pointer; after the release, how far the song's position is from the place
//     released at. In one drag of each round the UI thread is held for a second between two steps.
//   - the VU needles over 12 s, the UI thread held for a second twice: the capture buffers that reached
//     the meter and the needle moves, a second, the longest time the needles stood still and between
//     two buffers (outside the holds), and how soon after a hold the needles moved again.
//
// The song is made by a separate run ("make").
//
// usage: bench_loaded_window make <work folder>
//        bench_loaded_window measure <work folder>
#include "bench/support/paired_runs.h"
#include "bench/support/program_run.h"
#include "meters/meter.h"
#include "support/audio_fixtures.h"
#include "support/pulse_server.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>

using namespace kelvane;

namespace {

const QString kSong = QStringLiteral("Jukebox - Song.wav");
constexpr double kSongSeconds = 120;

int make(const QDir& dir) {
    // A 1 kHz tone whose level ramps from 0.05 to 0.95 and back every 2 s: between two needle moves
    // (two capture buffers) the peak changes by about 0.1, so the needles move on nearly every one.
    const bool ok = testing::writeWav(dir.filePath(kSong), kSongSeconds, [](long long frame, int) {
        const double t = double(frame) / 44100.0;
        const double phase = t / 2.0 - std::floor(t / 2.0);
        const double level = 0.05 + 0.9 * (phase < 0.5 ? 2 * phase : 2 - 2 * phase);
        return level * std::sin(2 * std::numbers::pi * 1000.0 * t);
    });
    std::printf("the song %s\n", ok ? "is written" : "could not be written");
    return ok ? 0 : 1;
}

// One xdotool command, with the event loop running meanwhile (the window answers as it would).
bool Xdotool(const QStringList& arguments) {
    QProcess p;
    p.start(QStringLiteral("xdotool"), arguments);
    if (!p.waitForStarted(5000))
        return false;
    bench::RunEventLoopUntil([&p] { return p.state() == QProcess::NotRunning; }, 10000, 5);
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool MovePointer(QPoint global) {
    return Xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
}

void HoldUiThread(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
    }
}

struct DragFigures {
    double worstFollowPx = 0;  // thumb centre to pointer, after a step
    double worstSeekOffS = 0;  // the song's position after the release against the place released at
    int drags = 0, failed = 0; // failed: the press did not take the thumb, or xdotool failed
};

// Drags the thumb to each of the places (fractions of the track), in 8 steps each.
DragFigures Drag(mainwindow::JukeboxPanel& jukebox, bool holdOnce) {
    controls::Slider& slider = *jukebox.trackDisplay().TimeSlider;
    mediaplayer::MediaPlayer& media = jukebox.Media();
    DragFigures f;
    const double thumb = slider.ThumbSize().width();
    const double track = slider.TrackSize().width();
    const int y = slider.height() / 2;
    for (const double place : {0.8, 0.2, 0.6, 0.35, 0.9, 0.5}) {
        ++f.drags;
        const QPoint from = slider.mapToGlobal(QPoint(int(slider.BarPos() + thumb / 2), y));
        if (!MovePointer(from) || !Xdotool({QStringLiteral("mousedown"), QStringLiteral("1")})) {
            ++f.failed;
            continue;
        }
        bench::RunEventLoop(100);
        if (!slider.Dragging()) {
            ++f.failed;
            Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
            continue;
        }
        const double to = thumb / 2 + place * (track - thumb);
        const double start = from.x() - slider.mapToGlobal(QPoint(0, 0)).x();
        for (int step = 1; step <= 8; ++step) {
            const double x = start + (to - start) * step / 8;
            MovePointer(slider.mapToGlobal(QPoint(int(std::lround(x)), y)));
            if (holdOnce && f.drags == 3 && step == 4)
                HoldUiThread(1000);
            bench::RunEventLoop(60);
            // An even thumb has no middle pixel: half a pixel off is on its centre.
            const double centre = slider.BarPos() + thumb / 2;
            f.worstFollowPx =
                std::max(f.worstFollowPx, std::max(0.0, std::abs(centre - double(std::lround(x))) - 0.5));
        }
        // The place released at, as the slider maps its thumb to seconds.
        const int barPos = slider.BarPos();
        const double length = slider.TrackLength();
        const double seconds =
            length > 0 ? barPos * double(slider.Max() - slider.Min()) / length + slider.Min() : 0;
        Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
        QElapsedTimer sinceRelease;
        sinceRelease.start();
        bench::RunEventLoop(400);
        // The song plays on from there: later by the time since the release, at most.
        const double position = media.controls.currentPosition() - sinceRelease.elapsed() / 1000.0;
        f.worstSeekOffS = std::max(f.worstSeekOffS, std::abs(position - seconds));
        std::printf("  drag to %.0f %% of the track: released at %.2f s, playing from %.2f s\n", place * 100,
                    seconds, position);
    }
    return f;
}

struct NeedleFigures {
    double buffersPerSecond = 0;
    double movesPerSecond = 0;
    double longestStillMs = 0;     // outside the holds
    double longestBufferGapMs = 0; // outside the holds
    double worstResumeMs = 0;      // from the end of a hold to the needles' next move
};

// Watches the needles for `ms`, with the UI thread held for a second twice.
NeedleFigures WatchNeedles(meters::Meter& meter, int ms) {
    const meters::MeterFace* left = meter.Face(meter.Style(), false);
    const meters::MeterFace* right = meter.Face(meter.Style(), true);
    NeedleFigures f;
    int buffers = 0, moves = 0;
    QElapsedTimer clock, sinceMove, sinceBuffer, sinceHold;
    clock.start();
    sinceMove.start();
    sinceBuffer.start();
    bool held = false; // a hold since the last move
    std::optional<std::array<int, 4>> last;
    const auto seen = QObject::connect(&meter.Recorder(), &capture::WaveInRecorder::GotData, [&] {
        ++buffers;
        const double gap = double(sinceBuffer.restart());
        if (!held)
            f.longestBufferGapMs = std::max(f.longestBufferGapMs, gap);
        const std::array<int, 4> tips{left->X2, left->Y2, right->X2, right->Y2};
        if (last && tips != *last) {
            ++moves;
            if (held)
                f.worstResumeMs = std::max(f.worstResumeMs, double(sinceHold.elapsed()));
            else
                f.longestStillMs = std::max(f.longestStillMs, double(sinceMove.elapsed()));
            sinceMove.restart();
            held = false;
        }
        last = tips;
    });
    for (int hold = 0; hold < 2; ++hold) {
        bench::RunEventLoop(ms / 3);
        HoldUiThread(1000);
        sinceHold.restart();
        held = true;
    }
    bench::RunEventLoop(ms / 3);
    QObject::disconnect(seen);
    if (!held)
        f.longestStillMs = std::max(f.longestStillMs, double(sinceMove.elapsed()));
    const double seconds = clock.elapsed() / 1000.0;
    f.buffersPerSecond = buffers / seconds;
    f.movesPerSecond = moves / seconds;
    return f;
}

int measure(bench::ProgramRun& run, const QDir& dir) {
    mainwindow::JukeboxPanel* jukebox = run.form().jukebox();
    if (!jukebox) {
        std::printf("the window has no jukebox (no audio engine)\n");
        return 1;
    }
    meters::Meter& meter = *run.form().Frame9().Meter;
    bench::RunEventLoop(3000);
    jukebox->Playlist->AddItem(dir.filePath(kSong));
    jukebox->Playlist->setListIndex(0);
    jukebox->Playlist_DblClick();
    jukebox->Command23_Click(); // PLAY
    bench::RunEventLoop(3000);
    if (jukebox->Media().playState() != 3) {
        std::printf("the jukebox does not play\n");
        return 1;
    }

    QStringList verdicts;
    for (const bool busy : {false, true}) {
        std::optional<testing::BusyLoops> loops;
        if (busy) {
            loops.emplace(8);
            bench::RunEventLoop(2000);
        }
        const char* when = busy ? "beside 8 busy loops" : "quiet";
        std::printf("%s: dragging the track slider\n", when);
        const DragFigures drag = Drag(*jukebox, true);
        const NeedleFigures needles = WatchNeedles(meter, 12000);
        std::printf("%s: %d drags (%d failed), the thumb at most %.0f px from the pointer, the song at most "
                    "%.2f s from the place released at; the meter: %.1f buffers and %.1f needle moves a "
                    "second, the needles still for at most %.0f ms, buffers at most %.0f ms apart, the "
                    "needles moving again "
                    "%.0f ms after the UI thread was held for 1 s\n",
                    when, drag.drags, drag.failed, drag.worstFollowPx, drag.worstSeekOffS,
                    needles.buffersPerSecond, needles.movesPerSecond, needles.longestStillMs,
                    needles.longestBufferGapMs, needles.worstResumeMs);
        if (busy) {
            verdicts << bench::Verdict(QStringLiteral("thumb from the pointer, busy"), drag.worstFollowPx, 1,
                                       QStringLiteral(" px"), 0)
                     << bench::Verdict(QStringLiteral("seek from the release, busy"), drag.worstSeekOffS, 1,
                                       QStringLiteral(" s"), 2)
                     << bench::Verdict(QStringLiteral("failed drags, busy"), drag.failed, 0, QString(), 0)
                     << bench::Verdict(QStringLiteral("needles still, busy"), needles.longestStillMs, 500,
                                       QStringLiteral(" ms"), 0)
                     << bench::Verdict(QStringLiteral("needles moving again after a hold, busy"),
                                       needles.worstResumeMs, 500, QStringLiteral(" ms"), 0);
        }
    }
    jukebox->StopJukebox();
    bench::PrintLastLine(verdicts);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    return bench::ProgramBenchMain(argc, argv, "bench_loaded_window", make, measure);
}
