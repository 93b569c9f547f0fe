// MorphDisplay: the seven-segment display control. It shows a text (Value) as lit segments in
// NumDigits main cells and NumDigitsExp exponent cells, over a gradient or picture background with
// a border ring and rounded window corners. All drawing goes into an off-screen 32-bit image (the
// control's persistent surface) that paintEvent copies to the screen; a value change repaints
// only the cells whose character changed.
//
// Its surface is 45 properties, each with a getter named as the property and a setter Set<Name>,
// all made from one table (morph_display_properties.def: name, member, type, default, what a change
// does, description). A host gives an instance its stored settings by constructing it from a
// PropertyBag (or calling ReadProperties) and saves them with WriteProperties; a property equal to
// its default is not stored. Every setter stores the value unchecked, emits propertyChanged(name)
// and rebuilds or repaints as much as that property needs.
//
// morph_display.cpp holds the lifecycle, the layout and the value display, morph_display_painting.cpp
// the background, border and segment painting, morph_display_properties.cpp the table's setters,
// persistence, descriptions and presets.
#pragma once

#include "platform/forms/property_bag.h"
#include "segmentdisplay/gradient.h"

#include <QImage>
#include <QRegion>
#include <QSize>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <vector>

namespace kelvane::segmentdisplay {

// A colour as the display stores it: 0x00BBGGRR, or a system colour with the top bit set
// (0x80000000 | index, for example 0x8000000F for the button face).
using Colour = std::uint32_t;

// Setters take numbers by value and pictures and texts by reference.
template <class T> using SetterArgument = std::conditional_t<std::is_scalar_v<T>, T, const T&>;

class MorphDisplay : public QWidget {
    Q_OBJECT

public:
    // The most cells the layout tables hold.
    static constexpr int kMaxDigits = 50;
    static constexpr int kMaxDigitsExp = 5;

    // A new instance with every property at its default (as after Theme 5). Nothing is drawn until
    // the control gets a size, a property changes or a value is set.
    explicit MorphDisplay(QWidget* parent = nullptr);
    // An instance loaded from stored settings (ReadProperties).
    explicit MorphDisplay(const forms::PropertyBag& bag, QWidget* parent = nullptr);
    ~MorphDisplay() override;

    // Reads all 45 properties, each missing key taking its default; Theme is stored but not
    // applied. Hexagonal and trapezoidal displays get an even SegmentWidth and SegmentHeight.
    // Ends with a rebuild of every drawing resource (no value is painted).
    void ReadProperties(const forms::PropertyBag& bag);
    // Writes all 45 properties; those equal to their defaults are not stored.
    void WriteProperties(forms::PropertyBag& bag) const;

    // The control's persistent drawing surface, drawn first if the control held back its drawing
    // while hidden.
    const QImage& surfaceImage();

    // Every property's getter Name() and setter SetName, one pair per row of the property table.
    // SetTheme with 1 to 6 applies a preset (and its size); any number repaints the whole control.
    // SetValue repaints only the cells whose character changes (or all of them when the sign
    // changes); the text is kept upper-cased and with a "0" before a leading ".".
#define KELVANE_MORPH_PROPERTY(Name, member, Type, initial, then, description)                               \
    Type Name() const {                                                                                      \
        return p_.member;                                                                                    \
    }                                                                                                        \
    void Set##Name(SetterArgument<Type> v);
#include "segmentdisplay/morph_display_properties.def"
#undef KELVANE_MORPH_PROPERTY

    // While one lives, a setter whose change needs a rebuild stores its value and tells the
    // container as always, but the rebuild (every cell repainted) waits until the last one ends,
    // and comes once; a setter that does anything else does the waiting rebuild first. For a host
    // that sets several layout properties in a row: the picture is the one each rebuild in turn
    // would have left.
    class RebuildOnce {
    public:
        explicit RebuildOnce(MorphDisplay& display);
        ~RebuildOnce();
        RebuildOnce(const RebuildOnce&) = delete;
        RebuildOnce& operator=(const RebuildOnce&) = delete;

    private:
        MorphDisplay& display_;
    };

    // The colour a stored colour draws with, 0x00BBGGRR; system colours come from the application's
    // palette, and a colour that cannot be translated gives 0xFFFFFFFF.
    static std::uint32_t TranslateColor(Colour colour);

    // The width and height of one digit cell of a segment style (0 hexagonal, 1 trapezoidal,
    // 2 rectangular) with segments H long and W thick, G apart; none for another style.
    static std::optional<QSize> CellSize(int style, int H, int W, int G);

    // The one-line description of a property for a designer's property list; empty for the four
    // 3D segment properties and for names that are not properties.
    static QString Description(const QString& property);

signals:
    // A property changed through its setter (the host marks its settings modified).
    void propertyChanged(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Properties {
#define KELVANE_MORPH_PROPERTY(Name, member, Type, initial, then, description) Type member = initial;
#include "segmentdisplay/morph_display_properties.def"
#undef KELVANE_MORPH_PROPERTY
    };
    using RegionTable = std::array<QRegion, 10>;

    // What a setter does after storing its value. Most tell the container first; the two named
    // ...ThenTell draw first and tell it afterwards.
    enum class Then {
        Nothing,
        Rebuild,              // Rebuild, then every cell repainted
        Redraw,               // background, border and shape, every cell repainted
        GradientRedraw,       // the background gradient made again, then Redraw
        RebuildRedraw,        // Rebuild, then Redraw
        PictureRebuild,       // the back buffer takes the new picture, then as Rebuild
        Value,                // every cell repainted
        Theme,                // a preset applied (1 to 6), then Rebuild, Redraw and every cell
        RebuildThenTell,      // as Rebuild
        ChangedCellsThenTell, // only the cells whose character changed repainted
    };
    void Changed(const char* name, Then then);
    void RebuildIfHeld();
    // The steps of drawing, in the order they run: a rebuild, the background gradient made again,
    // a redraw (background, border, shape and every cell), and then every cell, or only the cells
    // whose character changed.
    enum Step : unsigned { kRebuild = 1, kGradient = 2, kRedraw = 4, kEveryCell = 8, kChangedCells = 16 };
    static unsigned StepsOf(Then then);
    void Draw(unsigned steps);
    // While the control is hidden nothing is drawn: a resize or a setter only notes its steps, and
    // they run once, at the size and with the properties the control then has, when it is shown,
    // painted or asked for its surface. A hidden window's displays are sized and set several times
    // while it is built; drawing each time went unseen.
    bool HoldDrawing(unsigned steps);
    void DrawHeld();
    void ApplyPreset(int theme);

    void Initialize();
    void Terminate();
    void Rebuild();
    void Redraw();
    int ScaleWidth() const {
        return width();
    }
    int ScaleHeight() const {
        return height();
    }
    void EnsureSurface();
    void ResetThousandsMarks();
    void CreateMemoryDCs();
    void CreateBrushes();
    void CreateGradients();
    void CreateSegmentGradients();
    void CreateBackgroundGradient();
    void PaintBackground();
    void PaintBackgroundPicture();
    void StretchPicture();
    bool CreatePicturePatternBrush(const QImage& picture);
    void TilePattern(QImage& surface, int left, int top, int right, int bottom);
    void DeletePatternBrush() {
        patternBrush_ = QImage();
    }
    static bool HasPicture(const QImage& picture) {
        return !picture.isNull() && picture.width() != 0 && picture.height() != 0;
    }
    void PaintBorderAndShape();
    void CreateSegmentRegions();
    void CalcLayout();

    void DrawDigit(int style, QChar c, const RegionTable& table, int x, int y, int h, int w, int g,
                   int cellWidth, int cellHeight);
    void PaintSegment(const RegionTable& table, int slot, int x, int y, char state);
    void PaintShape(const QRegion& shape, int slot, int x, int y, char state);
    void RestoreInside(const QRegion& region);
    void RestoreRect(int x, int y, int w, int h);

    // The value kept upper-cased and with a "0" before a leading ".".
    void NormaliseValue();
    void ShowValue(bool forced);
    // Repaints the part of the control where the surface differs from what was last shown.
    void Present();
    void DrawMainValue(const QString& mantissa, bool forced);
    void DrawExponentValue(const QString& exponent, bool forced);
    void MarkThousandsSeparators(const QString& t);
    void DrawThousandsSeparators();
    // Where the thousands separator after main cell i goes; false for a shape number without one.
    bool ThousandsSeparatorPlace(int i, int& x, int& y) const;
    // Paints the lit separators, point and colon again, over cells repainted after them.
    void RepaintMarksOverCells();
    void UpdateDecimalPoint(QString& t);
    void UpdateColon(QString& t);
    bool MainFieldValid() const {
        return p_.numDigits >= 1 && p_.numDigits <= kMaxDigits;
    }
    bool ExponentFieldValid() const {
        return p_.numDigitsExp >= 0 && p_.numDigitsExp <= kMaxDigitsExp;
    }

    Properties p_;

    // The control's persistent surface and the off-screen surfaces (null when 0 x 0).
    QImage surface_;
    QImage shown_; // the surface as last handed to the screen
    QImage backBuffer_;
    QImage horzSegmentSurface_;
    QImage vertSegmentSurface_;
    QImage horzSegmentSurfaceExp_;
    QImage vertSegmentSurfaceExp_;
    QImage dotSurface_;

    GradientImage backGradient_;
    GradientImage horzSegmentGradient_;
    GradientImage vertSegmentGradient_;
    GradientImage horzSegmentGradientExp_;
    GradientImage vertSegmentGradientExp_;
    QImage patternBrush_; // the tiled picture's pixels, null when none

    // Solid fill colours (as screen pixels) and which pair the value being shown uses.
    QRgb litBrush_ = 0, burnInBrush_ = 0, litBrushNeg_ = 0, burnInBrushNeg_ = 0;
    const QRgb* currentLitBrush_ = &litBrush_;
    const QRgb* currentBurnInBrush_ = &burnInBrush_;

    RegionTable segmentRegions_;
    RegionTable segmentRegionsExp_;
    QRegion ring_; // the border ring as last painted, and its colour
    QRgb ringColour_ = 0;
    QRegion colonDot_; // the colon's dots are squares whatever the decimal separator
    std::array<int, kMaxDigits> digitLeft_{};
    std::array<int, kMaxDigitsExp> digitLeftExp_{};
    int cellWidth_ = 0, cellHeight_ = 0, cellWidthExp_ = 0, cellHeightExp_ = 0;
    std::vector<bool> thousandsMarks_;

    QString lastMainText_;
    QString lastExponentText_;
    bool showingNegative_ = false;
    bool drawingExponent_ = false;
    int pointLeft_ = -1, pointTop_ = 0;
    int colonLeft_ = -1, colonTop_ = 0, colonLeft2_ = 0, colonTop2_ = 0;
    bool pictureChanged_ = false;
    unsigned held_ = 0;           // the steps of drawing held back while hidden (Step)
    int rebuildHolds_ = 0;        // RebuildOnce scopes alive
    bool rebuildWaiting_ = false; // a setter's rebuild held by them
};

} // namespace kelvane::segmentdisplay
