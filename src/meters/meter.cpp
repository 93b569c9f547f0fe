// The needle meter. Face pictures are SVG files made for these faces (their scales run through the
// tip tables below); each face renders its own copy, since the style-2 corner fill paints on it.
#include "meters/meter.h"

#include "meters/vu_common.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <memory>

// Q_INIT_RESOURCE cannot be used inside a namespace, so the registration that makes the
// ":/meters/..." paths resolve lives here at global scope. It is called before each face is
// rendered.
static void InitMeterResources() {
    Q_INIT_RESOURCE(meters);
}

namespace kelvane::meters {
namespace {

// Needle tips for style 0 as (x, y) pairs in face pixels. The table has 36 values, or 18 pairs, so
// the last pair starts at index 34, which is the style's cap. Each table holds cap + 2 values.
constexpr int kTip0[] = {19, 29, 22, 25, 25, 23, 30, 20, 35, 18, 38, 16, 44, 13, 49, 13, 53, 13,
                         58, 13, 67, 14, 72, 15, 75, 17, 78, 19, 82, 22, 86, 25, 89, 27, 90, 28};
constexpr int kTip1[] = {20, 33, 25, 30, 30, 28, 36, 25, 45, 25, 54, 23, 58, 23,
                         62, 22, 69, 22, 76, 23, 83, 26, 88, 28, 93, 30, 98, 32};
constexpr int kTip2[] = {12, 41, 16, 39, 21, 35, 26, 32, 30, 30, 34, 29, 39, 27, 41, 27, 46,
                         26, 50, 27, 55, 29, 60, 30, 64, 30, 69, 32, 74, 35, 75, 37, 79, 41};
constexpr int kTip3[] = {19, 55, 22, 51, 26,  48, 30,  44, 36,  41, 41,  38, 46,  38,
                         52, 35, 57, 33, 63,  34, 67,  34, 73,  34, 79,  34, 83,  34,
                         90, 35, 98, 39, 101, 39, 103, 41, 107, 43, 109, 46, 112, 50};

// The fixed geometry of one style: picture size, the needle's pivot on each side, and its rest tip
// (the table's first pair). It also holds the default needle colour as 0x00BBGGRR, and factor and
// cap, which turn a level from 0 to 1 into an even table index no larger than cap.
struct FaceSpec {
    QSize size;
    QPoint pivotLeft, pivotRight, firstTip;
    std::uint32_t needle;
    int factor, cap;
};
// Indexed by style 0 to 3, in the same order as the tip tables. Style 2 is the only one whose
// right pivot differs from its left, one pixel lower.
constexpr FaceSpec kFaces[4] = {
    {{105, 68}, {52, 63}, {52, 63}, {20, 30}, 0x00C0C0C0, 35, 34},
    {{256, 130}, {112, 104}, {112, 104}, {40, 56}, 0x00000080, 27, 26},
    {{92, 92}, {46, 73}, {46, 74}, {12, 40}, 0x00C0C0C0, 33, 32},
    {{137, 91}, {67, 96}, {67, 96}, {19, 55}, 0x00000000, 41, 40},
};

// style must be 0 to 3, since it indexes kFaces unchecked. The image is filled black first because
// Format_RGB32 has no alpha, so whatever the SVG leaves uncovered shows black. This may run on
// FacePainting's own thread.
QImage FacePicture(int style) {
    InitMeterResources();
    QImage image(kFaces[style].size, QImage::Format_RGB32);
    image.fill(Qt::black);
    QSvgRenderer svg(QStringLiteral(":/meters/face%1.svg").arg(style));
    QPainter p(&image);
    svg.render(&p, QRectF(QPointF(0, 0), QSizeF(kFaces[style].size)));
    return image;
}

// At 15 twips to a pixel, 3300 twips gives 220 pixels and 1020 gives 68.
int ToPixels(int twips) {
    return RoundHalfEven(twips / 15.0);
}

// Stored properties hold colours as the forms' signed 32-bit values.
QVariant ColourVariant(std::uint32_t c) {
    // The bits are kept and only read as signed: 0x8000000F is stored as -2147483633, and ColourOf
    // turns it back.
    return QVariant(std::int32_t(c));
}
// A variant that does not convert to int reads as 0, which is black.
std::uint32_t ColourOf(const QVariant& v) {
    return std::uint32_t(v.toInt());
}

} // namespace

// --- a face ------------------------------------------------------------------------------------

FacePainting::FacePainting(std::function<QImage()> draw) : draw_(std::move(draw)) {}

// Only a call that finds no future yet starts a thread. Later calls, or calls after picture() has
// created a deferred future, do nothing.
void FacePainting::start() {
    if (!drawing_.valid())
        drawing_ = std::async(std::launch::async, draw_).share();
}

// When start() never ran, the deferred future runs draw_ inside get() on this thread; otherwise
// get() waits for the thread. Both faces of a style reach the same shared future, so each style's
// SVG is rendered at most once.
QImage FacePainting::picture() {
    if (!drawing_.valid())
        drawing_ = std::async(std::launch::deferred, draw_).share();
    return drawing_.get();
}

MeterFace::MeterFace(QSize size, std::shared_ptr<FacePainting> painting, QWidget* parent)
    : QWidget(parent), size_(size), painting_(std::move(painting)) {
    // The widget is exactly the picture's size and never grows or shrinks.
    setFixedSize(size_);
    // paintEvent covers every pixel with the opaque picture, so Qt need not clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Fetches the picture on first use, even from a const caller, which is why picture_ is mutable.
// From then on the face works on its own QImage, and FloodFillSurface writes into it.
QImage& MeterFace::drawn() const {
    if (picture_.isNull())
        picture_ = painting_->picture();
    return picture_;
}

// When the face is shown before anything has needed the picture, it starts the shared drawing on
// its thread, so the paint that follows may find it done.
void MeterFace::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (picture_.isNull())
        painting_->start();
}

const QImage& MeterFace::picture() const {
    return drawn();
}

// A point outside the picture gives 0xFFFFFFFF. FloodFillSurface checks the same bounds before
// filling, so such a seed fills nothing.
std::uint32_t MeterFace::Point(int x, int y) const {
    const QImage& picture = drawn();
    if (!picture.rect().contains(x, y))
        return 0xFFFFFFFF;
    return ValueFromColor(QColor(picture.pixel(x, y)));
}

// A scanline fill of the 4-connected area whose pixels equal colour exactly. It returns at once
// when colour already equals FillColor, because filled pixels would still match and the loop would
// never end.
void MeterFace::FloodFillSurface(int x, int y, std::uint32_t colour) {
    QImage& picture = drawn();
    const QRgb from = ColorFromValue(colour).rgb();
    const QRgb to = ColorFromValue(FillColor).rgb();
    if (!picture.rect().contains(x, y) || picture.pixel(x, y) != from || from == to)
        return;
    // An explicit stack rather than recursion, so a large area cannot exhaust the call stack.
    std::vector<QPoint> stack{{x, y}};
    while (!stack.empty()) {
        const QPoint p = stack.back();
        stack.pop_back();
        // Points are pushed unchecked, and many of them twice. One already filled by another run,
        // or outside the picture, is dropped here.
        if (!picture.rect().contains(p) || picture.pixel(p) != from)
            continue;
        int left = p.x(), right = p.x();
        while (left > 0 && picture.pixel(left - 1, p.y()) == from)
            --left;
        while (right < picture.width() - 1 && picture.pixel(right + 1, p.y()) == from)
            ++right;
        // Each pixel of the run is filled and its neighbours above and below are queued. Those not
        // of the old colour fall out at the check above.
        for (int i = left; i <= right; ++i) {
            picture.setPixel(i, p.y(), to);
            if (p.y() > 0)
                stack.emplace_back(i, p.y() - 1);
            if (p.y() < picture.height() - 1)
                stack.emplace_back(i, p.y() + 1);
        }
    }
}

void MeterFace::SetTip(int x, int y) {
    if (x == X2 && y == Y2)
        return;
    // Only where the needle was and where it goes: the face around it stays as it is on the screen.
    const QRect before = needleArea();
    // needleArea() was taken before X2 and Y2 change, so the old needle's box is repainted and its
    // pixels get the picture back.
    X2 = x;
    Y2 = y;
    update(before.united(needleArea()));
}

QRect MeterFace::needleArea() const {
    // The line's box, grown by half the pen, its round cap and a pixel of antialiasing.
    const int margin = std::max(BorderWidth, 1) / 2 + 2;
    return QRect(QPoint(std::min(X1, X2), std::min(Y1, Y2)), QPoint(std::max(X1, X2), std::max(Y1, Y2)))
        .adjusted(-margin, -margin, margin, margin);
}

void MeterFace::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The picture is drawn first and the needle over it. Being opaque, the picture also erases the
    // old needle within the updated area.
    p.drawImage(0, 0, drawn());
    p.setRenderHint(QPainter::Antialiasing);
    // A width of 0 or less is drawn 1 pixel wide.
    QPen pen(ColorFromValue(BorderColor), std::max(BorderWidth, 1));
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    // The half-pixel offset puts the line on pixel centres, so a 1-pixel needle covers one column
    // rather than spreading over two.
    p.drawLine(QPointF(X1 + 0.5, Y1 + 0.5), QPointF(X2 + 0.5, Y2 + 0.5));
}

// --- the meter ---------------------------------------------------------------------------------

Meter::Meter(wavein::WaveInDriver& driver, QWidget* parent, capture::WaveInRecorder::Services services)
    : QWidget(parent), oRec_(new capture::WaveInRecorder(driver, std::move(services), this)),
      samples_(1024, 0) {
    // The palette's Window colour, set by SetBackColor, fills whatever the two shown faces leave
    // uncovered.
    setAutoFillBackground(true);
    for (int style = 0; style < 4; ++style) {
        const auto painting = std::make_shared<FacePainting>([style] { return FacePicture(style); });
        for (int side = 0; side < 2; ++side) {
            auto* face = new MeterFace(kFaces[style].size, painting, this);
            const QPoint pivot = side ? kFaces[style].pivotRight : kFaces[style].pivotLeft;
            face->X1 = pivot.x();
            face->Y1 = pivot.y();
            face->X2 = kFaces[style].firstTip.x();
            face->Y2 = kFaces[style].firstTip.y();
            face->BorderColor = kFaces[style].needle;
            // Names such as "pMeter3L": the style counted from 1, then L or R.
            face->setObjectName(QStringLiteral("pMeter%1%2").arg(style + 1).arg(side ? 'R' : 'L'));
            face->hide();
            // Stored at style * 2 + side, the index Face() computes. All eight faces start hidden,
            // and Layout() shows the current style's two.
            faces_[std::size_t(style * 2 + side)] = face;
        }
    }
    SetBackColor(backColor_);
    connect(oRec_, &capture::WaveInRecorder::GotData, this,
            [this](std::span<const std::int16_t> b, std::int32_t n) { oRec_GotData(b, n); });
}

Meter::~Meter() {
    oRec_->StopRecord();
    // Deleting it here also removes it from the meter's children, so QObject does not delete it a
    // second time.
    delete oRec_;
}

// Any other style gives an empty span, so callers check styleInRange() before indexing.
std::span<const int> Meter::TipTable(int style) {
    switch (style) {
    case 0:
        return kTip0;
    case 1:
        return kTip1;
    case 2:
        return kTip2;
    case 3:
        return kTip3;
    default:
        return {};
    }
}

// The default meter-3 background is whatever backColor_ holds at this point.
void Meter::InitProperties() {
    style_ = 0;
    meter3BackColor_ = backColor_;
    orientation_ = 0;
    separation_ = 0;
    Layout(); // as the host's first resize does
}

void Meter::ReadProperties(const forms::PropertyBag& bag) {
    // Style is read first, because the needle properties below go to that style's faces.
    style_ = bag.ReadProperty(QStringLiteral("Style"), 0).toInt();
    meter3BackColor_ =
        ColourOf(bag.ReadProperty(QStringLiteral("Meter3BackColor"), ColourVariant(kButtonFace)));
    orientation_ = bag.ReadProperty(QStringLiteral("Orientation"), 0).toInt();
    separation_ = bag.ReadProperty(QStringLiteral("Separation"), 0).toInt();
    SetBackColor(ColourOf(bag.ReadProperty(QStringLiteral("BackColor"), ColourVariant(kButtonFace))));
    // Needle colour and width live only on faces, and Face() past style 3 would index beyond
    // faces_.
    if (styleInRange()) {
        for (int side = 0; side < 2; ++side) {
            MeterFace* face = Face(style_, side == 1);
            // The same stored colour and width go to both sides. Missing values give black and
            // width 1.
            face->BorderColor = ColourOf(bag.ReadProperty(QStringLiteral("NeedleColor"), ColourVariant(0)));
            face->BorderWidth = bag.ReadProperty(QStringLiteral("NeedleWidth"), 1).toInt();
            face->update();
        }
    }
    if (style_ == 2)
        FillMeter3Corners();
    Layout(); // as the host's resize after reading does
}

void Meter::WriteProperties(forms::PropertyBag& bag) const {
    // The names and defaults are the same as in ReadProperties.
    bag.WriteProperty(QStringLiteral("Style"), style_, 0);
    bag.WriteProperty(QStringLiteral("Meter3BackColor"), ColourVariant(meter3BackColor_),
                      ColourVariant(kButtonFace));
    bag.WriteProperty(QStringLiteral("Orientation"), orientation_, 0);
    bag.WriteProperty(QStringLiteral("Separation"), separation_, 0);
    bag.WriteProperty(QStringLiteral("BackColor"), ColourVariant(backColor_), ColourVariant(kButtonFace));
    if (styleInRange()) {
        bag.WriteProperty(QStringLiteral("NeedleColor"), ColourVariant(NeedleColor()), ColourVariant(0));
        bag.WriteProperty(QStringLiteral("NeedleWidth"), int(NeedleWidth()), 1);
    }
}

std::uint32_t Meter::NeedleColor() const {
    // The left face stands for both sides, since the setters keep the two alike.
    return styleInRange() ? Face(style_, false)->BorderColor : 0;
}

// Only the current style's faces change. After SetStyle, NeedleColor() reports the new style's own
// colour, which starts as its default from kFaces.
void Meter::SetNeedleColor(std::uint32_t colour) {
    if (!styleInRange())
        return;
    for (bool right : {false, true}) {
        Face(style_, right)->BorderColor = colour;
        Face(style_, right)->update();
    }
}

std::int16_t Meter::NeedleWidth() const {
    return styleInRange() ? std::int16_t(Face(style_, false)->BorderWidth) : std::int16_t(0);
}

void Meter::SetNeedleWidth(std::int16_t width) {
    if (!styleInRange())
        return;
    for (bool right : {false, true}) {
        // Stored as given; paintEvent draws anything below 1 as 1.
        Face(style_, right)->BorderWidth = width;
        Face(style_, right)->update();
    }
}

void Meter::SetBackColor(std::uint32_t colour) {
    backColor_ = colour;
    QPalette p = palette();
    p.setColor(QPalette::Window, ColorFromValue(colour));
    setPalette(p);
}

void Meter::SetSeparation(std::int32_t twips) {
    separation_ = twips;
    Layout();
}

void Meter::SetOrientation(std::int32_t orientation) {
    orientation_ = orientation;
    Layout();
}

void Meter::SetMeter3BackColor(std::uint32_t colour) {
    // Ignored, and not stored either, unless style 2 is current. Set it after switching to style
    // 2.
    if (style_ != 2)
        return;
    meter3BackColor_ = colour;
    // Each corner is seeded with its current colour, so a second call recolours the corners the
    // first call filled.
    FillMeter3Corners();
}

void Meter::SetStyle(std::int32_t style) {
    // Not range-checked: an out-of-range style shows no faces, and Layout() sizes the control to 0
    // by 0. Only this setter emits PropertyChanged.
    style_ = style;
    Layout();
    emit PropertyChanged(QStringLiteral("Style"));
}

void Meter::StartVU() {
    // Two channels, which oRec_GotData reads as interleaved: left at even samples, right at odd
    // ones.
    if (!oRec_->IsRecording())
        oRec_->StartRecord(44100, 2);
}

void Meter::StopVU() {
    // SetNeedles acts only on every second call, so of these two calls exactly one moves both
    // needles, whatever needleStep_ held. Level 0 gives index 0, the rest pair.
    SetNeedles(0, 0);
    oRec_->StopRecord();
    SetNeedles(0, 0);
}

void Meter::oRec_GotData(std::span<const std::int16_t> intBuffer, std::int32_t lngLen) {
    samples_.assign(intBuffer.begin(), intBuffer.end());
    // Only what this fill recorded: later elements still hold an older fill.
    const auto recorded = RecordedPart(samples_, lngLen);
    // GetPeak returns at least 1 and at most 32768, so levels run from 1/32768 to 1.0.
    const float left = float(GetPeak(recorded, 0, 2)) / 32768.0f;
    const float right = float(GetPeak(recorded, 1, 2)) / 32768.0f;
    SetNeedles(left, right);
}

void Meter::SetNeedles(float left, float right) {
    // needleStep_ counts calls rather than buffers, so StopVU's calls share the count with
    // incoming data.
    if (++needleStep_ < 2)
        return;
    needleStep_ = 0;
    if (!styleInRange())
        return;
    const FaceSpec& spec = kFaces[style_];
    const auto table = TipTable(style_);
    // For style 0 (factor 35, cap 34), level 0.5 gives 17.5, which rounds half-even to 18, tip
    // (58, 13). Level 0.2 gives 7, which is odd and becomes 8, tip (35, 18). Level 1.0 gives 35,
    // raised to 36 and clamped to 34, tip (90, 28).
    auto index = [&](float level) {
        int i = RoundHalfEven(double(spec.factor) * double(level));
        // Raising odd indices keeps i on a pair's x, so i + 1 is its y.
        if (i % 2 != 0)
            ++i;
        return std::clamp(i, 0, spec.cap);
    };
    const int l = index(left), r = index(right);
    Face(style_, false)->SetTip(table[std::size_t(l)], table[std::size_t(l + 1)]);
    Face(style_, true)->SetTip(table[std::size_t(r)], table[std::size_t(r + 1)]);
}

void Meter::SetSizeTwips(int width, int height) {
    widthTwips_ = width;
    heightTwips_ = height;
    // resize can bring a resizeEvent and so a Layout(); inLayout_ keeps that nested Layout from
    // resizing again.
    resize(ToPixels(width), ToPixels(height));
}

void Meter::resizeEvent(QResizeEvent*) {
    // The size follows from style, orientation and separation, so a resize from outside ends with
    // Layout() setting that size again.
    Layout();
}

void Meter::Layout() {
    for (MeterFace* face : faces_)
        face->hide();
    int wanted_w = 0, wanted_h = 0;
    if (styleInRange()) {
        MeterFace* left = Face(style_, false);
        MeterFace* right = Face(style_, true);
        const int w = left->widthTwips(), h = left->heightTwips();
        left->leftTwips = 0;
        left->topTwips = 0;
        // Orientation 0 places the faces side by side, and any other value stacks them. With style
        // 0 (1575 by 1020 twips) and a separation of 150, side by side puts the right face at 1725
        // twips (115 pixels) and makes the control 3300 by 1020 twips, or 220 by 68 pixels.
        // Stacked, it is 1575 by 2190 twips, or 105 by 146 pixels.
        if (orientation_ == 0) {
            right->leftTwips = w + separation_;
            right->topTwips = 0;
            wanted_w = 2 * w + separation_;
            wanted_h = h;
        } else {
            right->leftTwips = 0;
            right->topTwips = h + separation_;
            wanted_w = w;
            wanted_h = 2 * h + separation_;
        }
        for (MeterFace* face : {left, right}) {
            face->move(ToPixels(face->leftTwips), ToPixels(face->topTwips));
            face->show();
        }
    }
    // A Layout() reached through SetSizeTwips while inLayout_ is set places the faces but does not
    // resize again.
    if (!inLayout_) {
        inLayout_ = true;
        SetSizeTwips(wanted_w, wanted_h);
        inLayout_ = false;
    }
    // Repaint only; pending events run when the caller returns to the event loop.
    update();
}

void Meter::FillMeter3Corners() {
    // Points in style 2's 92 by 92 picture. Each is filled from the colour it has now, so the
    // whole area joined to it takes meter3BackColor_, and a point already of that colour is left
    // alone.
    static constexpr QPoint seeds[] = {{0, 0}, {91, 0}, {8, 85}, {87, 89}};
    for (bool right : {false, true}) {
        // Always style 2's faces, whatever the current style. Their Point() calls fetch the
        // picture, waiting for its drawing if needed.
        MeterFace* face = Face(2, right);
        face->FillColor = meter3BackColor_;
        for (const QPoint& seed : seeds)
            face->FloodFillSurface(seed.x(), seed.y(), face->Point(seed.x(), seed.y()));
        face->update();
    }
}

} // namespace kelvane::meters
