// Meter: the two-needle VU meter. It captures the recording input through a private
// WaveInRecorder and moves each needle, on every second buffer, to the peak of its channel. Four
// face styles, two faces each (left and right channel); the control places its faces and sizes
// itself in twips (15 to a pixel): side by side or one above the other, with a gap between them.
//
// Use: construct it, then either ReadProperties(bag) or InitProperties(), place it (its size
// follows from the style), then StartVU(). StopVU() rests the needles and stops the capture; the
// destructor stops it too.
#pragma once

#include "capture/wavein_recorder.h"
#include "platform/forms/property_bag.h"

#include <QImage>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <span>
#include <vector>

namespace kelvane::meters {

// One style's face picture, drawn once for both of its faces: on a thread of its own from the
// moment one of them is shown, so that their first paint finds it drawn, or else by the first that
// needs it, on the spot.
class FacePainting {
public:
    explicit FacePainting(std::function<QImage()> draw);
    // Starts the drawing on its thread, once.
    void start();
    // The picture, waiting for the drawing under way or drawing it here.
    QImage picture();

private:
    std::function<QImage()> draw_;
    std::shared_future<QImage> drawing_;
};

// One face: its picture at natural size with one needle drawn over it, in the face's pixels.
class MeterFace final : public QWidget {
    Q_OBJECT
public:
    // A face at its picture's size; the picture comes from `painting` (at most one style shows at a
    // time), and the face keeps its own copy.
    MeterFace(QSize size, std::shared_ptr<FacePainting> painting, QWidget* parent);

    int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    std::uint32_t BorderColor = 0; // the needle's colour
    int BorderWidth = 1;           // in pixels
    std::uint32_t FillColor = 0;

    const QImage& picture() const;
    // The colour value of one pixel of the picture (0x00BBGGRR).
    std::uint32_t Point(int x, int y) const;
    // Fills the connected area of colour around (x, y) with FillColor.
    void FloodFillSurface(int x, int y, std::uint32_t colour);
    void SetTip(int x, int y);
    // Position in twips, as the control placed it.
    int leftTwips = 0, topTwips = 0;
    int widthTwips() const { return size_.width() * 15; }
    int heightTwips() const { return size_.height() * 15; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    // What the needle covers.
    QRect needleArea() const;
    QImage& drawn() const;

    QSize size_;
    std::shared_ptr<FacePainting> painting_;
    mutable QImage picture_; // null until drawn
};

class Meter : public QWidget {
    Q_OBJECT
public:
    explicit Meter(wavein::WaveInDriver& driver, QWidget* parent = nullptr,
                   capture::WaveInRecorder::Services services = {});
    ~Meter() override;

    // A new instance without stored properties, and the stored ones.
    void InitProperties();
    void ReadProperties(const forms::PropertyBag& bag);
    void WriteProperties(forms::PropertyBag& bag) const;

    std::uint32_t NeedleColor() const;
    void SetNeedleColor(std::uint32_t colour);
    std::int16_t NeedleWidth() const;
    void SetNeedleWidth(std::int16_t width);
    std::uint32_t BackColor() const { return backColor_; }
    void SetBackColor(std::uint32_t colour);
    std::int32_t Separation() const { return separation_; }
    void SetSeparation(std::int32_t twips);
    std::int32_t Orientation() const { return orientation_; }
    void SetOrientation(std::int32_t orientation);
    std::uint32_t Meter3BackColor() const { return meter3BackColor_; }
    void SetMeter3BackColor(std::uint32_t colour);
    std::int32_t Style() const { return style_; }
    void SetStyle(std::int32_t style);

    void StartVU();
    void StopVU();

    // The control's size in twips, its faces, its recorder.
    int WidthTwips() const { return widthTwips_; }
    int HeightTwips() const { return heightTwips_; }
    MeterFace* Face(int style, bool right) const { return faces_[std::size_t(style * 2 + (right ? 1 : 0))]; }
    capture::WaveInRecorder& Recorder() { return *oRec_; }

    // The tips of a style, as (x, y) pairs; the first pair is the rest position.
    static std::span<const int> TipTable(int style);

signals:
    // A property change recorded with the host (only Style records one).
    void PropertyChanged(const QString& name);

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void oRec_GotData(std::span<const std::int16_t> intBuffer, std::int32_t lngLen);
    void SetNeedles(float left, float right);
    void Layout();
    void FillMeter3Corners();
    void SetSizeTwips(int width, int height);
    bool styleInRange() const { return style_ >= 0 && style_ <= 3; }

    capture::WaveInRecorder* oRec_;
    std::vector<std::int16_t> samples_;
    std::array<MeterFace*, 8> faces_{};
    std::int32_t style_ = 0;
    std::int32_t orientation_ = 0;
    std::int32_t separation_ = 0;
    std::uint32_t meter3BackColor_ = 0x8000000F;
    std::uint32_t backColor_ = 0x8000000F;
    int needleStep_ = 0;
    bool inLayout_ = false;
    int widthTwips_ = 0;
    int heightTwips_ = 0;
};

} // namespace kelvane::meters
