// The waveform window; see waveform_window.h.
#include "platform/audiocapture/waveform_window.h"

#include "platform/audiocapture/recording_session.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kelvane::audiocapture {

WaveformWindow::WaveformWindow(QWidget* parent) : QWidget(parent) {
    // paintEvent fills the whole rectangle, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // 40 ms gives 25 redraws a second; the timer runs only between showEvent and hideEvent.
    refresh_.setInterval(40);
    connect(&refresh_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void WaveformWindow::setOffset(int channel, int pixels) {
    // Any channel but 0 or 1 is ignored.
    if (channel == 0 || channel == 1)
        offsets_[std::size_t(channel)] = pixels;
}

void WaveformWindow::setTraceColor(int channel, const QColor& color) {
    if (channel == 0 || channel == 1)
        colors_[std::size_t(channel)] = color;
}

void WaveformWindow::showEvent(QShowEvent*) {
    refresh_.start();
}

void WaveformWindow::hideEvent(QHideEvent*) {
    refresh_.stop();
}

void WaveformWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), background_);
    // Stays all zero without a tap, which draws flat lines on each centre.
    std::vector<float> frames(2 * WaveformTap::kFrames, 0.0f);
    int channels = 2;
    if (tap_) {
        tap_->Read(std::span<float, 2 * WaveformTap::kFrames>(frames.data(), frames.size()));
        channels = tap_->Channels();
    }
    // At least 1, so the division by w below never divides by zero.
    const int w = std::max(width(), 1);
    // Divisor clamped to 0..12: a height of 200 at divisor 6 gives 200 / 4 * 6 / 12 = 25 pixels
    // for a full-scale sample.
    const double scale = (height() / 4.0) * std::clamp(divisor_, 0, 12) / 12.0;
    for (int c = 0; c < channels; ++c) {
        p.setPen(colors_[std::size_t(c)]);
        const double centre = height() / 2.0 + offsets_[std::size_t(c)];
        // Each column shows the lowest and highest sample of its share of the frames.
        for (int x = 0; x < w; ++x) {
            const int from = x * WaveformTap::kFrames / w;
            // A column gets at least one frame even when the window is wider than 4096. At w =
            // 1000, column 0 covers frames 0 to 3 and column 1 frames 4 to 7.
            const int to = std::max(from + 1, (x + 1) * WaveformTap::kFrames / w);
            float low = 1.0f, high = -1.0f;
            for (int f = from; f < to; ++f) {
                const float s = std::clamp(frames[std::size_t(2 * f + c)], -1.0f, 1.0f);
                low = std::min(low, s);
                high = std::max(high, s);
            }
            // Screen y grows downward, so the highest sample gives the top of the line.
            const int top = int(std::nearbyint(centre - high * scale));
            const int bottom = int(std::nearbyint(centre - low * scale));
            p.drawLine(x, top, x, bottom);
        }
    }
}

} // namespace kelvane::audiocapture
