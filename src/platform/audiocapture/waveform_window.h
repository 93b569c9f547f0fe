// The live waveform window of a recording: the last 4096 frames written to the file, one trace
// per channel, redrawn 25 times a second while it is shown. Each trace runs along its own centre
// line, the window's middle moved by the channel's offset (pixels, positive down); the divisor
// sets the height of the traces in twelfths: at 12 a full-scale sample reaches a quarter of the
// window's height from its centre line, at 0 the traces are flat. Inside a parent window it is a
// child without a frame; as a pop-up it is a small tool window of its own with the caption.
#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

#include <array>

namespace kelvane::audiocapture {

class WaveformTap;

class WaveformWindow : public QWidget {
    Q_OBJECT
public:
    explicit WaveformWindow(QWidget* parent = nullptr);

    // The tap it draws (null: flat lines).
    void setTap(const WaveformTap* tap) { tap_ = tap; }
    void setDivisor(int divisor) { divisor_ = divisor; }
    int divisor() const { return divisor_; }
    void setOffset(int channel, int pixels);
    int offset(int channel) const { return offsets_.at(std::size_t(channel)); }
    void setTraceColor(int channel, const QColor& color);
    QColor traceColor(int channel) const { return colors_.at(std::size_t(channel)); }
    void setBackground(const QColor& color) { background_ = color; }
    QColor background() const { return background_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    const WaveformTap* tap_ = nullptr;
    int divisor_ = 12;
    std::array<int, 2> offsets_{0, 0};
    std::array<QColor, 2> colors_{QColor(0x46, 0xf0, 0x6e), QColor(0xff, 0x5a, 0x1f)};
    QColor background_ = Qt::black;
    QTimer refresh_;
};

} // namespace kelvane::audiocapture
