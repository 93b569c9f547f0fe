// Geometry of the strips: bars of 3 x 4, 6 x 8 and 12 x 16 pixels (vertical: 4 x 3, 8 x 6 and
// 15 x 11) on a pitch of 5, 10 and 20 pixels; lamps of 4, 8 and 16 pixels in cells of 6, 12 and 24.
#include "meters/level_meters.h"

#include "meters/gradient.h"
#include "meters/vu_common.h"

#include <QPainter>

#include <algorithm>

namespace kelvane::meters {
namespace {

// Stores a colour as a signed 32-bit int and ColourOf casts it back, so the bit pattern survives
// the round trip: 0xFFFFFFFF goes in as -1 and comes back as 0xFFFFFFFF.
QVariant ColourVariant(std::uint32_t c) {
    return QVariant(std::int32_t(c));
}
std::uint32_t ColourOf(const QVariant& v) {
    return std::uint32_t(v.toInt());
}

// Both corners included.
void FillBox(QImage& image, int x1, int y1, int x2, int y2, QRgb colour) {
    // Both loops are clamped to the image, so a box partly outside is cut to fit. A box with x1 >
    // x2 or y1 > y2 draws nothing.
    for (int y = std::max(y1, 0); y <= std::min(y2, image.height() - 1); ++y)
        for (int x = std::max(x1, 0); x <= std::min(x2, image.width() - 1); ++x)
            image.setPixel(x, y, colour);
}

// Copies the block of `from` at (sx, sy), sized like `to`, over all of `to`. Source mode replaces
// the pixels instead of blending them.
void CopyBlock(QImage& to, const QImage& from, int sx, int sy) {
    QPainter p(&to);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPoint(0, 0), from, QRect(sx, sy, to.width(), to.height()));
}

// Example for kBarsH[0]: frame f starts at row 5f, and its bars cover rows 5f+1 to 5f+4. Bar j
// covers columns 1+4(j-1) to 3+4(j-1), so bar 22 covers columns 85 to 87. Frame 22 starts at row
// 110, and the strip's 116 rows hold it.
struct BarGeometry {
    QSize strip, surface;
    int pitch;
    int a0, a1; // the bar's extent across frames (x for H, y for V), as offsets within the frame
    int b0, b1; // the bar's extent along the meter for the first bar
    int step;   // between bars
};
constexpr BarGeometry kBarsH[3] = {
    {{89, 116}, {89, 6}, 5, 1, 4, 1, 3, 4},
    {{176, 230}, {176, 10}, 10, 1, 8, 1, 6, 8},
    {{352, 460}, {352, 20}, 20, 2, 17, 2, 13, 16},
};
constexpr BarGeometry kBarsV[3] = {
    {{116, 89}, {6, 89}, 5, 1, 4, 1, 3, 4},
    {{230, 176}, {10, 176}, 10, 1, 8, 1, 6, 8},
    {{460, 352}, {20, 352}, 20, 2, 16, 2, 12, 16},
};
constexpr int kLampCell[3] = {6, 12, 24};

// k runs 1 to 15 from the meter's start: 1 to 6 green, 7 to 11 yellow, 12 to 15 red. An unlit lamp
// takes a darker shade of its colour.
QRgb LampColour(int k, bool lit) {
    if (k <= 6)
        return lit ? qRgb(0, 255, 0) : qRgb(0, 128, 0);
    if (k <= 11)
        return lit ? qRgb(255, 255, 0) : qRgb(128, 128, 64);
    return lit ? qRgb(255, 0, 0) : qRgb(128, 0, 0);
}

} // namespace

// --- shared ------------------------------------------------------------------------------------

LevelMeter::LevelMeter(wavein::WaveInDriver& driver, QWidget* parent,
                       capture::WaveInRecorder::Services services)
    : QWidget(parent), oRec_(new capture::WaveInRecorder(driver, std::move(services), this)),
      samples_(1024, 0) {
    // paintEvent covers the whole widget with surface_, because Layout gives the widget the
    // surface's size.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(oRec_, &capture::WaveInRecorder::GotData, this,
            [this](std::span<const std::int16_t> b, std::int32_t n) { oRec_GotData(b, n); });
}

// Recording stops before the recorder goes. Deleting a child QObject takes it out of the widget's
// children, so the QWidget destructor does not delete it a second time.
LevelMeter::~LevelMeter() {
    oRec_->StopRecord();
    delete oRec_;
}

// A second call while recording does nothing. The stream is 44100 Hz stereo, which is why GotData
// reads peaks at offsets 0 and 1 with a stride of 2.
void LevelMeter::StartVU() {
    if (!oRec_->IsRecording())
        oRec_->StartRecord(44100, 2);
}

void LevelMeter::StopVU() {
    // DrawLevel is virtual, so each meter type draws its own empty state before capture stops.
    DrawLevel(0.0f);
    oRec_->StopRecord();
}

void LevelMeter::SetVUSize(std::int32_t size) {
    vuSize_ = size;
    Layout();
}

// SizeFor is virtual, so this runs from the derived constructors, not from LevelMeter's. An
// out-of-range VUSize gives a 0 x 0 size and a null surface, which the DrawLevel overrides skip.
void LevelMeter::Layout() {
    const QSize size = SizeFor(vuSize_);
    // Guards against re-entering while the widget resizes. ShowIdle runs either way.
    if (!inLayout_) {
        inLayout_ = true;
        // The surface is reallocated, and blacked out, only when the size changes.
        if (surface_.size() != size) {
            surface_ = QImage(size, QImage::Format_RGB32);
            surface_.fill(Qt::black);
        }
        setFixedSize(size);
        inLayout_ = false;
    }
    ShowIdle();
}

// channel_ 0 shows the left channel's peak; any other value shows the right. A peak of 16384 gives
// level 0.5.
void LevelMeter::oRec_GotData(std::span<const std::int16_t> intBuffer, std::int32_t lngLen) {
    samples_.assign(intBuffer.begin(), intBuffer.end());
    const auto recorded = RecordedPart(samples_, lngLen);
    const std::int32_t left = GetPeak(recorded, 0, 2);
    const std::int32_t right = GetPeak(recorded, 1, 2);
    DrawLevel(float(channel_ == 0 ? left : right) / 32768.0f);
}

void LevelMeter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, surface_);
}

// --- bars --------------------------------------------------------------------------------------

BarMeter::BarMeter(bool vertical, wavein::WaveInDriver& driver, QWidget* parent,
                   capture::WaveInRecorder::Services services)
    : LevelMeter(driver, parent, std::move(services)), vertical_(vertical) {
    // All three strips start with the default colours. SetVUSize rebuilds the chosen size's strip,
    // so a size switched to later picks up changed colours.
    for (int size = 0; size < 3; ++size)
        BuildStrip(size);
    Layout();
}

QSize BarMeter::SizeFor(std::int32_t size) const {
    if (size < 0 || size > 2)
        return {0, 0};
    return (vertical_ ? kBarsV : kBarsH)[size].surface;
}

int BarMeter::FrameOf(float level) {
    // Half-even rounding: level 0.5 gives frame 11. Level 1/44 gives 22 x 1/44 = 0.5, which rounds
    // to frame 0. Levels at or above 1 give frame 22, and negative levels give frame 0.
    return std::clamp(RoundHalfEven(22.0 * double(level)), 0, 22);
}

void BarMeter::BuildStrip(int size) {
    const BarGeometry& g = (vertical_ ? kBarsV : kBarsH)[size];
    QImage& strip = strips_[std::size_t(size)];
    strip = QImage(g.strip, QImage::Format_RGB32);
    strip.fill(ColorFromValue(backColor_));
    const QRgb fore = ColorFromValue(foreColor_).rgb();
    // Frame 0 stays all background. Frame f sits at offset pitch x f, which is where DrawLevel
    // copies from.
    for (int f = 1; f <= 22; ++f) {
        if (!vertical_) {
            for (int j = 1; j <= f; ++j)
                FillBox(strip, g.b0 + g.step * (j - 1), g.pitch * f + g.a0, g.b1 + g.step * (j - 1),
                        g.pitch * f + g.a1, fore);
        } else {
            // Row 22 lies lowest, at the largest y, so frame f lights rows 23-f to 22: the bottom
            // f bars.
            for (int r = 23 - f; r <= 22; ++r)
                FillBox(strip, g.pitch * f + g.a0, g.b0 + g.step * (r - 1), g.pitch * f + g.a1,
                        g.b1 + g.step * (r - 1), fore);
        }
    }
}

// Only the current size's strip is rebuilt. In a designer the half-scale preview is redrawn at
// once, so a colour change shows.
void BarMeter::BuildStrips() {
    if (vuSize_ < 0 || vuSize_ > 2)
        return;
    BuildStrip(vuSize_);
    if (!UserMode())
        DrawLevel(0.5f);
}

void BarMeter::SetVUSize(std::int32_t size) {
    LevelMeter::SetVUSize(size);
    BuildStrips();
}

void BarMeter::SetBackColor(std::uint32_t colour) {
    backColor_ = colour;
    emit PropertyChanged(QStringLiteral("BackColor"));
    BuildStrips();
}

void BarMeter::SetForeColor(std::uint32_t colour) {
    foreColor_ = colour;
    emit PropertyChanged(QStringLiteral("ForeColor"));
    BuildStrips();
}

void BarMeter::DrawLevel(float level) {
    if (vuSize_ >= 0 && vuSize_ <= 2) {
        const BarGeometry& g = (vertical_ ? kBarsV : kBarsH)[vuSize_];
        const int f = FrameOf(level);
        // Vertical strips lay their frames side by side, so the copy offset is along x; horizontal
        // strips stack them, so it is along y.
        CopyBlock(surface_, strips_[std::size_t(vuSize_)], vertical_ ? g.pitch * f : 0,
                  vertical_ ? 0 : g.pitch * f);
    }
    update();
}

// 0x0000FF00 is green in 0x00BBGGRR. These values match the defaults ReadProperties and
// WriteProperties use.
void BarMeter::InitProperties() {
    vuSize_ = 0;
    channel_ = 0;
    foreColor_ = 0x0000FF00;
    backColor_ = 0;
    Layout();
}

void BarMeter::ReadProperties(const forms::PropertyBag& bag) {
    channel_ = bag.ReadProperty(QStringLiteral("Channel"), 0).toInt();
    vuSize_ = bag.ReadProperty(QStringLiteral("VUSize"), 0).toInt();
    backColor_ = ColourOf(bag.ReadProperty(QStringLiteral("BackColor"), ColourVariant(0)));
    foreColor_ = ColourOf(bag.ReadProperty(QStringLiteral("ForeColor"), ColourVariant(65280)));
    // The strip is rebuilt before Layout, so the idle frame Layout draws uses the colours just
    // read.
    BuildStrips();
    Layout(); // the host's resize after reading
}

// The defaults here are the same as ReadProperties uses, so each pair must change together.
void BarMeter::WriteProperties(forms::PropertyBag& bag) const {
    bag.WriteProperty(QStringLiteral("Channel"), channel_, 0);
    bag.WriteProperty(QStringLiteral("VUSize"), vuSize_, 0);
    bag.WriteProperty(QStringLiteral("BackColor"), ColourVariant(backColor_), ColourVariant(0));
    bag.WriteProperty(QStringLiteral("ForeColor"), ColourVariant(foreColor_), ColourVariant(65280));
}

// --- gradient ----------------------------------------------------------------------------------

GradientMeter::GradientMeter(bool vertical, wavein::WaveInDriver& driver, QWidget* parent,
                             capture::WaveInRecorder::Services services)
    : LevelMeter(driver, parent, std::move(services)), vertical_(vertical) {
    Layout();
}

QSize GradientMeter::SizeFor(std::int32_t size) const {
    if (size < 0 || size > 2)
        return {0, 0};
    return (vertical_ ? kBarsV : kBarsH)[size].surface;
}

void GradientMeter::DrawLevel(float level) {
    // The gradient covers only the bar, so the rest is cleared to the background first.
    surface_.fill(ColorFromValue(backColor_));
    if (vuSize_ >= 0 && vuSize_ <= 2) {
        const double w = surface_.width(), h = surface_.height();
        // Example for GradH at size 0 (89 x 6): level 0.5 gives x2 = RoundHalfEven(44.5) = 44, so
        // columns 0 to 43 fill with color1 at the left, blending towards color2. FillRect clips a
        // level above 1 to the surface.
        if (!vertical_)
            DrawGradient(surface_, 0, 0, RoundHalfEven(double(level) * w), RoundHalfEven(h), color1_, color2_,
                         0);
        else
            DrawGradient(surface_, 0, RoundHalfEven(h), RoundHalfEven(w),
                         RoundHalfEven(h - double(level) * h), color1_, color2_, 1);
    }
    update();
}

// The gradient-colour setters redraw the idle view but, unlike SetBackColor, emit no
// PropertyChanged.
void GradientMeter::SetGradientColor1(std::uint32_t colour) {
    color1_ = colour;
    ShowIdle();
}

void GradientMeter::SetGradientColor2(std::uint32_t colour) {
    color2_ = colour;
    ShowIdle();
}

void GradientMeter::SetBackColor(std::uint32_t colour) {
    backColor_ = colour;
    emit PropertyChanged(QStringLiteral("BackColor"));
    ShowIdle();
}

void GradientMeter::InitProperties() {
    color1_ = 65280;
    color2_ = 255;
    backColor_ = 0;
    Layout();
}

void GradientMeter::ReadProperties(const forms::PropertyBag& bag) {
    channel_ = bag.ReadProperty(QStringLiteral("Channel"), 0).toInt();
    vuSize_ = bag.ReadProperty(QStringLiteral("VUSize"), 0).toInt();
    // The default background differs from BarMeter's: it is kButtonFace, not black.
    backColor_ = ColourOf(bag.ReadProperty(QStringLiteral("BackColor"), ColourVariant(kButtonFace)));
    color1_ = ColourOf(bag.ReadProperty(QStringLiteral("GradientColor1"), ColourVariant(65280)));
    color2_ = ColourOf(bag.ReadProperty(QStringLiteral("GradientColor2"), ColourVariant(255)));
    Layout();
}

void GradientMeter::WriteProperties(forms::PropertyBag& bag) const {
    bag.WriteProperty(QStringLiteral("Channel"), channel_, 0);
    bag.WriteProperty(QStringLiteral("VUSize"), vuSize_, 0);
    bag.WriteProperty(QStringLiteral("BackColor"), ColourVariant(backColor_), ColourVariant(kButtonFace));
    bag.WriteProperty(QStringLiteral("GradientColor1"), ColourVariant(color1_), ColourVariant(65280));
    bag.WriteProperty(QStringLiteral("GradientColor2"), ColourVariant(color2_), ColourVariant(255));
}

// --- lamps -------------------------------------------------------------------------------------

LampMeter::LampMeter(bool vertical, wavein::WaveInDriver& driver, QWidget* parent,
                     capture::WaveInRecorder::Services services)
    : LevelMeter(driver, parent, std::move(services)), vertical_(vertical) {
    for (int size = 0; size < 3; ++size) {
        const int e = kLampCell[size];
        // For a cell of e = 6, inset is 1 and lamp is 4, so a lamp covers pixels 1 to 4 of the
        // cell's 0 to 5. The lamp colours are fixed, so the strips are built once here and never
        // rebuilt.
        const int inset = e / 6, lamp = e * 2 / 3;
        QImage& strip = strips_[std::size_t(size)];
        strip = vertical_ ? QImage(16 * e, 15 * e, QImage::Format_RGB32)
                          : QImage(15 * e, 16 * e, QImage::Format_RGB32);
        strip.fill(Qt::black);
        for (int f = 0; f <= 15; ++f)
            for (int k = 1; k <= 15; ++k) {
                // There are 16 frames, f = 0 to 15, each one cell thick, and lamp k is lit when k
                // <= f. In the vertical strip, lamp k sits at row (15-k)e, so lamp 1 is at the
                // bottom.
                const int cx = vertical_ ? f * e : (k - 1) * e;
                const int cy = vertical_ ? (15 - k) * e : f * e;
                FillBox(strip, cx + inset, cy + inset, cx + inset + lamp - 1, cy + inset + lamp - 1,
                        LampColour(k, k <= f));
            }
    }
    Layout();
}

QSize LampMeter::SizeFor(std::int32_t size) const {
    if (size < 0 || size > 2)
        return {0, 0};
    const int e = kLampCell[size];
    // One cell thick and 15 cells long: at size 0 the surface is 90 x 6 (vertical: 6 x 90).
    return vertical_ ? QSize(e, 15 * e) : QSize(15 * e, e);
}

int LampMeter::FrameOf(float level) {
    // Levels from 31/32 up round to 16, one past the strip's last frame: they light all 15.
    return std::clamp(RoundHalfEven(16.0 * double(level)), 0, 15);
}

void LampMeter::DrawLevel(float level) {
    if (vuSize_ >= 0 && vuSize_ <= 2) {
        const int e = kLampCell[vuSize_];
        const int f = FrameOf(level);
        // The copy offset follows the same layout as the bar strips: x for vertical, y for
        // horizontal.
        CopyBlock(surface_, strips_[std::size_t(vuSize_)], vertical_ ? e * f : 0, vertical_ ? 0 : e * f);
    }
    update();
}

// Lamp meters have no colour properties, so only Channel and VUSize are set here and stored.
void LampMeter::InitProperties() {
    vuSize_ = 0;
    channel_ = 0;
    Layout();
}

void LampMeter::ReadProperties(const forms::PropertyBag& bag) {
    channel_ = bag.ReadProperty(QStringLiteral("Channel"), 0).toInt();
    vuSize_ = bag.ReadProperty(QStringLiteral("VUSize"), 0).toInt();
    Layout();
}

void LampMeter::WriteProperties(forms::PropertyBag& bag) const {
    bag.WriteProperty(QStringLiteral("Channel"), channel_, 0);
    bag.WriteProperty(QStringLiteral("VUSize"), vuSize_, 0);
}

} // namespace kelvane::meters
