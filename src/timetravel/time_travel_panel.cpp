// The time machine's controls, their design places and settings, and its handlers.
#include "timetravel/time_travel_panel.h"

#include "platform/forms/layout_scaler.h"
#include "platform/forms/message_boxes.h"
#include "platform/forms/property_bag.h"
#include "platform/forms/twips.h"
#include "segmentdisplay/morph_display.h"
#include "timetravel/circuit_plate.h"
#include "timetravel/destination.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

// Registers the panel's bundled resources and adds the fourteen-segment font once per process: the
// function-local static makes the font registration run only on the first call, even though every
// panel constructor calls this.
static void InitTimeTravelResource() {
    Q_INIT_RESOURCE(timetravel);
    // The month names need letters a seven-segment face cannot draw (M, N, V): the fourteen-segment
    // face of the same family (OFL, as the other DSEG faces) is bundled for them.
    static const bool registered = QFontDatabase::addApplicationFont(
                                       QStringLiteral(":/kelvane/timetravel/DSEG14Classic-Italic.ttf")) >= 0;
    (void)registered;
}

namespace kelvane::timetravel {

namespace {

using segmentdisplay::Colour;

// Colour values are stored blue-green-red from the low byte up, so the low byte becomes red and
// the third byte becomes blue; 0x0000FF, for example, yields pure red.
QColor FromBgr(Colour c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// The rows, top to bottom: month label, day, year, hour, colon, minute (twips on the skin picture),
// the display numbers, and the row's colours.
struct RowDesign {
    // Object name of the row's caption label, which is also used to name the row's circuit plate.
    const char* label;
    // Left, top, width, height in twips; each twips rectangle in this struct passes through
    // Twips().
    std::array<int, 4> labelRect;
    // Display numbers, 1-based indices into displays_, listed in column order. RowDisplayBag also
    // reads them to pick per-display exponent settings.
    std::array<int, 4> displays; // day, year, hour, minute
    // One rectangle per entry of displays, in the same column order.
    std::array<std::array<int, 4>, 4> displayRects;
    std::array<int, 4> colonRect;
    // seg1 and seg2 become the displays' Seg3DColor1/2; labelColour tints the caption text and the
    // plate's tag, both through FromBgr.
    Colour seg1, seg2, labelColour;
    // Text engraved on the row's plate below its windows.
    const char* tag;
};

// Row order fixes the member wiring: index 0 feeds Label1 and colon Picture2, index 1 feeds Label2
// and Picture3, index 2 feeds Label3 and Picture4. The display numbers here must match the fixed
// numbers that the tick handlers read and write, such as present time 3, 6, 2, 1.
constexpr std::array<RowDesign, 3> kRows = {{
    {"Label1",
     {1800, 765, 2295, 1290},
     {7, 9, 11, 12},
     {{{4620, 810, 1425, 855}, {6675, 825, 2805, 825}, {10350, 810, 1440, 840}, {12510, 810, 1455, 855}}},
     {12000, 1000, 255, 465},
     0x404080,
     0x80FF,
     0x80FF,
     "DESTINATION TIME"},
    {"Label2",
     {1560, 2835, 2460, 1005},
     {3, 6, 2, 1},
     {{{4560, 2880, 1275, 810}, {6600, 2880, 2745, 870}, {10440, 2880, 1440, 780}, {12480, 2880, 1380, 825}}},
     {12010, 3120, 255, 530},
     0x8000,
     0xFF00,
     0xC000,
     "PRESENT TIME"},
    {"Label3",
     {1545, 4950, 2460, 1005},
     {13, 5, 4, 8},
     {{{4575, 4995, 1200, 810}, {6600, 5040, 2655, 720}, {10440, 5000, 1380, 750}, {12480, 5000, 1380, 780}}},
     {11970, 5160, 290, 550},
     0xC0E0FF,
     0x80C0FF,
     0xC0FFFF,
     "LAST TIME DEPARTED"},
}};

// Keypad buttons: left, top in twips; each 750 x 435.
constexpr std::array<std::array<int, 2>, 10> kKeys = {{{2130, 7440},
                                                       {3285, 7455},
                                                       {4395, 7470},
                                                       {2145, 8220},
                                                       {3285, 8220},
                                                       {4395, 8220},
                                                       {2145, 8985},
                                                       {3300, 8985},
                                                       {4440, 9000},
                                                       {3315, 9780}}};

// Converts a twips rectangle stored as {left, top, width, height} into a pixel QRect.
QRect Twips(const std::array<int, 4>& r) {
    return forms::TwipsToPixels(r[0], r[1], r[2], r[3]);
}

// The stored settings every row display shares.
forms::PropertyBag RowDisplayBag(int n, int digits, Colour seg1, Colour seg2) {
    // Builds the properties a MorphDisplay is constructed from. n is the display's number; only
    // the exponent properties depend on it, and digits is 4 for the year column and 2 for the
    // others.
    forms::PropertyBag bag;
    bag.WriteProperty("NumDigits", digits);
    bag.WriteProperty("SegmentStyle", 0);
    bag.WriteProperty("SegmentFillStyle", 2);
    bag.WriteProperty("SegmentHeight", 16);
    bag.WriteProperty("SegmentWidth", 8);
    bag.WriteProperty("InterSegmentGap", 2);
    bag.WriteProperty("InterDigitGap", 10);
    bag.WriteProperty("XOffset", 2);
    bag.WriteProperty("YOffset", 3);
    bag.WriteProperty("BorderColor", 0);
    bag.WriteProperty("ShowExponent", false);
    bag.WriteProperty("Value", QString());
    bag.WriteProperty("Seg3DColor1", seg1);
    bag.WriteProperty("Seg3DColor2", seg2);
    bag.WriteProperty("SegmentStyleExp", 1);
    bag.WriteProperty("XOffsetExp", 600);
    bag.WriteProperty("YOffsetExp", 6);
    // NumDigitsExp is written as 0 only for the listed display numbers; for the others the bag
    // carries no such entry.
    if (n == 3 || n == 5 || n == 6 || n == 7 || n == 9 || n == 13)
        bag.WriteProperty("NumDigitsExp", 0);
    // Likewise, SegmentWidthExp is written as 0 only for these numbers.
    if (n == 2 || n == 4 || n == 5 || n == 6 || n == 7 || n == 9 || n == 11 || n == 12)
        bag.WriteProperty("SegmentWidthExp", 0);
    return bag;
}

// Settings for display 10, the two-digit speedometer. Unlike the row displays, it sets its own
// back, border and burn-in colours and a full set of exponent properties.
forms::PropertyBag SpeedometerBag() {
    forms::PropertyBag bag;
    bag.WriteProperty("NumDigits", 2);
    bag.WriteProperty("SegmentStyle", 0);
    bag.WriteProperty("SegmentFillStyle", 2);
    bag.WriteProperty("SegmentHeight", 36);
    bag.WriteProperty("SegmentWidth", 18);
    bag.WriteProperty("InterSegmentGap", 2);
    bag.WriteProperty("InterDigitGap", 20);
    bag.WriteProperty("XOffset", 10);
    bag.WriteProperty("YOffset", 8);
    bag.WriteProperty("BackColor1", 0x40u);
    bag.WriteProperty("BackColor2", 0x40u);
    bag.WriteProperty("BorderColor", 0x40u);
    bag.WriteProperty("BurnInColor", 0x404000u);
    bag.WriteProperty("Seg3DColor1", 0x8080u);
    bag.WriteProperty("Seg3DColor2", 0xC0FFFFu);
    bag.WriteProperty("Value", QStringLiteral("0"));
    bag.WriteProperty("NumDigitsExp", 2);
    bag.WriteProperty("SegmentStyleExp", 0);
    bag.WriteProperty("SegmentHeightExp", 20);
    bag.WriteProperty("SegmentWidthExp", 8);
    bag.WriteProperty("InterSegmentGapExp", 1);
    bag.WriteProperty("InterDigitGapExp", 4);
    bag.WriteProperty("XOffsetExp", 305);
    bag.WriteProperty("YOffsetExp", 56);
    return bag;
}

// A font of a given design pixel size; the layout scaler scales it with the window.
QFont PixelFont(QFont font, int pixels, bool bold) {
    // Font is taken by value, so the caller's font is left unchanged.
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// The size of a field's row of digits; empty when it has no digits or no shape.
QSize DigitBlock(int count, int style, int height, int width, int segmentGap, int digitGap) {
    // A count of 4 with a cell width w and a digitGap g gives 4w + 3g wide, as tall as one cell.
    // An empty QSize tells ScaleDigits to scale offsets without centring.
    const std::optional<QSize> cell =
        segmentdisplay::MorphDisplay::CellSize(style, height, width, segmentGap);
    if (!cell || count < 1)
        return {};
    return QSize(count * cell->width() + (count - 1) * digitGap, cell->height());
}

// An SVG picture at its own size, drawn as Qt's image reader draws it, by the SVG renderer
// itself: through the reader, the first picture would make Qt load every image-format plugin to find
// the one for it.
QPixmap SvgPicture(const QString& file) {
    // Renders at defaultSize with a transparent fill, so areas outside the drawing stay
    // see-through when the label scales the pixmap.
    QSvgRenderer renderer(file);
    QImage image(renderer.defaultSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(image.rect()));
    painter.end();
    return QPixmap::fromImage(std::move(image));
}

// Only sets name, interval and enabled state; the constructor connects the Tick signals
// separately.
void Name(forms::Timer& timer, const char* name, int intervalMs, bool enabled) {
    timer.setObjectName(QLatin1String(name));
    timer.setInterval(intervalMs);
    timer.setEnabled(enabled);
}

} // namespace

// Value-initialised first, so any field not assigned here starts zeroed.
TimeTravelLayout TimeTravelLayout::Designed() {
    TimeTravelLayout layout{};
    for (std::size_t r = 0; r < kRows.size(); ++r) {
        const RowDesign& row = kRows.at(r);
        auto& place = layout.rows.at(r);
        place.label = Twips(row.labelRect);
        // The same pixel size serves all three caption labels.
        place.labelPixels = 67; // 50.25 points
        for (std::size_t d = 0; d < 4; ++d)
            place.displays.at(d) = Twips(row.displayRects.at(d));
        place.colon = Twips(row.colonRect);
    }
    // The speedometer's design rectangle, in twips like the keys, entry, load and travel buttons;
    // the lamp on the next lines is the one place given directly in pixels.
    layout.speedometer = forms::TwipsToPixels(11160, 6840, 3240, 1635);
    for (std::size_t i = 0; i < kKeys.size(); ++i)
        layout.keys.at(i) = forms::TwipsToPixels(kKeys.at(i)[0], kKeys.at(i)[1], 750, 435);
    layout.keyPixels = 18; // "MS Sans Serif" 13.5 points bold
    layout.entry = forms::TwipsToPixels(7140, 7110, 2685, 420);
    layout.entryPixels = 18;
    layout.lamp = QRect(666, 474, 42, 29);
    layout.load = forms::TwipsToPixels(600, 9720, 600, 480);
    layout.travel = forms::TwipsToPixels(600, 6960, 615, 495);
    // Enables BuildPlates; a layout that leaves this false gets only the bare controls.
    layout.plates = true;
    return layout;
}

// Uses the designed layout; the other constructor lets a caller supply different positions.
TimeTravelPanel::TimeTravelPanel(QWidget* host, forms::LayoutScaler& scaler, TimeTravelServices services,
                                 QObject* parent)
    : TimeTravelPanel(host, scaler, std::move(services), TimeTravelLayout::Designed(), parent) {}

// The build order matters. BuildRows fills the displays that BuildKeypad's later code and every
// handler index, and the creation order fills owned_, which sets the stacking order below.
TimeTravelPanel::TimeTravelPanel(QWidget* host, forms::LayoutScaler& scaler, TimeTravelServices services,
                                 const TimeTravelLayout& layout, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
    InitTimeTravelResource();
    setObjectName(QStringLiteral("TimeTravelPanel"));
    // Plates are created first so that, after the lowering pass, they sit beneath the labels and
    // displays that show through their windows.
    if (layout.plates)
        BuildPlates(host, scaler);
    BuildRows(host, scaler, layout);
    BuildKeypad(host, scaler, layout);
    BuildInert(host, scaler);
    // Under every panel the host already has: the jukebox lies over the clock's right side.
    for (auto it = owned_.rbegin(); it != owned_.rend(); ++it)
        if (*it)
            (*it)->lower();

    Name(Timer1, "Timer1", 1000, false);
    Name(Timer2, "Timer2", 1000, false);
    Name(Timer3, "Timer3", 100, false);
    Name(Timer9, "Timer9", 1000, true);
    Name(Timer10, "Timer10", 2000, false);
    // ColonPhase runs once, half a second after start, to launch Timer10. Timer9 and Timer10
    // therefore both tick every second, offset by half a second, and the colons turn on and off.
    Name(ColonPhase, "ColonPhase", 500, true);
    Name(Timer7, "Timer7", 0, true);
    Name(Timer8, "Timer8", 1000, true);
    Name(Timer4, "Timer4", 200, false);
    Name(Timer5, "Timer5", 100, false);
    Name(Timer6, "Timer6", 300, false);
    connect(&Timer1, &forms::Timer::Tick, this, &TimeTravelPanel::Timer1_Tick);
    connect(&Timer2, &forms::Timer::Tick, this, &TimeTravelPanel::Timer2_Tick);
    connect(&Timer3, &forms::Timer::Tick, this, &TimeTravelPanel::Timer3_Tick);
    connect(&Timer9, &forms::Timer::Tick, this, &TimeTravelPanel::Timer9_Tick);
    connect(&Timer10, &forms::Timer::Tick, this, &TimeTravelPanel::Timer10_Tick);
    connect(&Timer7, &forms::Timer::Tick, this, &TimeTravelPanel::Timer7_Tick);
    connect(&Timer8, &forms::Timer::Tick, this, &TimeTravelPanel::Timer8_Tick);
    connect(&Timer4, &forms::Timer::Tick, this, &TimeTravelPanel::Timer4_Tick);
    connect(&Timer5, &forms::Timer::Tick, this, &TimeTravelPanel::Timer5_Tick);
    connect(&Timer6, &forms::Timer::Tick, this, &TimeTravelPanel::Timer6_Tick);
    // Switching itself off makes this a one-shot. Timer9_Tick turns it on again when Timer10 has
    // been disabled.
    connect(&ColonPhase, &forms::Timer::Tick, this, [this] {
        ColonPhase.setEnabled(false);
        Timer10.setEnabled(true);
    });
    // Displays 1, 2, 3 and 6 hold the present-time row that RowSources reads. A change in any of
    // their values may need copying to the last-departed row, so WakeCopies checks.
    for (const int n : {1, 2, 3, 6})
        connect(MorphDisplay(n), &segmentdisplay::MorphDisplay::propertyChanged, this,
                [this](const QString& name) {
                    if (name == QLatin1String("Value"))
                        WakeCopies();
                });
    // Any edit of the entry, by key or by typing, wakes Timer8 so that FFF is refreshed.
    connect(AlarmSetting, &QLineEdit::textChanged, this, [this] { Timer8.wake(); });
}

TimeTravelPanel::~TimeTravelPanel() {
    // Widgets made through Own are parented to host, and the panel deletes them itself when it
    // goes. Text19 is not in owned_; as a child of Frame4 it goes with Frame4.
    for (auto& widget : owned_)
        delete widget.data();
}

// Records the widget for deletion and for the lowering pass, then returns the pointer so creation
// and assignment stay one expression.
template <class W> W* TimeTravelPanel::Own(W* widget) {
    owned_.emplace_back(widget);
    return widget;
}

void TimeTravelPanel::BuildPlates(QWidget* host, forms::LayoutScaler& scaler) {
    const QColor engraving(0xb8, 0xbc, 0xc2);
    const char* const columns[5] = {"MONTH", "DAY", "YEAR", "HOUR", "MIN"};
    for (const RowDesign& row : kRows) {
        const QRect label = Twips(row.labelRect);
        // Leaves 22 pixels above the label for the column captions, which start at top + 4.
        const int top = label.top() - 22;
        // The plate reaches 26 pixels below whichever is lower, the label or the day display, to
        // make room for the tag placed at bottom - 21.
        const int bottom = std::max(label.bottom(), Twips(row.displayRects[0]).bottom()) + 26;
        auto* plate =
            Own(new CircuitPlate(host, QRect(90, top, 858, bottom - top), FromBgr(row.labelColour)));
        plate->setObjectName(QStringLiteral("Plate%1").arg(QLatin1String(row.label)));
        std::array<QRect, 5> places = {label, Twips(row.displayRects[0]), Twips(row.displayRects[1]),
                                       Twips(row.displayRects[2]), Twips(row.displayRects[3])};
        for (int c = 0; c < 5; ++c) {
            const QRect& r = places.at(static_cast<std::size_t>(c));
            // Each window is cut 4 pixels wider and 3 pixels taller on each side than the control
            // it frames.
            plate->addWindow(QRectF(r).adjusted(-4, -3, 4, 3));
            plate->addCaption(QRectF(r.left(), top + 4, r.width(), 14), QLatin1String(columns[c]), engraving);
        }
        // Between hour and minute: the colon's socket.
        plate->addWindow(QRectF(Twips(row.colonRect)).adjusted(-3, -3, 3, 3));
        plate->addTag(QRectF(400, bottom - 21, 258, 16), QLatin1String(row.tag), FromBgr(row.labelColour));
        scaler.add(plate, plate->design());
    }

    // The keypad, entry and speedometer plates use fixed design-pixel rectangles; they are not
    // derived from the layout, so a custom layout that moves those controls leaves these plates in
    // place.
    auto* keypad = Own(new CircuitPlate(host, QRect(20, 432, 352, 276), QColor(0x90, 0x96, 0x9e)));
    keypad->setObjectName(QStringLiteral("PlateKeypad"));
    keypad->addCaption(QRectF(130, 440, 236, 14), QStringLiteral("DESTINATION KEYPAD"), engraving);
    keypad->addWindow(QRectF(130, 486, 232, 206));
    keypad->addWindow(QRectF(34, 458, 53, 45));
    keypad->addCaption(QRectF(26, 506, 70, 28), QStringLiteral("TIME\nTRAVEL"), QColor(0xff, 0x60, 0x50), 9);
    keypad->addWindow(QRectF(34, 642, 52, 44));
    keypad->addCaption(QRectF(26, 620, 70, 16), QStringLiteral("LOAD"), engraving, 9);
    scaler.add(keypad, keypad->design());

    auto* entry = Own(new CircuitPlate(host, QRect(464, 440, 258, 76), QColor(0xff, 0x80, 0x00)));
    entry->setObjectName(QStringLiteral("PlateEntry"));
    entry->addCaption(QRectF(470, 448, 190, 14), QStringLiteral("MMDDYYYYHHMM"), engraving);
    entry->addCaption(QRectF(660, 448, 54, 14), QStringLiteral("SET"), engraving, 9);
    entry->addWindow(QRectF(472, 470, 187, 36));
    entry->addWindow(QRectF(663, 471, 48, 35));
    scaler.add(entry, entry->design());

    auto* speed = Own(new CircuitPlate(host, QRect(732, 432, 240, 160), QColor(0xff, 0xff, 0xc0)));
    speed->setObjectName(QStringLiteral("PlateSpeedometer"));
    speed->addWindow(QRectF(740, 452, 224, 117));
    speed->addCaption(QRectF(740, 572, 224, 16), QStringLiteral("MPH"), QColor(0xff, 0xd0, 0x60), 12);
    scaler.add(speed, speed->design());
}

void TimeTravelPanel::BuildRows(QWidget* host, forms::LayoutScaler& scaler, const TimeTravelLayout& layout) {
    // Pointers to the member pointers, so the loop can fill Label1 to Label3 and Picture2 to
    // Picture4 by row index.
    std::array<QLabel**, 3> labels = {&Label1, &Label2, &Label3};
    std::array<QLabel**, 3> colons = {&Picture2, &Picture3, &Picture4};
    const std::array<const char*, 3> colonFiles = {":/kelvane/timetravel/colon2.svg",
                                                   ":/kelvane/timetravel/colon3.svg",
                                                   ":/kelvane/timetravel/colon4.svg"};
    QFont digital;
    // Families are tried in order: the fourteen-segment face first, so month names that need
    // letters like M, N and V render, with DSEG7 as the fallback.
    digital.setFamilies({QStringLiteral("DSEG14 Classic"), QStringLiteral("DSEG7 Classic")});
    digital.setItalic(true);
    for (std::size_t r = 0; r < kRows.size(); ++r) {
        const RowDesign& row = kRows.at(r);
        const TimeTravelLayout::Row& place = layout.rows.at(r);
        auto* label = Own(new QLabel(host));
        label->setObjectName(QLatin1String(row.label));
        label->setAlignment(Qt::AlignCenter);
        label->setAttribute(Qt::WA_TranslucentBackground);
        const QColor c = FromBgr(row.labelColour);
        label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: transparent; }").arg(c.name()));
        scaler.add(label, place.label, PixelFont(digital, place.labelPixels, false));
        *labels.at(r) = label;

        for (std::size_t d = 0; d < 4; ++d) {
            const int n = row.displays.at(d);
            auto* display = Own(
                new segmentdisplay::MorphDisplay(RowDisplayBag(n, d == 1 ? 4 : 2, row.seg1, row.seg2), host));
            display->setObjectName(QStringLiteral("MorphDisplay%1").arg(n));
            // Displays start hidden; ShowDisplays reveals them later.
            display->hide();
            scaler.add(display, place.displays.at(d));
            // Stored at n - 1, so MorphDisplay(n) finds it. Every number from 1 to 13 must be
            // filled by the rows or the speedometer before ScaleDigits dereferences it.
            displays_.at(static_cast<std::size_t>(n - 1)) = display;
            // Captures the unscaled digit geometry from the freshly built display. It must run
            // before ScaleDigits overwrites those properties, or later rescales would compound.
            KeepDesign(n, place.displays.at(d));
        }

        auto* colon = Own(new QLabel(host));
        // r + 2 names the colons Picture2, Picture3 and Picture4, matching the members they are
        // stored in.
        colon->setObjectName(QStringLiteral("Picture%1").arg(r + 2));
        colon->setPixmap(SvgPicture(QLatin1String(colonFiles.at(r))));
        colon->setScaledContents(true);
        colon->hide();
        scaler.add(colon, place.colon);
        *colons.at(r) = colon;
    }

    auto* speedometer = Own(new segmentdisplay::MorphDisplay(SpeedometerBag(), host));
    speedometer->setObjectName(QStringLiteral("MorphDisplay10"));
    speedometer->hide();
    scaler.add(speedometer, layout.speedometer);
    // Slot 9 is display number 10.
    displays_[9] = speedometer;
    KeepDesign(10, layout.speedometer);

    // The digits grow and shrink with the window, by the factor the fonts scale by.
    connect(&scaler, &forms::LayoutScaler::Rescaled, this,
            [this, &scaler] { ScaleDigits(scaler.fontScale()); });
    // Applies the scaler's current factor right away, since the Rescaled signal may not fire until
    // the window next changes size.
    ScaleDigits(scaler.fontScale());
}

void TimeTravelPanel::BuildKeypad(QWidget* host, forms::LayoutScaler& scaler,
                                  const TimeTravelLayout& layout) {
    // Keys and entry share DejaVu Sans bold at the layout's pixel sizes; the scaler then scales
    // both fonts.
    const QFont keyFont = PixelFont(QFont(QStringLiteral("DejaVu Sans")), layout.keyPixels, true);
    for (int i = 0; i < 10; ++i) {
        // KeyDigit puts 1 to 9 on the first nine keys and 0 on the tenth, which sits alone in the
        // bottom row of kKeys.
        auto* key = Own(new QPushButton(KeyDigit(i), host));
        key->setObjectName(QStringLiteral("letter%1").arg(i));
        // With no focus, a key press leaves keyboard focus in AlarmSetting, where letter_Click
        // also puts it.
        key->setFocusPolicy(Qt::NoFocus);
        key->setStyleSheet(
            QStringLiteral("QPushButton { color: #101010; border: 1px solid #202226; border-radius: 4px;"
                           " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #e8eaec, stop:0.5 "
                           "#b9bdc2, stop:1 #8b9096); }"
                           "QPushButton:pressed { background: #7d8288; }"));
        key->hide();
        scaler.add(key, layout.keys.at(static_cast<std::size_t>(i)), keyFont);
        // The index is captured by value, so each key reports its own position to letter_Click.
        connect(key, &QPushButton::clicked, this, [this, i] { letter_Click(i); });
        letter.at(static_cast<std::size_t>(i)) = key;
    }

    AlarmSetting = Own(new QLineEdit(host));
    AlarmSetting->setObjectName(QStringLiteral("AlarmSetting"));
    AlarmSetting->setFrame(false);
    AlarmSetting->setStyleSheet(QStringLiteral(
        "QLineEdit { background: #404040; color: #ffb040; border: none; padding-left: 4px; }"));
    scaler.add(AlarmSetting, layout.entry,
               PixelFont(QFont(QStringLiteral("DejaVu Sans")), layout.entryPixels, true));

    Picture5 = Own(new QLabel(host));
    Picture5->setObjectName(QStringLiteral("Picture5"));
    Picture5->setPixmap(SvgPicture(QStringLiteral(":/kelvane/timetravel/loaded_lamp.svg")));
    Picture5->setScaledContents(true);
    Picture5->hide();
    scaler.add(Picture5, layout.lamp);

    // Shared builder for the command buttons; only the colour, place and initial visibility
    // differ.
    const auto button = [&](const char* name, const QString& colour, const QRect& design, bool shown) {
        auto* b = Own(new QPushButton(host));
        b->setObjectName(QLatin1String(name));
        b->setFocusPolicy(Qt::NoFocus);
        b->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; border: 2px outset #3a3a3a; border-radius: 3px; }"
                           "QPushButton:pressed { border-style: inset; }")
                .arg(colour));
        scaler.add(b, design);
        b->setVisible(shown); // placed first: shown unsized, it would size itself to its hint
        return b;
    };
    Command8 = button("Command8", QStringLiteral("#000000"), layout.load, true);
    Command3 = button("Command3", QStringLiteral("#ff0000"), layout.travel, true);
    // The five buttons from here on stay hidden at a 1 x 1 design rectangle; the handlers call
    // their click slots directly, as Command3 calls Command7 and Timer5 calls Command2.
    Command7 = button("Command7", QStringLiteral("#c0c0c0"), QRect(0, 0, 1, 1), false);
    Command2 = button("Command2", QStringLiteral("#ffff00"), QRect(0, 0, 1, 1), false);
    Command1 = button("Command1", QStringLiteral("#c0c0c0"), QRect(0, 0, 1, 1), false);
    Command16 = button("Command16", QStringLiteral("#c0c0c0"), QRect(0, 0, 1, 1), false);
    Command10 = button("Command10", QStringLiteral("#c0c0c0"), QRect(0, 0, 1, 1), false);
    connect(Command8, &QPushButton::clicked, this, &TimeTravelPanel::Command8_Click);
    connect(Command3, &QPushButton::clicked, this, &TimeTravelPanel::Command3_Click);
    connect(Command7, &QPushButton::clicked, this, &TimeTravelPanel::Command7_Click);
    connect(Command2, &QPushButton::clicked, this, &TimeTravelPanel::Command2_Click);
    connect(Command1, &QPushButton::clicked, this, &TimeTravelPanel::Command1_Click);
    connect(Command16, &QPushButton::clicked, this, &TimeTravelPanel::Command16_Click);
    connect(Command10, &QPushButton::clicked, this, &TimeTravelPanel::Command10_Click);
}

void TimeTravelPanel::BuildInert(QWidget* host, forms::LayoutScaler& scaler) {
    // Right of the window's visible area, as designed: never seen.
    Combo1 = Own(new QComboBox(host));
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(true);
    Combo1->setEditText(QStringLiteral("Select Time Travel Event"));
    // Only Combo1 is handed to the scaler; the controls after it are created and hidden without a
    // design place.
    scaler.add(Combo1, QRect(forms::TwipsToPixels(15720), forms::TwipsToPixels(6240), 160, 21));
    Command5 = Own(new QPushButton(QStringLiteral("Open Time Travel  Archive "), host));
    Command6 = Own(new QPushButton(QStringLiteral("Close Time Travel Archive "), host));
    Label8 = Own(new QLabel(QStringLiteral("SET ALARM"), host));
    Label23 = Own(new QLabel(QStringLiteral("SET ALARM"), host));
    Frame4 = Own(new QFrame(host));
    // Parented to Frame4, not to host, and not passed through Own.
    Text19 = new QLineEdit(Frame4);
    Command5->setObjectName(QStringLiteral("Command5"));
    Command6->setObjectName(QStringLiteral("Command6"));
    Label8->setObjectName(QStringLiteral("Label8"));
    Label23->setObjectName(QStringLiteral("Label23"));
    Frame4->setObjectName(QStringLiteral("Frame4"));
    Text19->setObjectName(QStringLiteral("Text19"));
    for (QWidget* w :
         {static_cast<QWidget*>(Command5), static_cast<QWidget*>(Command6), static_cast<QWidget*>(Label8),
          static_cast<QWidget*>(Label23), static_cast<QWidget*>(Frame4)})
        w->hide();
}

// n is a display number from 1 to 13. The stored fields follow DigitField's order as ScaleDigits
// reads them: count, style, height, width, segmentGap, digitGap, x, y.
void TimeTravelPanel::KeepDesign(int n, const QRect& place) {
    const segmentdisplay::MorphDisplay* d = MorphDisplay(n);
    designs_.at(static_cast<std::size_t>(n - 1)) = {
        place.size(),
        {d->NumDigits(), d->SegmentStyle(), d->SegmentHeight(), d->SegmentWidth(), d->InterSegmentGap(),
         d->InterDigitGap(), d->XOffset(), d->YOffset()},
        {d->NumDigitsExp(), d->SegmentStyleExp(), d->SegmentHeightExp(), d->SegmentWidthExp(),
         d->InterSegmentGapExp(), d->InterDigitGapExp(), d->XOffsetExp(), d->YOffsetExp()}};
}

// Each display's digits at the design sizes times factor (the smaller of the window's two scale
// factors, so that they fit a display squeezed in one direction), their middle where it is on the
// design canvas relative to the display: at 1920 x 1080 the year fills its window as it does at
// the design size, not the left half of it.
void TimeTravelPanel::ScaleDigits(double factor) {
    // Display 10 is included: the speedometer scales the same way.
    for (int n = 1; n <= 13; ++n) {
        segmentdisplay::MorphDisplay* display = MorphDisplay(n);
        const DisplayDesign& design = designs_.at(static_cast<std::size_t>(n - 1));
        // Skips displays with no recorded design or with no size yet; both would make sx or sy a
        // division by zero.
        if (design.size.isEmpty() || display->size().isEmpty())
            continue;
        const double sx = double(display->width()) / design.size.width();
        const double sy = double(display->height()) / design.size.height();
        // The border width is added to x before the centre is found and subtracted after, so the
        // offset keeps being measured from where the display's own drawing starts.
        const int border = display->BorderWidth();
        const auto scaled = [&](const DigitField& d, double f) {
            // Hexagonal and trapezoidal segments are drawn symmetrically only with even sizes.
            const bool even = d.style == 0 || d.style == 1;
            const auto size = [&](int v) {
                // Halves, rounds and doubles. With v = 16 and f = 1.3: 20.8 / 2 = 10.4, which
                // rounds to 10, giving 20; odd styles would round 20.8 to 21.
                return even ? 2 * static_cast<int>(std::nearbyint(v * f / 2))
                            : static_cast<int>(std::nearbyint(v * f));
            };
            const auto gap = [&](int v) {
                return static_cast<int>(std::nearbyint(v * f));
            };
            DigitField s = d;
            s.height = size(d.height);
            s.width = size(d.width);
            s.segmentGap = gap(d.segmentGap);
            s.digitGap = gap(d.digitGap);
            // was is the digit block at design size and now is the block at the new size; centring
            // needs both.
            const QSize was = DigitBlock(d.count, d.style, d.height, d.width, d.segmentGap, d.digitGap);
            const QSize now = DigitBlock(s.count, s.style, s.height, s.width, s.segmentGap, s.digitGap);
            // With no block to centre, the offsets just scale like gaps, and the result always
            // counts as fitting.
            if (was.isEmpty() || now.isEmpty()) {
                s.x = gap(d.x);
                s.y = gap(d.y);
                return std::pair{s, true};
            }
            // The block's centre as a fraction of the design width. For example, border 0, x = 2,
            // was width 80 and design width 95 give (2 + 40) / 95 ≈ 0.442; at a display width of
            // 190 with a now width of 160, x becomes 84 - 80 = 4.
            const double middleX = (border + d.x + was.width() / 2.0) / design.size.width();
            const double middleY = (d.y + was.height() / 2.0) / design.size.height();
            s.x = static_cast<int>(std::nearbyint(middleX * display->width() - now.width() / 2.0)) - border;
            s.y = static_cast<int>(std::nearbyint(middleY * display->height() - now.height() / 2.0));
            // Rounding to even sizes must not make the digits outgrow what the display grew by.
            const bool fits = now.width() <= was.width() * sx + 1 && now.height() <= was.height() * sy + 1;
            return std::pair{s, fits};
        };
        double f = factor;
        auto [main, fits] = scaled(design.main, f);
        // Shrinks the factor by 2% per try, up to 20 tries (down to about 0.67 of the start),
        // until the main digits fit. After that the last result is used, whether or not it fits.
        for (int tries = 0; !fits && tries < 20; ++tries) {
            f *= 0.98;
            std::tie(main, fits) = scaled(design.main, f);
        }
        // The exponent digits use the final factor, so they shrink along with the main ones; their
        // fit is not checked.
        const DigitField exponent = scaled(design.exponent, f).first;

        using Setter = void (segmentdisplay::MorphDisplay::*)(int);
        // Calls a setter only when the value differs, so an unchanged property causes no redraw
        // work.
        const auto set = [display](int now, int value, Setter setter) {
            if (now != value)
                (display->*setter)(value);
        };
        using M = segmentdisplay::MorphDisplay;
        const M::RebuildOnce once(*display); // twelve properties, one rebuild
        set(display->SegmentHeight(), main.height, &M::SetSegmentHeight);
        set(display->SegmentWidth(), main.width, &M::SetSegmentWidth);
        set(display->InterSegmentGap(), main.segmentGap, &M::SetInterSegmentGap);
        set(display->InterDigitGap(), main.digitGap, &M::SetInterDigitGap);
        set(display->XOffset(), main.x, &M::SetXOffset);
        set(display->YOffset(), main.y, &M::SetYOffset);
        set(display->SegmentHeightExp(), exponent.height, &M::SetSegmentHeightExp);
        set(display->SegmentWidthExp(), exponent.width, &M::SetSegmentWidthExp);
        set(display->InterSegmentGapExp(), exponent.segmentGap, &M::SetInterSegmentGapExp);
        set(display->InterDigitGapExp(), exponent.digitGap, &M::SetInterDigitGapExp);
        set(display->XOffsetExp(), exponent.x, &M::SetXOffsetExp);
        set(display->YOffsetExp(), exponent.y, &M::SetYOffsetExp);
    }
}

QString TimeTravelPanel::KeyDigit(int index) {
    // Index 0 gives "1" and index 9 gives (9 + 1) % 10 = 0, "0".
    return QString::number((index + 1) % 10);
}

segmentdisplay::MorphDisplay* TimeTravelPanel::MorphDisplay(int n) const {
    // n is 1-based; at() throws for n outside 1 to 13.
    return displays_.at(static_cast<std::size_t>(n - 1));
}

void TimeTravelPanel::ShowDisplays() {
    // Every display except the speedometer; display 10 first appears on a key press in
    // letter_Click.
    for (int n = 1; n <= 13; ++n)
        MorphDisplay(n)->setVisible(n != 10);
}

void TimeTravelPanel::StartClock() {
    // Timer1 writes the present-time digits, Timer2 writes the month name, and Timer3 copies them
    // to the last-departed row. WakeCopies then wakes the two that have work to do.
    Timer3.setEnabled(true);
    Timer2.setEnabled(true);
    Timer1.setEnabled(true);
    WakeCopies();
}

std::array<QString, 5> TimeTravelPanel::RowSources() const {
    // Order: month label, day (3), year (6), hour (2), minute (1). It matches the order in which
    // Timer3_Tick copies them into Label3 and displays 13, 5, 4, 8.
    return {Label2->text(), MorphDisplay(3)->Value(), MorphDisplay(6)->Value(), MorphDisplay(2)->Value(),
            MorphDisplay(1)->Value()};
}

void TimeTravelPanel::WakeCopies() {
    // copied_ holds the sources at Timer3's last copy; a difference means the last-departed row is
    // stale.
    if (RowSources() != copied_)
        Timer3.wake();
    // Text8 is the month number Timer1 last wrote. When the clock is stopped (Timer1 off), the
    // label is left alone, so a month set by a jump survives.
    const auto name = MonthNameOfNumber(Text8);
    if (Timer1.Enabled() && name && Label2->text() != *name)
        Timer2.wake();
}

void TimeTravelPanel::ClearDestination() {
    DATAMONTH.clear();
    DATADAY.clear();
    DATAYEAR.clear();
    DATAHOUR.clear();
    DATAMIN.clear();
}

void TimeTravelPanel::ShowKeypad() {
    for (QPushButton* key : letter)
        key->show();
}

void TimeTravelPanel::PlaySound(const QString& fileName) {
    // Without a player, sounds are silently skipped.
    if (!services_.wmp1)
        return;
    // Stopping first cuts off a sound still playing, so rapid key presses each start their own
    // digit sound.
    services_.wmp1->stop();
    // The file is looked up in the program folder; pressing the key for 7 plays
    // "<programFolder>/7.wav".
    services_.wmp1->setURL(services_.programFolder + QLatin1Char('/') + fileName);
    services_.wmp1->play();
}

void TimeTravelPanel::ShowColons(bool shown) {
    Picture2->setVisible(shown);
    Picture3->setVisible(shown);
    Picture4->setVisible(shown);
}

// ---- Clock rows ----

QDateTime TimeTravelPanel::Now() const {
    // An injected clock takes precedence, so callers can control the time the panel shows;
    // otherwise the system's local time is used.
    return services_.clock ? services_.clock() : QDateTime::currentDateTime();
}

void TimeTravelPanel::Timer1_Tick() {
    const QDateTime now = Now();
    // QString::number adds no padding: 9:05 gives "9" and "5". The displays receive those unpadded
    // strings.
    Text4 = QString::number(now.time().hour());
    Text5 = QString::number(now.time().minute());
    Text6 = QString::number(now.date().year());
    Text7 = QString::number(now.date().day());
    Text8 = QString::number(now.date().month());
    MorphDisplay(2)->SetValue(Text4);
    MorphDisplay(1)->SetValue(Text5);
    MorphDisplay(6)->SetValue(Text6);
    MorphDisplay(3)->SetValue(Text7);
    // Also repushes the destination minute every second, keeping display 12 in step with DATAMIN.
    MorphDisplay(12)->SetValue(DATAMIN);
}

void TimeTravelPanel::Timer2_Tick() {
    // While the clock is stopped after a jump, the month label keeps the destination month.
    if (Timer1.Enabled()) {
        if (const auto name = MonthNameOfNumber(Text8))
            Label2->setText(*name);
    }
    Timer2.rest(); // its next ticks would write the same
    // Setting the label changes a row source, so this usually wakes Timer3; Timer2 itself is not
    // woken again, because the label now matches.
    WakeCopies();
}

void TimeTravelPanel::Timer3_Tick() {
    // Sources are read before the copy and compared with the previous copy. A change keeps the
    // timer running one more tick, and that confirming tick rests it.
    const std::array<QString, 5> sources = RowSources();
    Label3->setText(Label2->text());
    MorphDisplay(13)->SetValue(MorphDisplay(3)->Value());
    MorphDisplay(5)->SetValue(MorphDisplay(6)->Value());
    MorphDisplay(4)->SetValue(MorphDisplay(2)->Value());
    MorphDisplay(8)->SetValue(MorphDisplay(1)->Value());
    if (sources == copied_)
        Timer3.rest(); // copied already: nothing changed
    copied_ = sources;
}

void TimeTravelPanel::Timer9_Tick() {
    ShowColons(true);
    // Records when the colons lit so Timer10 can measure its offset from this tick.
    colonsLitAt_ = Now().toMSecsSinceEpoch();
    // Timer10 was switched off because its ticks had come to fall on these: half a second from now
    // it starts again, between them.
    if (!Timer10.Enabled() && !ColonPhase.Enabled())
        ColonPhase.setEnabled(true);
    // Text13 collects keypad digits for Command16, which needs exactly four; longer runs are
    // dropped here, at most once a second.
    if (Text13.size() > 4)
        Text13.clear();
    const QString entry = AlarmSetting->text();
    // The loaded lamp goes out when the entry is empty or holds "ERROR".
    if (entry.isEmpty() || entry == QLatin1String("ERROR"))
        Picture5->hide();
    // FFF is Timer8's copy of the entry, so this check can lag typing by up to a tick.
    if (EntryOutOfRange(FFF))
        AlarmSetting->clear();
}

void TimeTravelPanel::Timer10_Tick() {
    ShowColons(false);
    // A start-up slower than half a second, or the UI thread held for longer than a tick (a precise
    // timer late by more than its interval counts again from when it fires), brings the two timers'
    // ticks together, and the colons would no longer be seen going dark. Such a tick switches this
    // timer off; the next Timer9 tick puts it half a second after itself again.
    if (colonsLitAt_ < 0)
        return;
    // The ideal is about 500. With the colons lit at 10000, a tick at 10530 gives 530 and is kept;
    // a tick at 10900 gives 900 and switches the timer off. A clock that went back gives a
    // negative remainder, which also stops it.
    const qint64 sinceLit = (Now().toMSecsSinceEpoch() - colonsLitAt_) % 1000;
    if (sinceLit < 250 || sinceLit > 750)
        Timer10.setEnabled(false);
}

// ---- Keypad, loading and the jump ----

void TimeTravelPanel::letter_Click(int index) {
    const QString digit = KeyDigit(index);
    // The hooks hide the volume buttons and panels and disable media; each is passed to Call, so a
    // missing hook can be skipped there.
    Call(services_.hooks.hideVolumeButtons);
    MorphDisplay(10)->show();
    Call(services_.hooks.hidePanels);
    // Appending changes the text, which fires textChanged and wakes Timer8, which copies the entry
    // to FFF.
    AlarmSetting->setText(AlarmSetting->text() + digit);
    AlarmSetting->setFocus();
    // Puts the cursor at the end, after the digit the key appended.
    AlarmSetting->setCursorPosition(static_cast<int>(AlarmSetting->text().size()));
    Text13 += digit;
    Call(services_.hooks.disableMedia);
    PlaySound(digit + QStringLiteral(".wav"));
}

void TimeTravelPanel::Timer8_Tick() {
    // More than twelve characters, the MMDDYYYYHHMM length, empties the entry before it is copied.
    if (AlarmSetting->text().size() > 12)
        AlarmSetting->clear();
    FFF = AlarmSetting->text();
    Timer8.rest(); // until the entry is edited
}

void TimeTravelPanel::Command8_Click() {
    // The entry as it stands, checked now: the once-a-second copy may lag the last digits.
    const QString entry = AlarmSetting->text();
    // Checks the live text, not the copy in FFF, so a stale copy cannot let an out-of-range entry
    // load.
    if (entry.size() > 12 || EntryOutOfRange(entry))
        AlarmSetting->clear();
    FFF = AlarmSetting->text();
    // An empty entry leaves DATAMONTH and the rest as they were; the lines below then show the
    // previous destination again.
    if (!FFF.isEmpty()) {
        // Characters 0 to 1 are the month, 2 to 3 the day, 4 to 7 the year, 8 to 9 the hour and 10
        // to 11 the minute. A shorter entry gives short or empty parts, since mid stops at the
        // end.
        DATAMONTH = FFF.mid(0, 2);
        DATADAY = FFF.mid(2, 2);
        DATAYEAR = FFF.mid(4, 4);
        DATAHOUR = FFF.mid(8, 2);
        DATAMIN = FFF.mid(10, 2);
        // Month and day are also kept in Text14 and Text15 for Command16.
        Text14 = FFF.mid(0, 2);
        Text15 = FFF.mid(2, 2);
    }
    MorphDisplay(7)->SetValue(DATADAY);
    MorphDisplay(9)->SetValue(DATAYEAR);
    MorphDisplay(11)->SetValue(DATAHOUR);
    MorphDisplay(12)->SetValue(DATAMIN);
    // If the month part names no month, Label1 keeps its previous text.
    if (const auto name = MonthNameOfPart(DATAMONTH))
        Label1->setText(*name);
    // The lamp lights on every load, then goes out at once when the entry ended up empty.
    Picture5->show();
    if (AlarmSetting->text().isEmpty())
        Picture5->hide();
    if (services_.wmp1)
        services_.wmp1->stop();
    Call(services_.hooks.hideSlideshowList);
}

void TimeTravelPanel::Command3_Click() {
    // The sound plays on every press, even when the entry is incomplete and no jump follows.
    PlaySound(QStringLiteral("88 miles per hour.mp3"));
    Call(services_.hooks.hideSlideshowFrame);
    // Asks only for a full twelve-character entry and only when message boxes are available;
    // otherwise the press ends after the sound.
    if (AlarmSetting->text().size() != 12 || !services_.messageBoxes)
        return;
    const auto answer =
        services_.messageBoxes->show(QStringLiteral("Do you want to Time Travel ?"), forms::MsgButtons::YesNo,
                                     forms::MsgIcon::Exclamation, QStringLiteral("Confirm"));
    if (answer == forms::MsgResult::Yes)
        Command7_Click();
    else
        services_.messageBoxes->show(QStringLiteral("Action canceled"), forms::MsgButtons::OK,
                                     forms::MsgIcon::Information, QStringLiteral("Confirm"));
}

void TimeTravelPanel::Command7_Click() {
    if (AlarmSetting->text().size() == 12)
        Command1_Click();
}

void TimeTravelPanel::Command1_Click() {
    // Starts the run-up from 0: Timer4 adds 1 every 200 ms, so reaching 88 takes 88 ticks, about
    // 17.6 seconds. Timer5 checks every 100 ms for the end, and Timer6, the slow-down, stays off
    // until then.
    JumpSpeed = 0;
    Timer3.setEnabled(true);
    Timer2.setEnabled(true);
    Timer1.setEnabled(true);
    Timer4.setEnabled(true);
    Timer5.setEnabled(true);
    Timer6.setEnabled(false);
    WakeCopies();
}

void TimeTravelPanel::Timer4_Tick() {
    // Counts without an upper limit; Timer5 is what stops this timer once the speed passes 87.
    ++JumpSpeed;
    Text9 = QString::number(JumpSpeed);
    MorphDisplay(10)->SetValue(Text9);
}

void TimeTravelPanel::Timer5_Tick() {
    // Past 87, acceleration stops, the present month label takes the destination month, and Timer6
    // starts slowing down.
    if (JumpSpeed > 87) {
        Timer4.setEnabled(false);
        Label2->setText(Label1->text());
        Timer6.setEnabled(true);
        WakeCopies();
    }
    // Only an exact 88 triggers the arrival. Timer6 lowers the speed no faster than every 300 ms,
    // so this check usually sees 88 on more than one Timer5 tick.
    if (JumpSpeed == 88)
        Command2_Click();
}

void TimeTravelPanel::Command2_Click() {
    // Stopping Timer1 keeps it from overwriting the present row with real time, and stopping
    // Timer3 keeps the last-departed row at the pre-jump time.
    Timer3.setEnabled(false);
    Timer1.setEnabled(false);
    // Copies destination day, year, hour and minute (7, 9, 11, 12) into present-time displays 3,
    // 6, 2, 1.
    MorphDisplay(3)->SetValue(MorphDisplay(7)->Value());
    MorphDisplay(6)->SetValue(MorphDisplay(9)->Value());
    MorphDisplay(2)->SetValue(MorphDisplay(11)->Value());
    MorphDisplay(1)->SetValue(MorphDisplay(12)->Value());
}

void TimeTravelPanel::Timer6_Tick() {
    // Subtracts 1 in 16 bits, then clamps anything below 1 to 0, so the speedometer never shows a
    // negative speed.
    JumpSpeed = static_cast<qint16>(JumpSpeed - 1);
    if (JumpSpeed < 1)
        JumpSpeed = 0;
    // At a standstill, Timer5 and Timer4 stop and Timer1 resumes, so the present row returns to
    // the real clock on its next tick.
    if (JumpSpeed == 0) {
        Timer5.setEnabled(false);
        Timer1.setEnabled(true);
        Timer4.setEnabled(false);
        WakeCopies();
    }
    MorphDisplay(10)->SetValue(QString::number(JumpSpeed));
}

void TimeTravelPanel::Command16_Click() {
    // Label7 takes the previous month and day before they are replaced.
    Label7 = Text14 + Text15;
    // Only exactly four collected key digits split into two two-digit parts; any other count
    // leaves Text14 and Text15 unchanged.
    if (Text13.size() == 4) {
        Text14 = Text13.mid(0, 2);
        Text15 = Text13.mid(2, 2);
    }
    AlarmSetting->clear();
}

void TimeTravelPanel::Command10_Click() {
    // Each action runs only if its hook or player is present; the width is given in twips.
    if (services_.hooks.setWindowWidthTwips)
        services_.hooks.setWindowWidthTwips(15420);
    if (services_.wmp2)
        services_.wmp2->stop();
}

} // namespace kelvane::timetravel
