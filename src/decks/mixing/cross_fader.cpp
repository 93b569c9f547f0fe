// The cross-fader: volume law, automatic fade and the dashboard skin. See cross_fader.h.
#include "decks/mixing/cross_fader.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>

namespace kelvane::decks {

namespace {

// Sizes the cap to the bar: as tall as the bar less a small margin, and a little over half as wide
// as it is tall, like the cap of a mixing desk's fader. The mouse's grab area follows.
class FaderStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        // The style asks some of these without the widget; the option carries the bar's rectangle.
        const int height = widget ? widget->height() : (option ? option->rect.height() : 0);
        if (height > 0 && (metric == PM_SliderLength || metric == PM_SliderThickness ||
                           metric == PM_SliderControlThickness)) {
            const int tall = std::max(8, height - 4);
            return metric == PM_SliderLength ? std::max(9, tall * 3 / 5) : tall;
        }
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

std::array<DeckVolume, 2> VolumeLaw(int v) {
    if (v <= 0)
        return {DeckVolume{2, v + 100}, DeckVolume{1, 100}};
    return {DeckVolume{1, 100 - v}, DeckVolume{2, 100}};
}

CrossFader::CrossFader(DeckVolumes* decks, QWidget* parent)
    : QSlider(Qt::Horizontal, parent), decks_(decks), timeDJ_(100, true, this) {
    setRange(kMin, kMax);
    setPageStep(5);
    setSingleStep(1);
    setValue(0);
    setTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto* style = new FaderStyle;
    style->setParent(this);
    setStyle(style);
    // Every change of value, by hand (dragging, keys, page clicks) or by code, goes through the law.
    // A value that does not change raises nothing, and needs nothing: the decks already have it.
    connect(this, &QSlider::valueChanged, this, [this] { ActVol(); });
    connect(&timeDJ_, &forms::Timer::Tick, this, &CrossFader::FadeStep);
}

CrossFader::~CrossFader() = default;

void CrossFader::ActVol() {
    if (!decks_)
        return;
    for (const DeckVolume& set : VolumeLaw(value()))
        decks_->SetDeckVolume(set.deck, set.volume);
}

bool CrossFader::setFadeDirection(int direction) {
    if (direction < -1 || direction > 1)
        return false;
    fadeDirection_ = direction;
    if (direction != 0)
        timeDJ_.wake();
    return true;
}

void CrossFader::FadeStep() {
    // Only a fade moves the bar, and only setFadeDirection starts one: until then the ticks rest.
    if (fadeDirection_ == 0) {
        timeDJ_.rest();
        return;
    }
    const int end = fadeDirection_ > 0 ? kMax : kMin;
    if (value() == end) {
        fadeDirection_ = 0;
        return;
    }
    setValue(value() + fadeDirection_);
    if (value() == kMax || value() == kMin)
        fadeDirection_ = 0;
}

QSize CrossFader::sizeHint() const {
    return {241, 33};
}
QSize CrossFader::minimumSizeHint() const {
    return {60, 20};
}

void CrossFader::mousePressEvent(QMouseEvent* event) {
    // Grabbing the bar ends a fade at once, so the timer does not pull the cap from under the hand.
    if (event->button() == Qt::LeftButton) {
        fadeDirection_ = 0;
        pressedInside_ = true;
    }
    QSlider::mousePressEvent(event);
}

void CrossFader::mouseReleaseEvent(QMouseEvent* event) {
    QSlider::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !pressedInside_)
        return;
    pressedInside_ = false;
    if (rect().contains(event->position().toPoint())) {
        fadeDirection_ = 0;
        emit Click();
    }
}

void CrossFader::paintEvent(QPaintEvent*) {
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);

    // Brushed-metal plate.
    QLinearGradient plate(0, 0, 0, height());
    plate.setColorAt(0.0, QColor(0x5a, 0x5e, 0x63));
    plate.setColorAt(0.5, QColor(0x3a, 0x3d, 0x41));
    plate.setColorAt(1.0, QColor(0x24, 0x26, 0x29));
    p.fillRect(rect(), plate);
    p.setPen(QColor(0x8a, 0x8e, 0x94));
    p.drawLine(0, 0, width() - 1, 0);
    p.setPen(QColor(0x12, 0x13, 0x14));
    p.drawLine(0, height() - 1, width() - 1, height() - 1);

    // The slot the cap runs in, from the first to the last position of the cap's centre.
    const int half = handle.width() / 2;
    const int x0 = half, x1 = width() - 1 - half;
    const int cy = height() / 2;
    const QRect slot(x0, cy - 2, x1 - x0 + 1, 4);
    p.fillRect(slot, Qt::black);
    p.setPen(QColor(0x1a, 0x1b, 0x1d));
    p.drawLine(slot.topLeft() - QPoint(0, 1), slot.topRight() - QPoint(0, 1));
    p.setPen(QColor(0x70, 0x74, 0x78));
    p.drawLine(slot.bottomLeft() + QPoint(0, 1), slot.bottomRight() + QPoint(0, 1));

    // Amber scale marks every 25 units, longer at the ends and the centre.
    const QColor amber(0xff, 0xb0, 0x20);
    p.setPen(amber);
    for (int mark = kMin; mark <= kMax; mark += 25) {
        const int x = x0 + static_cast<int>((qint64(mark - kMin) * (x1 - x0)) / (kMax - kMin));
        const int len = (mark % 100 == 0) ? 5 : 3;
        p.drawLine(x, 2, x, 1 + len);
        p.drawLine(x, height() - 2 - len, x, height() - 3);
    }

    // The cap: metal with grip lines and the red-orange index line at its centre.
    const QRect cap = handle.adjusted(0, 1, -1, -2);
    QLinearGradient metal(cap.topLeft(), cap.topRight());
    metal.setColorAt(0.0, QColor(0x9a, 0x9e, 0xa4));
    metal.setColorAt(0.45, QColor(0xd8, 0xdb, 0xde));
    metal.setColorAt(1.0, QColor(0x6a, 0x6e, 0x73));
    p.fillRect(cap, metal);
    p.setPen(QColor(0x20, 0x21, 0x23));
    p.drawRect(cap);
    p.setPen(QColor(0x50, 0x53, 0x57));
    for (int dy = 3; dy < cap.height() - 2; dy += 3)
        p.drawLine(cap.left() + 2, cap.top() + dy, cap.right() - 2, cap.top() + dy);
    const int mid = cap.left() + cap.width() / 2;
    p.fillRect(QRect(mid - 1, cap.top() + 1, 2, cap.height() - 1), QColor(0xff, 0x45, 0x10));

    if (hasFocus()) {
        p.setPen(QColor(0xff, 0x45, 0x10, 0x90));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

} // namespace kelvane::decks
