// MorphDisplay: the seven-segment display control. It shows a text (Value) as lit segments in
// NumDigits main cells and NumDigitsExp exponent cells, over a gradient or picture background with
// a border ring and rounded window corners. All drawing goes into an off-screen 32-bit image (the
// control's persistent surface) that paintEvent copies to the screen; a value change repaints
// only the cells whose character changed.
//
// Its surface is 45 properties, each with a getter named as the property and a setter Set<Name>.
// A host gives an instance its stored settings by constructing it from a PropertyBag (or calling
// ReadProperties) and saves them with WriteProperties; a property equal to its default is not
// stored. Every setter stores the value unchecked, emits propertyChanged(name) and then rebuilds or
// repaints as much as that property needs.
#pragma once

#include "platform/forms/property_bag.h"
#include "segmentdisplay/gradient.h"

#include <QImage>
#include <QRegion>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <vector>

namespace kelvane::segmentdisplay {

// A colour as the display stores it: 0x00BBGGRR, or a system colour with the top bit set
// (0x80000000 | index, for example 0x8000000F for the button face).
using Colour = std::uint32_t;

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

    // The control's persistent drawing surface, as last drawn.
    const QImage& surfaceImage() const { return surface_; }

    float BackAngle() const { return p_.backAngle; }
    Colour BackColor1() const { return p_.backColor1; }
    Colour BackColor2() const { return p_.backColor2; }
    bool BackMiddleOut() const { return p_.backMiddleOut; }
    Colour BorderColor() const { return p_.borderColor; }
    qint16 BorderWidth() const { return p_.borderWidth; }
    Colour BurnInColor() const { return p_.burnInColor; }
    Colour BurnInColorNeg() const { return p_.burnInColorNeg; }
    int CurveBottomLeft() const { return p_.curveBottomLeft; }
    int CurveBottomRight() const { return p_.curveBottomRight; }
    int CurveTopLeft() const { return p_.curveTopLeft; }
    int CurveTopRight() const { return p_.curveTopRight; }
    int DecimalSeparator() const { return p_.decimalSeparator; }
    int InterDigitGap() const { return p_.interDigitGap; }
    int InterDigitGapExp() const { return p_.interDigitGapExp; }
    int InterSegmentGap() const { return p_.interSegmentGap; }
    int InterSegmentGapExp() const { return p_.interSegmentGapExp; }
    int NumDigits() const { return p_.numDigits; }
    int NumDigitsExp() const { return p_.numDigitsExp; }
    QImage Picture() const { return p_.picture; }
    int PictureMode() const { return p_.pictureMode; }
    float Seg3DAngle() const { return p_.seg3DAngle; }
    Colour Seg3DColor1() const { return p_.seg3DColor1; }
    Colour Seg3DColor2() const { return p_.seg3DColor2; }
    bool Seg3DMiddleOut() const { return p_.seg3DMiddleOut; }
    int SegmentFillStyle() const { return p_.segmentFillStyle; }
    int SegmentHeight() const { return p_.segmentHeight; }
    int SegmentHeightExp() const { return p_.segmentHeightExp; }
    Colour SegmentLitColor() const { return p_.segmentLitColor; }
    Colour SegmentLitColorNeg() const { return p_.segmentLitColorNeg; }
    int SegmentStyle() const { return p_.segmentStyle; }
    int SegmentStyleExp() const { return p_.segmentStyleExp; }
    int SegmentWidth() const { return p_.segmentWidth; }
    int SegmentWidthExp() const { return p_.segmentWidthExp; }
    bool ShowBurnIn() const { return p_.showBurnIn; }
    bool ShowExponent() const { return p_.showExponent; }
    bool ShowThousandsSeparator() const { return p_.showThousandsSeparator; }
    int Theme() const { return p_.theme; }
    int ThousandsGrouping() const { return p_.thousandsGrouping; }
    int ThousandsSeparator() const { return p_.thousandsSeparator; }
    QString Value() const { return p_.value; }
    int XOffset() const { return p_.xOffset; }
    int XOffsetExp() const { return p_.xOffsetExp; }
    int YOffset() const { return p_.yOffset; }
    int YOffsetExp() const { return p_.yOffsetExp; }

    void SetBackAngle(float v);
    void SetBackColor1(Colour v);
    void SetBackColor2(Colour v);
    void SetBackMiddleOut(bool v);
    void SetBorderColor(Colour v);
    void SetBorderWidth(qint16 v);
    void SetBurnInColor(Colour v);
    void SetBurnInColorNeg(Colour v);
    void SetCurveBottomLeft(int v);
    void SetCurveBottomRight(int v);
    void SetCurveTopLeft(int v);
    void SetCurveTopRight(int v);
    void SetDecimalSeparator(int v);
    void SetInterDigitGap(int v);
    void SetInterDigitGapExp(int v);
    void SetInterSegmentGap(int v);
    void SetInterSegmentGapExp(int v);
    void SetNumDigits(int v);
    void SetNumDigitsExp(int v);
    void SetPicture(const QImage& v);
    void SetPictureMode(int v);
    void SetSeg3DAngle(float v);
    void SetSeg3DColor1(Colour v);
    void SetSeg3DColor2(Colour v);
    void SetSeg3DMiddleOut(bool v);
    void SetSegmentFillStyle(int v);
    void SetSegmentHeight(int v);
    void SetSegmentHeightExp(int v);
    void SetSegmentLitColor(Colour v);
    void SetSegmentLitColorNeg(Colour v);
    void SetSegmentStyle(int v);
    void SetSegmentStyleExp(int v);
    void SetSegmentWidth(int v);
    void SetSegmentWidthExp(int v);
    void SetShowBurnIn(bool v);
    void SetShowExponent(bool v);
    void SetShowThousandsSeparator(bool v);
    // 1 to 6 apply a preset (and its size); any number repaints the whole control.
    void SetTheme(int v);
    void SetThousandsGrouping(int v);
    void SetThousandsSeparator(int v);
    // Repaints only the cells whose character changes (or all of them when the sign changes).
    // The text is kept upper-cased and with a "0" before a leading ".".
    void SetValue(const QString& v);
    void SetXOffset(int v);
    void SetXOffsetExp(int v);
    void SetYOffset(int v);
    void SetYOffsetExp(int v);

    // The colour a stored colour draws with, 0x00BBGGRR; system colours come from the application's
    // palette, and a colour that cannot be translated gives 0xFFFFFFFF.
    static std::uint32_t TranslateColor(Colour colour);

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
        float backAngle = 90;
        Colour backColor1 = 0;
        Colour backColor2 = 0;
        bool backMiddleOut = true;
        Colour borderColor = 0xFF0000;
        qint16 borderWidth = 1;
        Colour burnInColor = 0x505000;
        Colour burnInColorNeg = 0x505000;
        int curveBottomLeft = 0;
        int curveBottomRight = 0;
        int curveTopLeft = 0;
        int curveTopRight = 0;
        int decimalSeparator = 1;
        int interDigitGap = 6;
        int interDigitGapExp = 2;
        int interSegmentGap = 0;
        int interSegmentGapExp = 0;
        int numDigits = 20;
        int numDigitsExp = 4;
        QImage picture;
        int pictureMode = 0;
        float seg3DAngle = 90;
        Colour seg3DColor1 = 0;
        Colour seg3DColor2 = 0xC0C0C0;
        bool seg3DMiddleOut = true;
        int segmentFillStyle = 1;
        int segmentHeight = 8;
        int segmentHeightExp = 6;
        Colour segmentLitColor = 0xFFFF00;
        Colour segmentLitColorNeg = 0xFFFF00;
        int segmentStyle = 2;
        int segmentStyleExp = 2;
        int segmentWidth = 3;
        int segmentWidthExp = 3;
        bool showBurnIn = true;
        bool showExponent = true;
        bool showThousandsSeparator = false;
        int theme = 5;
        int thousandsGrouping = 3;
        int thousandsSeparator = 0;
        QString value = QStringLiteral("1234567890");
        int xOffset = 5;
        int xOffsetExp = 355;
        int yOffset = 5;
        int yOffsetExp = 5;
    };
    using RegionTable = std::array<QRegion, 10>;

    // What a setter does after storing its value.
    enum class Then { Nothing, Rebuild, Redraw, GradientRedraw, RebuildRedraw, Value };
    void Changed(const char* name, Then then);
    void ApplyPreset(int theme);

    void Initialize();
    void Terminate();
    void Rebuild();
    void Redraw();
    int ScaleWidth() const { return width(); }
    int ScaleHeight() const { return height(); }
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
    void DeletePatternBrush() { patternBrush_ = QImage(); }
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

    void ShowValue(bool forced);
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
    bool MainFieldValid() const { return p_.numDigits >= 1 && p_.numDigits <= kMaxDigits; }
    bool ExponentFieldValid() const { return p_.numDigitsExp >= 0 && p_.numDigitsExp <= kMaxDigitsExp; }

    Properties p_;

    // The control's persistent surface and the off-screen surfaces (null when 0 x 0).
    QImage surface_;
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
};

} // namespace kelvane::segmentdisplay
