// The needle meter's cost on the UI thread: each capture buffer as it arrives (the routed window
// message, GotData, the copy, the two peaks, the needle step) and the repaint of both faces when
// the needles move. The capture device is a stand-in that hands buffers straight back, so only
// the UI thread's share is measured. The last line gives that cost at 17 buffers a second (the
// recorder's default 10240-byte buffers at 44100 Hz stereo) as a share of one core (target: at most
// 1 %, half of what the whole window may cost while it idles).
#include "bench/support/paired_runs.h"
#include "meters/meter.h"

#include <QApplication>
#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <vector>

using namespace kelvane;

namespace {

class LoopDevice final : public wavein::WaveInDevice {
public:
    std::deque<wavein::WaveHeader*>& queue;
    explicit LoopDevice(std::deque<wavein::WaveHeader*>& q) : queue(q) {}
    int Prepare(wavein::WaveHeader*) override { return 0; }
    int Unprepare(wavein::WaveHeader*) override { return 0; }
    int AddBuffer(wavein::WaveHeader* h) override {
        queue.push_back(h);
        return 0;
    }
    int Start() override { return 0; }
    int Stop() override { return 0; }
    int Reset() override {
        queue.clear();
        return 0;
    }
    int Close() override { return 0; }
};

class LoopDriver final : public wavein::WaveInDriver {
public:
    std::deque<wavein::WaveHeader*> queue;
    QObject* receiver = nullptr;
    int DeviceCount() override { return 1; }
    QString DeviceName(int) override { return QStringLiteral("loop"); }
    int Open(std::unique_ptr<wavein::WaveInDevice>* device, int, const wavein::WaveFormat&, std::int32_t,
             QObject* r) override {
        receiver = r;
        *device = std::make_unique<LoopDevice>(queue);
        return 0;
    }
};

struct Rig {
    LoopDriver driver;
    meters::Meter meter{driver};
    int n = 0;
    std::vector<std::vector<std::int16_t>> patterns;
    Rig() {
        for (int k = 0; k < 16; ++k) {
            const double amp = 4000 + 28000 * std::abs(std::sin(k * 0.37));
            std::vector<std::int16_t> samples(5120);
            for (std::size_t i = 0; i < samples.size(); i += 2) {
                samples[i] = std::int16_t(amp * std::sin(double(i) * 0.031));
                samples[i + 1] = std::int16_t(amp * 0.5 * std::sin(double(i) * 0.029));
            }
            patterns.push_back(std::move(samples));
        }
        meter.ReadProperties(forms::PropertyBag({{"Style", 1}, {"NeedleColor", 128}}));
        meter.StartVU();
        meter.show();
        QCoreApplication::processEvents();
    }
    // One buffer: a sine whose loudness changes from buffer to buffer, so the needles keep moving.
    void OneBuffer() {
        wavein::WaveHeader* h = driver.queue.front();
        driver.queue.pop_front();
        // The device's work, not the UI thread's: copied from buffers made in advance.
        const auto& source = patterns[std::size_t(n++ % int(patterns.size()))];
        std::copy(source.begin(), source.end(), h->lpData);
        h->dwBytesRecorded = h->dwBufferLength;
        QCoreApplication::postEvent(
            driver.receiver,
            new wavein::WindowMessageEvent(wavein::MM_WIM_DATA, 0, reinterpret_cast<std::intptr_t>(h)));
        // The message, then the window's update request: the faces whose needle moved are
        // repainted through the window's backing store, as on screen.
        QCoreApplication::sendPostedEvents();
    }
};

// Counts the faces' paint events, to show the repaints are part of what is measured.
class PaintCounter final : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        paints += e->type() == QEvent::Paint;
        return false;
    }
};

Rig* g_rig = nullptr;

void BM_MeterBuffer(benchmark::State& state) {
    for (auto _ : state)
        g_rig->OneBuffer();
}
BENCHMARK(BM_MeterBuffer)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Rig rig;
    g_rig = &rig;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    // The figure: the median of five runs of 170 buffers (ten seconds of capture).
    PaintCounter counter;
    rig.meter.Face(1, false)->installEventFilter(&counter);
    rig.meter.Face(1, true)->installEventFilter(&counter);
    std::vector<double> perBuffer;
    for (int run = 0; run < 5; ++run) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < 170; ++i)
            rig.OneBuffer();
        const std::chrono::duration<double> dt = std::chrono::steady_clock::now() - t0;
        perBuffer.push_back(dt.count() / 170);
    }
    std::sort(perBuffer.begin(), perBuffer.end());
    const double share = perBuffer[2] * 17 * 100;
    std::printf("%d face repaints in %d buffers\n", counter.paints, 5 * 170);
    std::printf("%.1f us per buffer\n", perBuffer[2] * 1e6);
    // The meter runs while the window idles, whose whole target is 2 % of a core: half of it at most.
    bench::PrintLastLine({bench::Verdict(QStringLiteral("meter UI-thread cost at 17 buffers/s"), share, 1,
                                         QStringLiteral("% of a core"), 3)});
    benchmark::Shutdown();
    return 0;
}
