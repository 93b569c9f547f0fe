// Slider: a track bar drawn entirely from pictures. A track picture is the background, a progress
// picture fills the track from its start up to the thumb, and one of three thumb pictures (normal,
// pressed, hover) is copied at the thumb's place. The control keeps an integer Value in Min..Max,
// maps it to the thumb's pixel offset and back (halves rounding to even), lets the user drag the
// thumb or click the track, and raises Change only for the user's actions: a value written by the
// host never raises it, a value outside Min..Max is ignored rather than clamped, and values written
// while the user holds the thumb are ignored so the thumb stays under the pointer.
//
// Everything is drawn into a persistent track canvas by drawSlider(); paintEvent only shows it. The
// canvas is drawn again only when something it shows has changed, and only the changed part of the
// control is repainted.
// The hover state is polled by a 10 ms timer that switches itself off when the pointer leaves.
#pragma once

#include "controls/pictures.h"
#include "platform/forms/timer.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

namespace kelvane::forms {
class PropertyBag;
}

namespace kelvane::controls {

class Slider : public QWidget {
    Q_OBJECT

public:
    // Thumb states for drawSlider().
    enum ThumbState : int { ThumbNormal = 0, ThumbPressed = 1, ThumbHover = 2 };

    // Track back colour by default: the toolkit's button-face system colour.
    static QColor DefaultBackColor();

    explicit Slider(QWidget* parent = nullptr);
    ~Slider() override;

    // Clears the track, progress and thumb pictures and the cursor picture; no redraw, no notification.
    void ResetPictures();

    // Cursor picture shown over the track; a null image restores the normal cursor.
    QImage MouseIcon() const { return mouseIcon_; }
    void setMouseIcon(const QImage& picture);

    // Track (and progress surface) back colour; notifies, does not redraw.
    QColor BackColor() const { return back_.fill(); }
    void setBackColor(const QColor& colour);

    // Orientation: 0 vertical, any other value horizontal. Setting it (even to the current value)
    // exchanges the control's width and height.
    int Position() const { return position_; }
    void setPosition(int position);

    // Thumb pictures. Setting Bar also fills the pressed and hover pictures that are still empty.
    QImage Bar() const { return bar_.picture(); }
    void setBar(const QImage& picture);
    QImage BarDown() const { return barDown_.picture(); }
    void setBarDown(const QImage& picture);
    QImage BarOver() const { return barOver_.picture(); }
    void setBarOver(const QImage& picture);

    // Range. Max pulls Value down when it falls below it and Min pulls it up; neither is checked
    // against the other.
    int Max() const { return max_; }
    void setMax(int max);
    int Min() const { return min_; }
    void setMin(int min);

    // Step of a click on the track; 0 moves the thumb to the click. Refused unless below Max and
    // within 16 bits.
    int LargeChange() const { return largeChange_; }
    void setLargeChange(int step);

    // Track picture (the track takes its size until the control is next resized) and progress picture.
    QImage PictureBack() const { return back_.picture(); }
    void setPictureBack(const QImage& picture);
    QImage PictureProgress() const { return progress_.picture(); }
    void setPictureProgress(const QImage& picture);

    // Ignored when outside Min..Max or while the thumb is held; otherwise redraws and notifies.
    int Value() const { return value_; }
    void setValue(int value);

    // The host's stored copy of the properties. ReadProperties takes pictures and the range fields
    // as stored (no range check), Position through its setter, then redraws; the host resizes the
    // control afterwards, which settles the width/height exchange the Position setter makes.
    void ReadProperties(const forms::PropertyBag& bag);
    void WriteProperties(forms::PropertyBag& bag) const;

    // Read-only view of the state, for the host and tests.
    int BarPos() const { return barPos_; }
    bool Dragging() const { return dragging_; }
    bool Over() const { return over_; }
    bool Down() const { return down_; }
    QSize TrackSize() const { return back_.size(); }
    QSize ThumbSize() const { return bar_.size(); }
    int TrackLength() const;

    // The hover timer: on while the pointer is over the track. OverTimerTick() is its tick, callable
    // directly so tests drive it instead of waiting.
    bool OverTimerEnabled() const { return overTimer_.Enabled(); }
    void OverTimerTick();

    // Tells whether the pointer is over the track; by default asks the window system which widget
    // is under the cursor. Tests put their own in place.
    using PointerProbe = std::function<bool()>;
    void setPointerProbe(PointerProbe probe);

    // The persistent track drawing as last drawn.
    const QImage& Canvas() const { return canvas_; }

signals:
    // Raised only by the user's actions: a drag step, or a button release that did not end a drag.
    void Change(int value);
    // Mouse events on the track, raised after the control's own handling. button: 1 left, 2 right,
    // 4 middle; shift: 1 Shift, 2 Ctrl, 4 Alt; x, y in track pixels.
    void MouseDown(int button, int shift, float x, float y);
    void MouseUp(int button, int shift, float x, float y);
    void MouseMove(int button, int shift, float x, float y);
    // The named property changed; the host refreshes its stored copy (WriteProperties).
    void PropertyChanged(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool horizontal() const { return position_ != 0; }
    void drawSlider(int thumbState, bool recalc);
    void updateValueFromBar();
    // The value setter's rule, on a wide value so that Value ± LargeChange cannot wrap.
    bool assignValue(std::int64_t value);
    // Thumb offset whose centre lies at p, kept inside the track.
    std::optional<int> barPosCentredOn(double p) const;
    void applySize();
    void resizeStep();
    bool onTrack(QPointF point) const;

    PictureSurface barOver_;  // hover thumb, red where it has no picture
    forms::Timer overTimer_;  // hover poll
    PictureSurface bar_;      // normal thumb, white; its size is the thumb's size
    PictureSurface barDown_;  // pressed thumb, green
    PictureSurface progress_; // progress fill, back colour as the track's
    PictureSurface back_;     // the track the user sees
    QImage mouseIcon_;
    QImage canvas_;
    QSize appliedSize_; // control size the surfaces were last fitted to

    int barPos_ = 0;
    bool dragging_ = false;
    int min_ = 0;
    int max_ = 0;
    int value_ = 0;
    bool over_ = false;
    bool down_ = false;
    std::int16_t largeChange_ = 0;
    int position_ = 0;

    // What the canvas was last drawn from; none until it is first drawn.
    struct DrawnState {
        QSize track;
        bool horizontal = false;
        QPoint thumbAt;
        QSize thumbSize;
        qint64 back = 0, progress = 0, thumb = 0; // the surfaces' images, by their cache keys
        bool operator==(const DrawnState&) const = default;
    };
    std::optional<DrawnState> drawn_;

    // Where a track click put the thumb, applied at the release even if the host writes Value meanwhile.
    std::optional<int> pendingClickBarPos_;
    // The track received the press, so it owns the moves and the release until then.
    bool trackHasPress_ = false;
    PointerProbe pointerProbe_;
};

} // namespace kelvane::controls
