// Button: the picture-skinned push button. See button.h for what it promises its host.
#include "controls/button.h"

#include "platform/forms/mouse.h"
#include "platform/forms/property_bag.h"
#include "platform/forms/system_colors.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

#include <cmath>
#include <cstdint>
#include <limits>

namespace kelvane::controls {

namespace {

constexpr int kOverInterval = 10; // ms between hover polls
constexpr int kMargin = 3;        // top and left margin of an aligned face
constexpr int kFarMargin = 4;     // bottom and right margin
constexpr double kHimetricPerPixel = 2540.0 / 96.0;
constexpr double kPlacementDivisor = 26.1; // HIMETRIC per placed pixel, see PlacedSize

bool fitsInt16(std::int64_t v) {
    return v >= std::numeric_limits<std::int16_t>::min() && v <= std::numeric_limits<std::int16_t>::max();
}

// The size a face is placed with. A picture's size is known to the forms in HIMETRIC (its pixels at
// 96 per inch, rounded); it comes back to pixels by 26.1 HIMETRIC a pixel, rounded down, so that
// small pictures keep their size and larger ones are placed a little larger (48 stays 48, 100 is
// placed as 101). The skins are laid out for that. Nothing when a side does not fit 16 bits.
std::optional<QSize> PlacedSize(QSize pixels) {
    const auto side = [](int px) -> std::optional<int> {
        const double himetric = std::nearbyint(px * kHimetricPerPixel);
        const double placed = std::floor(himetric / kPlacementDivisor);
        if (!fitsInt16(static_cast<std::int64_t>(placed)))
            return std::nullopt;
        return static_cast<int>(placed);
    };
    const auto w = side(pixels.width());
    const auto h = side(pixels.height());
    if (!w || !h)
        return std::nullopt;
    return QSize(*w, *h);
}

// Half of v rounded down, also when v is negative (a face larger than the button).
int floorHalf(int v) {
    return static_cast<int>(std::floor(v / 2.0));
}

// Where a face of size w by h sits on a button of size sw by sh.
QPoint PlacedAt(int align, int sw, int sh, int w, int h) {
    const int centreX = floorHalf(sw - w);
    const int centreY = floorHalf(sh - h);
    switch (align) {
    case Button::AlignCentre:
        return {centreX, centreY};
    case Button::AlignTop:
        return {centreX, kMargin};
    case Button::AlignBottom:
        return {centreX, sh - h - kFarMargin};
    case Button::AlignLeft:
        return {kMargin, centreY};
    case Button::AlignRight:
        return {sw - w - kFarMargin, centreY};
    default:
        return {0, 0};
    }
}

Qt::CursorShape PointerShape(int kind) {
    switch (kind) {
    case 2:
        return Qt::CrossCursor;
    case 3:
        return Qt::IBeamCursor;
    case 5:
    case 15:
        return Qt::SizeAllCursor;
    case 6:
        return Qt::SizeBDiagCursor;
    case 7:
        return Qt::SizeVerCursor;
    case 8:
        return Qt::SizeFDiagCursor;
    case 9:
        return Qt::SizeHorCursor;
    case 10:
        return Qt::UpArrowCursor;
    case 11:
        return Qt::WaitCursor;
    case 12:
        return Qt::ForbiddenCursor;
    case 13:
        return Qt::BusyCursor;
    case 14:
        return Qt::WhatsThisCursor;
    default:
        return Qt::ArrowCursor; // 1 arrow, 4 icon and any other kind
    }
}

} // namespace

QColor Button::DefaultColor() {
    return forms::SystemColor(15);
}

Button::Button(QWidget* parent) : QWidget(parent) {
    background_.setFill(DefaultColor());
    background_.setSize(size());
    maskColor_ = DefaultColor();

    overTimer_.setInterval(kOverInterval);
    connect(&overTimer_, &forms::Timer::Tick, this, &Button::OverTimerTick);
    pointerProbe_ = [this] {
        return forms::PointerIsOver(*this);
    };

    setMouseTracking(true);
    Refresh();
}

Button::~Button() = default;

void Button::setPointerProbe(PointerProbe probe) {
    pointerProbe_ = std::move(probe);
}

// ---- stored properties ----

void Button::InitProperties() {
    style_ = 0;
    useMaskColor_ = false;
    pictureAlign_ = AlignCentre;
    pictureNormal_ = Picture{};
    pictureDown_ = Picture{};
    pictureOver_ = Picture{};
    pictureDisabled_ = Picture{};
    const QWidget* host = parentWidget();
    background_.setFill(host != nullptr ? host->palette().color(host->backgroundRole())
                                        : QGuiApplication::palette().color(QPalette::Window));
    Refresh();
}

void Button::ReadProperties(const forms::PropertyBag& bag) {
    style_ = bag.ReadProperty(QStringLiteral("Style"), 0).toInt();
    useMaskColor_ = bag.ReadProperty(QStringLiteral("UseMaskColor"), false).toBool();
    pictureAlign_ = bag.ReadProperty(QStringLiteral("PictureAlign"), int(AlignCentre)).toInt();
    background_.setPicture(ReadImage(bag, QStringLiteral("PictureBack")));
    pictureNormal_ = ReadPicture(bag, QStringLiteral("PictureNormal"));
    pictureDisabled_ = ReadPicture(bag, QStringLiteral("PictureDisabled"));
    pictureDown_ = ReadPicture(bag, QStringLiteral("PictureDown"));
    pictureOver_ = ReadPicture(bag, QStringLiteral("PictureOver"));
    setMouseIcon(ReadImage(bag, QStringLiteral("MouseIcon")));
    background_.setFill(bag.ReadProperty(QStringLiteral("ButtonColor"), DefaultColor()).value<QColor>());
    selected_ = bag.ReadProperty(QStringLiteral("Selected"), false).toBool();
    maskColor_ = bag.ReadProperty(QStringLiteral("MaskColor"), DefaultColor()).value<QColor>();
    // A stored kind that does not fit 16 bits is a damaged copy: keep the default.
    const int kind = bag.ReadProperty(QStringLiteral("MousePointer"), 0).toInt();
    mousePointer_ = fitsInt16(kind) ? kind : 0;
    applyCursor();
    Refresh();
}

void Button::WriteProperties(forms::PropertyBag& bag) const {
    bag.WriteProperty(QStringLiteral("ButtonColor"), background_.fill(), DefaultColor());
    bag.WriteProperty(QStringLiteral("Selected"), selected_, false);
    bag.WriteProperty(QStringLiteral("PictureAlign"), pictureAlign_, int(AlignCentre));
    bag.WriteProperty(QStringLiteral("MaskColor"), maskColor_, DefaultColor());
    WriteImage(bag, QStringLiteral("MouseIcon"), mouseIcon_);
    bag.WriteProperty(QStringLiteral("MousePointer"), mousePointer_, 0);
    WriteImage(bag, QStringLiteral("PictureBack"), background_.picture());
    WritePicture(bag, QStringLiteral("PictureNormal"), pictureNormal_);
    WritePicture(bag, QStringLiteral("PictureDisabled"), pictureDisabled_);
    WritePicture(bag, QStringLiteral("PictureDown"), pictureDown_);
    WritePicture(bag, QStringLiteral("PictureOver"), pictureOver_);
    bag.WriteProperty(QStringLiteral("Style"), style_, 0);
    bag.WriteProperty(QStringLiteral("UseMaskColor"), useMaskColor_, false);
}

// ---- public surface ----

void Button::Reset() {
    pictureNormal_ = Picture{};
    pictureDown_ = Picture{};
    pictureOver_ = Picture{};
    pictureDisabled_ = Picture{};
    mouseIcon_ = QImage();
    applyCursor();
}

void Button::setPictureAlign(int align) {
    pictureAlign_ = align;
    emit PropertyChanged(QStringLiteral("PictureAlign"));
    Refresh();
}

void Button::setButtonColor(const QColor& colour) {
    background_.setFill(colour);
    emit PropertyChanged(QStringLiteral("ButtonColor"));
    Refresh();
}

void Button::setSelected(bool selected) {
    selected_ = selected;
    emit PropertyChanged(QStringLiteral("Selected"));
    Refresh();
}

void Button::setMaskColor(const QColor& colour) {
    maskColor_ = colour;
    emit PropertyChanged(QStringLiteral("MaskColor"));
    Refresh();
}

bool Button::setMousePointer(int kind) {
    if (!fitsInt16(kind))
        return false;
    mousePointer_ = kind;
    applyCursor();
    emit PropertyChanged(QStringLiteral("MousePointer"));
    return true;
}

void Button::setMouseIcon(const QImage& picture) {
    mouseIcon_ = picture;
    applyCursor();
    emit PropertyChanged(QStringLiteral("MouseIcon"));
}

void Button::setPictureBack(const QImage& picture) {
    background_.setPicture(picture);
    emit PropertyChanged(QStringLiteral("PictureBack"));
    Refresh();
}

void Button::setPictureNormal(const std::optional<Picture>& picture) {
    pictureNormal_ = picture;
    emit PropertyChanged(QStringLiteral("PictureNormal"));
    Refresh();
}

void Button::setPictureDisabled(const std::optional<Picture>& picture) {
    pictureDisabled_ = picture;
    emit PropertyChanged(QStringLiteral("PictureDisabled"));
    Refresh();
}

void Button::setPictureDown(const std::optional<Picture>& picture) {
    pictureDown_ = picture;
    emit PropertyChanged(QStringLiteral("PictureDown"));
    Refresh();
}

void Button::setPictureOver(const std::optional<Picture>& picture) {
    pictureOver_ = picture;
    emit PropertyChanged(QStringLiteral("PictureOver"));
    Refresh();
}

void Button::setStyle(int style) {
    style_ = style;
    emit PropertyChanged(QStringLiteral("Style"));
    Refresh();
}

void Button::setUseMaskColor(bool on) {
    useMaskColor_ = on;
    emit PropertyChanged(QStringLiteral("UseMaskColor"));
    Refresh();
}

void Button::applyCursor() {
    if (mousePointer_ == kCustomPointer)
        ShowCursorPicture(*this, mouseIcon_);
    else if (mousePointer_ == 0)
        unsetCursor();
    else
        setCursor(PointerShape(mousePointer_));
}

// ---- drawing ----

void Button::Refresh() {
    background_.setSize(size());
    const QImage& background = background_.image();
    if (background.isNull()) {
        face_ = QImage();
        update();
        return;
    }
    face_ = background.copy();
    if (style_ == 1) {
        QPainter painter(&face_);
        drawPicture(painter);
    }
    update();
}

void Button::drawPicture(QPainter& painter) const {
    const std::optional<Picture>* chosen = &pictureNormal_;
    if (pressed_)
        chosen = &pictureDown_;
    else if (over_ && !selected_)
        chosen = &pictureOver_;
    else if (selected_)
        chosen = &pictureDisabled_;
    // A face with no picture shows the normal one; an empty picture shows nothing.
    const std::optional<Picture>& taken = chosen->has_value() ? *chosen : pictureNormal_;
    if (!taken || taken->isEmpty())
        return;

    const std::optional<QSize> placed = PlacedSize(taken->image.size());
    if (!placed)
        return;
    const QPoint at = PlacedAt(pictureAlign_, width(), height(), placed->width(), placed->height());
    if (useMaskColor_ && taken->type == Picture::Type::Bitmap)
        CopyRectSkipping(painter, at, taken->image, QRect(QPoint(0, 0), *placed), maskColor_.rgb());
    else if (useMaskColor_ && taken->type == Picture::Type::Icon)
        painter.drawImage(QRect(at, *placed), taken->image); // stretched to the placed size
    else
        painter.drawImage(at, taken->image); // in its own size
}

void Button::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!face_.isNull())
        painter.drawImage(QPoint(0, 0), face_);
}

void Button::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Refresh();
}

// ---- mouse ----

bool Button::inside(QPointF point) const {
    return point.x() >= 0 && point.x() < width() && point.y() >= 0 && point.y() < height();
}

void Button::press(int button, int shift, float x, float y) {
    lastButton_ = button;
    lastShift_ = shift;
    lastX_ = x;
    lastY_ = y;
    if (button != 2) {
        pressed_ = true;
        Refresh();
    }
    emit MouseDown(button, shift, x, y);
}

void Button::mousePressEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    press(forms::ButtonCode(event->button()), forms::ShiftCode(event->modifiers()), float(at.x()),
          float(at.y()));
}

void Button::mouseDoubleClickEvent(QMouseEvent*) {
    // Widgets get the second press of a double click as this event: it presses the button again, as
    // the first press did, so a double click gives two MouseDown and two Click. The mouse stays
    // grabbed by the button until the release, as for any press.
    press(lastButton_, lastShift_, lastX_, lastY_);
}

void Button::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    const int shift = forms::ShiftCode(event->modifiers());
    if (inside(at) && !over_) {
        overTimer_.setEnabled(true);
        over_ = true;
        emit MouseIn(shift);
        Refresh();
    }
    emit MouseMove(forms::ButtonsCode(event->buttons()), shift, float(at.x()), float(at.y()));
}

void Button::mouseReleaseEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    const int button = forms::ButtonCode(event->button());
    pressed_ = false;
    if (button != 2) {
        Refresh();
        if (inside(at))
            emit Click();
    }
    emit MouseUp(button, forms::ShiftCode(event->modifiers()), float(at.x()), float(at.y()));
}

void Button::OverTimerTick() {
    if (pointerProbe_ && pointerProbe_())
        return;
    overTimer_.setEnabled(false);
    over_ = false;
    emit MouseOut(lastShift_);
    Refresh();
    if (pressed_) {
        // Shown released while the pointer is away; the move back inside shows it pressed again.
        pressed_ = false;
        Refresh();
        pressed_ = true;
    }
}

} // namespace kelvane::controls
