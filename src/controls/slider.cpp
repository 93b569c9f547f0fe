// Slider: the picture-skinned track bar. See slider.h for what it promises its host.
//
// Arithmetic is done in double (range, quotients) or 64-bit (mirror, steps) so that no range or step
// wraps; any result that does not fit the 32-bit field it goes to is dropped and the field keeps its
// previous value, as is a division by zero (Max equal to Min, or a track no longer than its thumb).
#include "controls/slider.h"

#include "platform/forms/mouse.h"
#include "platform/forms/property_bag.h"
#include "platform/forms/system_colors.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace kelvane::controls {

namespace {

constexpr int kOverInterval = 10; // ms between hover polls
constexpr int kBareThumb = 9;     // thumb length without a picture

// Rounds half to even and refuses what a 32-bit field cannot hold.
std::optional<int> roundToInt(double x) {
    // nearbyint rounds under the current rounding mode, to nearest with ties to even by default:
    // 2.5 gives 2, 3.5 gives 4. NaN and infinities give none.
    if (!std::isfinite(x))
        return std::nullopt;
    const double r = std::nearbyint(x);
    // The bound is checked after rounding: 2147483647.4 rounds to the int maximum and passes,
    // while 2147483647.5 rounds to 2147483648 and is refused.
    if (r < std::numeric_limits<int>::min() || r > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(r);
}

bool fitsInt(std::int64_t v) {
    return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}

bool fitsInt16(std::int64_t v) {
    return v >= std::numeric_limits<std::int16_t>::min() && v <= std::numeric_limits<std::int16_t>::max();
}

} // namespace

QColor Slider::DefaultBackColor() {
    return forms::SystemColor(15);
}

Slider::Slider(QWidget* parent) : QWidget(parent) {
    barOver_.setFill(QColor(255, 0, 0));
    bar_.setFill(QColor(255, 255, 255));
    barDown_.setFill(QColor(0, 255, 0));
    back_.setFill(DefaultBackColor());
    progress_.setFill(back_.fill());
    // Thumbs start as 9 by 9 squares, and the pressed and hover thumbs share the normal thumb's
    // size.
    bar_.setSize(QSize(kBareThumb, kBareThumb));
    barOver_.setSize(bar_.size());
    barDown_.setSize(bar_.size());
    back_.setSize(size());
    progress_.setSize(size());

    overTimer_.setInterval(kOverInterval);
    connect(&overTimer_, &forms::Timer::Tick, this, &Slider::OverTimerTick);

    pointerProbe_ = [this] {
        return forms::PointerIsOver(*this);
    };

    setMouseTracking(true);

    // max_ starts at 0 from its initializer, so the range here becomes 0..100, the same default
    // WriteProperties uses.
    if (max_ == 0)
        max_ = 100;
    // drawn_ is still none, so this first draw renders the whole canvas and repaints it.
    drawSlider(ThumbNormal, true);
}

Slider::~Slider() = default;

void Slider::setPointerProbe(PointerProbe probe) {
    pointerProbe_ = std::move(probe);
}

// Travel of the thumb's leading edge: a 200-wide track with a 9-wide thumb gives 191. It is 0 when
// the thumb is as long as the track, which updateValueFromBar refuses.
int Slider::TrackLength() const {

    return horizontal() ? back_.size().width() - bar_.size().width()
                        : back_.size().height() - bar_.size().height();
}

// ---- public surface ----

void Slider::ResetPictures() {
    // Surfaces keep their sizes and fills; only the pictures go, and the cursor returns to normal.
    back_.setPicture(QImage());
    progress_.setPicture(QImage());
    bar_.setPicture(QImage());
    barOver_.setPicture(QImage());
    barDown_.setPicture(QImage());
    mouseIcon_ = QImage();
    ShowCursorPicture(*this, mouseIcon_);
}

void Slider::setMouseIcon(const QImage& picture) {
    mouseIcon_ = picture;
    ShowCursorPicture(*this, mouseIcon_);
    emit PropertyChanged(QStringLiteral("MouseIcon"));
}

void Slider::setBackColor(const QColor& colour) {
    back_.setFill(colour);
    progress_.setFill(colour);
    emit PropertyChanged(QStringLiteral("BackColor"));
}

void Slider::setPosition(int position) {
    position_ = position;
    // The thumb length comes from the Bar picture, or a 9 square without one, before the swap, so
    // resizeStep can stretch it across the new breadth.
    if (!bar_.picture().isNull())
        bar_.fitToPicture();
    else
        bar_.setSize(QSize(kBareThumb, kBareThumb));
    barOver_.setSize(bar_.size());
    barDown_.setSize(bar_.size());
    // The width and height are swapped even when the orientation did not change; resizeStep then
    // refits the surfaces and redraws, whether or not a resize event follows.
    resize(height(), width());
    resizeStep();
    emit PropertyChanged(QStringLiteral("Position"));
}

void Slider::setBar(const QImage& picture) {
    bar_.setPicture(picture);
    // A null picture here makes the thumb 0x0. The pressed and hover thumbs take the picture only
    // while they have none of their own.
    bar_.fitToPicture();
    if (barDown_.picture().isNull()) {
        barDown_.setPicture(picture);
        barDown_.fitToPicture();
    }
    if (barOver_.picture().isNull()) {
        barOver_.setPicture(picture);
        barOver_.fitToPicture();
    }
    drawSlider(ThumbNormal, true);
    emit PropertyChanged(QStringLiteral("Bar"));
}

void Slider::setBarDown(const QImage& picture) {
    // Neither this setter nor setBarOver redraws; the new image shows at the next draw that
    // selects it, since its cacheKey is part of the drawn state.
    barDown_.setPicture(picture);
    barDown_.fitToPicture();
    emit PropertyChanged(QStringLiteral("BarDown"));
}

void Slider::setBarOver(const QImage& picture) {
    barOver_.setPicture(picture);
    barOver_.fitToPicture();
    emit PropertyChanged(QStringLiteral("BarOver"));
}

void Slider::setMax(int max) {
    // Value is pulled in before the new bound is stored: value 80 with setMax(50) becomes 50.
    if (value_ > max)
        value_ = max;
    max_ = max;
    drawSlider(ThumbNormal, true);
    emit PropertyChanged(QStringLiteral("Max"));
}

void Slider::setMin(int min) {
    if (min > value_)
        value_ = min;
    min_ = min;
    drawSlider(ThumbNormal, true);
    emit PropertyChanged(QStringLiteral("Min"));
}

void Slider::setLargeChange(int step) {
    // With Max 100, a step of 100 is refused and 99 kept. The step is stored without a redraw;
    // only the next track click uses it.
    if (step >= max_ || !fitsInt16(step))
        return;
    largeChange_ = static_cast<std::int16_t>(step);
    emit PropertyChanged(QStringLiteral("LargeChange"));
}

void Slider::setPictureBack(const QImage& picture) {
    back_.setPicture(picture);
    // The track takes the picture's size; drawSlider refits only when the widget size differs from
    // appliedSize_, so that size holds until the control is resized. Progress follows only while
    // it has no picture.
    back_.fitToPicture();
    if (progress_.picture().isNull()) {
        progress_.setPicture(picture);
        progress_.fitToPicture();
    }
    drawSlider(ThumbNormal, true);
    emit PropertyChanged(QStringLiteral("PictureBack"));
}

void Slider::setPictureProgress(const QImage& picture) {
    progress_.setPicture(picture);
    progress_.fitToPicture();
    drawSlider(ThumbNormal, true);
    emit PropertyChanged(QStringLiteral("PictureProgress"));
}

void Slider::setValue(int value) {
    assignValue(value);
}

bool Slider::assignValue(std::int64_t value) {
    // The wide parameter lets Value ± LargeChange reach the range check unwrapped; a value that
    // passes lies in Min..Max and so fits an int. Writes are refused while the thumb is pressed.
    if (value < min_ || value > max_ || down_)
        return false;
    value_ = static_cast<int>(value);
    drawSlider(ThumbNormal, true);
    emit PropertyChanged(QStringLiteral("Value"));
    return true;
}

// ---- stored properties ----

void Slider::WriteProperties(forms::PropertyBag& bag) const {
    // Null pictures match WriteImage's null default, and every default here is the one
    // ReadProperties falls back on.
    WriteImage(bag, QStringLiteral("PictureBack"), back_.picture());
    WriteImage(bag, QStringLiteral("MouseIcon"), mouseIcon_);
    WriteImage(bag, QStringLiteral("PictureProgress"), progress_.picture());
    WriteImage(bag, QStringLiteral("Bar"), bar_.picture());
    WriteImage(bag, QStringLiteral("BarOver"), barOver_.picture());
    WriteImage(bag, QStringLiteral("BarDown"), barDown_.picture());
    bag.WriteProperty(QStringLiteral("BackColor"), back_.fill(), DefaultBackColor());
    bag.WriteProperty(QStringLiteral("Min"), min_, 0);
    bag.WriteProperty(QStringLiteral("Max"), max_, 100);
    bag.WriteProperty(QStringLiteral("LargeChange"), static_cast<int>(largeChange_), 0);
    bag.WriteProperty(QStringLiteral("Value"), value_, 0);
    bag.WriteProperty(QStringLiteral("Position"), position_, 0);
}

void Slider::ReadProperties(const forms::PropertyBag& bag) {
    // Pictures are set without fitting surfaces to them; the thumb size comes from setPosition
    // below and the track size from the widget's size.
    back_.setPicture(ReadImage(bag, QStringLiteral("PictureBack")));
    mouseIcon_ = ReadImage(bag, QStringLiteral("MouseIcon"));
    ShowCursorPicture(*this, mouseIcon_);
    progress_.setPicture(ReadImage(bag, QStringLiteral("PictureProgress")));
    barDown_.setPicture(ReadImage(bag, QStringLiteral("BarDown")));
    barOver_.setPicture(ReadImage(bag, QStringLiteral("BarOver")));
    bar_.setPicture(ReadImage(bag, QStringLiteral("Bar")));
    const QColor colour = bag.ReadProperty(QStringLiteral("BackColor"), DefaultBackColor()).value<QColor>();
    back_.setFill(colour);
    progress_.setFill(colour);
    min_ = bag.ReadProperty(QStringLiteral("Min"), 0).toInt();
    max_ = bag.ReadProperty(QStringLiteral("Max"), 100).toInt();
    // A stored step that does not fit 16 bits is a damaged copy: keep the default.
    const int step = bag.ReadProperty(QStringLiteral("LargeChange"), 0).toInt();
    largeChange_ = fitsInt16(step) ? static_cast<std::int16_t>(step) : 0;
    value_ = bag.ReadProperty(QStringLiteral("Value"), 0).toInt();
    // Position goes last because its setter sizes the thumbs from the Bar picture just read and
    // refits everything; reading Bar after it would leave the thumb at its old size.
    setPosition(bag.ReadProperty(QStringLiteral("Position"), 0).toInt());
    drawSlider(ThumbNormal, true);
}

// ---- geometry and drawing ----

void Slider::applySize() {
    // Thumbs stretch across the track's breadth and keep their length along it: a horizontal
    // 200x20 control with a 9-wide thumb gives a 9x20 thumb.
    appliedSize_ = size();
    back_.setSize(size());
    progress_.setSize(size());
    for (PictureSurface* thumb : {&bar_, &barOver_, &barDown_}) {
        if (horizontal())
            thumb->setSize(QSize(thumb->size().width(), height()));
        else
            thumb->setSize(QSize(width(), thumb->size().height()));
    }
}

void Slider::resizeStep() {
    applySize();
    drawSlider(ThumbNormal, true);
}

void Slider::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Skipped when drawSlider has already fitted the surfaces to this size.
    if (size() != appliedSize_)
        resizeStep();
}

void Slider::drawSlider(int thumbState, bool recalc) {
    // A hidden widget gets its resize event only when shown; the surfaces follow the size at once.
    if (size() != appliedSize_)
        applySize();
    if (recalc) {
        // The vertical track puts Max at the top: the working value is mirrored about the range's middle.
        const std::int64_t v = horizontal() ? value_ : std::int64_t{min_} + max_ - value_;
        const double range = double(max_) - double(min_);
        if (range != 0) {
            // Working value 70, Min 0, range 100 and track length 191 give 133.7, rounded to 134.
            // A zero range or an unrepresentable result leaves barPos_ where it was.
            if (const auto pos = roundToInt((double(v) - double(min_)) * TrackLength() / range))
                barPos_ = *pos;
        }
    }

    // The origin is a 16-bit pair; one that does not fit stays at 0.
    int x = 0;
    int y = 0;
    if (fitsInt16(barPos_)) {
        if (horizontal())
            x = barPos_;
        else
            y = barPos_;
    }

    const QSize track = back_.size();
    if (track.isEmpty()) {
        // Repaints only if a canvas was shown or nothing was drawn yet. drawn_ becomes a default
        // state rather than none, so later empty draws stay quiet, while its empty track makes the
        // next real draw differ and repaint whole.
        if (!canvas_.isNull() || !drawn_) {
            canvas_ = QImage();
            update();
        }
        drawn_ = DrawnState{};
        return;
    }

    const PictureSurface* source = nullptr;
    // Hover overrides the requested state: while over_, down_ picks the pressed picture, else the
    // hover one. An unknown thumbState draws no thumb.
    if (over_) {
        source = down_ ? &barDown_ : &barOver_;
    } else {
        switch (thumbState) {
        case ThumbNormal:
            source = &bar_;
            break;
        case ThumbPressed:
            source = &barDown_;
            break;
        case ThumbHover:
            source = &barOver_;
            break;
        default:
            break;
        }
    }

    // The canvas is a function of these alone: when none has changed since it was drawn, neither
    // has it, and the timers that write the same Value many times a second cost nothing.
    const DrawnState state{track,
                           horizontal(),
                           QPoint(x, y),
                           bar_.size(),
                           back_.image().cacheKey(),
                           progress_.image().cacheKey(),
                           source ? source->image().cacheKey() : 0};
    // The canvas size check also catches a canvas dropped by the empty-track branch.
    if (drawn_ && *drawn_ == state && canvas_.size() == track)
        return;
    const std::optional<DrawnState> before = drawn_;
    drawn_ = state;

    // Source composition overwrites every pixel, and the track image covers the whole canvas since
    // both have the track's size, so a reused canvas shows nothing stale.
    if (canvas_.size() != track)
        canvas_ = QImage(track, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas_);
    painter.setCompositionMode(QPainter::CompositionMode_Source);

    // Track: its picture over its back colour.
    painter.drawImage(QPoint(0, 0), back_.image());

    // Progress: from the track's start up to the thumb (horizontal), from the thumb to the end (vertical).
    const QImage& progress = progress_.image();
    if (!progress.isNull()) {
        // With the thumb at x 134 the horizontal progress fills columns 0 to 133; the vertical one
        // fills from the thumb's top down.
        if (horizontal())
            CopyRect(painter, QPoint(0, 0), progress, QRect(0, 0, x, progress.height()));
        else
            CopyRect(painter, QPoint(0, y), progress, QRect(0, y, progress.width(), progress.height()));
    }

    if (source != nullptr) {
        const QImage& thumb = source->image();
        if (!thumb.isNull())
            CopyRect(painter, QPoint(x, y), thumb, QRect(QPoint(0, 0), bar_.size()));
    }
    painter.end();

    // A thumb that only moved changes the track between its old and its new place (the progress
    // fill follows it there); anything else changes the whole canvas.
    DrawnState moved = state;
    // Putting the old thumb place into the new state makes the comparison ask whether anything but
    // the thumb's place changed.
    if (before)
        moved.thumbAt = before->thumbAt;
    if (!before || !(*before == moved)) {
        update();
        return;
    }
    const QPoint from = before->thumbAt;
    // From x 100 to 134 with a 9-wide thumb the span starts at 100 and is 43 wide, covering both
    // the old thumb (100..108) and the new one (134..142).
    const QRect span =
        horizontal()
            ? QRect(std::min(from.x(), x), 0, std::abs(from.x() - x) + bar_.size().width(), track.height())
            : QRect(0, std::min(from.y(), y), track.width(), std::abs(from.y() - y) + bar_.size().height());
    update(span);
}

void Slider::updateValueFromBar() {
    // Inverts drawSlider's mapping: offset 134 on a 191 track with range 0..100 gives 70.16,
    // rounded to 70; a vertical track mirrors that back to 30. An unfit result leaves Value
    // unchanged.
    const int length = TrackLength();
    if (length == 0)
        return;
    const auto v = roundToInt(double(barPos_) * (double(max_) - double(min_)) / length + double(min_));
    if (!v)
        return;
    if (horizontal()) {
        value_ = *v;
        return;
    }
    const std::int64_t mirrored = std::int64_t{min_} + max_ - *v;
    if (fitsInt(mirrored))
        value_ = static_cast<int>(mirrored);
}

void Slider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!canvas_.isNull())
        painter.drawImage(QPoint(0, 0), canvas_);
}

// ---- mouse ----

std::optional<int> Slider::barPosCentredOn(double p) const {
    // Centres the thumb on p, clamped inside the track: with a 200 track and a 10 thumb, p 198
    // clamps to 195 and yields 190, the track length; p 2 clamps to 5 and yields 0.
    const double t = horizontal() ? bar_.size().width() : bar_.size().height();
    const double e = horizontal() ? back_.size().width() : back_.size().height();
    auto pos = roundToInt(p);
    if (!pos)
        return std::nullopt;
    if (*pos > e - t / 2) {
        pos = roundToInt(e - t / 2);
        if (!pos)
            return std::nullopt;
    }
    if (t / 2 > *pos) {
        pos = roundToInt(t / 2);
        if (!pos)
            return std::nullopt;
    }
    return roundToInt(*pos - t / 2);
}

bool Slider::onTrack(QPointF point) const {
    return QRectF(QPointF(0, 0), QSizeF(back_.size())).contains(point);
}

void Slider::mousePressEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    // Presses off the track are ignored so the parent can take them, unless the track already
    // holds a press. Other buttons claim the track but raise no MouseDown.
    if (!trackHasPress_ && !onTrack(at)) {
        event->ignore();
        return;
    }
    trackHasPress_ = true;
    if (event->button() != Qt::LeftButton)
        return;

    const double p = horizontal() ? at.x() : at.y();
    const int t = horizontal() ? bar_.size().width() : bar_.size().height();
    pendingClickBarPos_.reset();
    // The hit test includes both edges: a thumb at 134 with length 9 takes presses from 134 to
    // 143.
    if (barPos_ <= p && p <= std::int64_t{barPos_} + t) {
        dragging_ = true;
        down_ = true;
        drawSlider(ThumbPressed, false);
    } else if (largeChange_ != 0) {
        // Below the thumb adds in both orientations.
        const std::int64_t target =
            p > barPos_ ? std::int64_t{value_} + largeChange_ : std::int64_t{value_} - largeChange_;
        // Value 70 with step 10 becomes 80 or 60; a target outside the range is refused and leaves
        // nothing pending.
        if (assignValue(target))
            pendingClickBarPos_ = barPos_;
    } else if (const auto pos = barPosCentredOn(p)) {
        // Shown and turned into Value at the release.
        barPos_ = *pos;
        pendingClickBarPos_ = barPos_;
    }
    emit MouseDown(1, forms::ShiftCode(event->modifiers()), float(at.x()), float(at.y()));
}

void Slider::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    if (!trackHasPress_ && !onTrack(at))
        return;
    // Each drag move recomputes Value from the thumb and raises Change, even when the value is the
    // same.
    if (dragging_) {
        if (const auto pos = barPosCentredOn(horizontal() ? at.x() : at.y()))
            barPos_ = *pos;
        updateValueFromBar();
        drawSlider(ThumbPressed, false);
        emit Change(value_);
    } else if (!over_) {
        // Entering hover starts the poll that later notices the pointer leaving.
        over_ = true;
        drawSlider(ThumbHover, false);
        overTimer_.setEnabled(true);
    }
    emit MouseMove(forms::ButtonsCode(event->buttons()), forms::ShiftCode(event->modifiers()), float(at.x()),
                   float(at.y()));
}

void Slider::mouseReleaseEvent(QMouseEvent* event) {
    if (!trackHasPress_)
        return;
    // The track keeps the press until every button is up.
    if (event->buttons() == Qt::NoButton)
        trackHasPress_ = false;
    const QPointF at = event->position();
    if (!dragging_) {
        // A click's thumb place survives the host's position updates made while the button was down.
        if (pendingClickBarPos_) {
            barPos_ = *pendingClickBarPos_;
            pendingClickBarPos_.reset();
        }
        updateValueFromBar();
        emit Change(value_);
    }
    // down_ must be false before the redraw, since while over_ it would select the pressed
    // picture; recalc snaps the thumb to Value.
    down_ = false;
    drawSlider(ThumbNormal, true);
    dragging_ = false;
    emit MouseUp(forms::ButtonCode(event->button()), forms::ShiftCode(event->modifiers()), float(at.x()),
                 float(at.y()));
}

void Slider::OverTimerTick() {
    // No probe, or a probe reporting the pointer away, ends hover and redraws the normal thumb.
    if (pointerProbe_ && pointerProbe_())
        return;
    overTimer_.setEnabled(false);
    over_ = false;
    drawSlider(ThumbNormal, false);
}

} // namespace kelvane::controls
