// The segment display's properties: the setters, the stored settings, the descriptions and the
// presets, all driven by the property table (morph_display_properties.def).
#include "segmentdisplay/morph_display.h"

#include "platform/forms/twips.h"

#include <QHash>

namespace kelvane::segmentdisplay {

MorphDisplay::RebuildOnce::RebuildOnce(MorphDisplay& display) : display_(display) {
    ++display_.rebuildHolds_;
}

MorphDisplay::RebuildOnce::~RebuildOnce() {
    if (--display_.rebuildHolds_ == 0)
        display_.RebuildIfHeld();
}

void MorphDisplay::RebuildIfHeld() {
    if (!rebuildWaiting_)
        return;
    rebuildWaiting_ = false;
    if (!HoldDrawing(kRebuild | kEveryCell))
        Draw(kRebuild | kEveryCell);
}

unsigned MorphDisplay::StepsOf(Then then) {
    switch (then) {
    case Then::Nothing:
        return 0;
    case Then::Rebuild:
    case Then::RebuildThenTell:
    case Then::PictureRebuild:
        return kRebuild | kEveryCell;
    case Then::Redraw:
        return kRedraw;
    case Then::GradientRedraw:
        return kGradient | kRedraw;
    case Then::RebuildRedraw:
        return kRebuild | kRedraw;
    case Then::Value:
        return kEveryCell;
    case Then::Theme:
        return kRebuild | kRedraw | kEveryCell;
    case Then::ChangedCellsThenTell:
        return kChangedCells;
    }
    return 0;
}

void MorphDisplay::Changed(const char* name, Then then) {
    const QString key = QString::fromLatin1(name);
    const bool hidden = !isVisible() && then != Then::Nothing;
    if (!hidden && then == Then::Rebuild && rebuildHolds_ > 0) {
        emit propertyChanged(key);
        rebuildWaiting_ = true;
        return;
    }
    if (!hidden)
        RebuildIfHeld(); // what the earlier setters would have drawn, before this one
    const bool tellFirst = hidden || (then != Then::RebuildThenTell && then != Then::ChangedCellsThenTell);
    if (tellFirst)
        emit propertyChanged(key);
    // What the setter changes besides the picture happens now, hidden or not.
    if (then == Then::PictureRebuild)
        pictureChanged_ = true;
    else if (then == Then::Theme && p_.theme >= 1 && p_.theme <= 6)
        ApplyPreset(p_.theme);
    if (hidden) {
        NormaliseValue();
        HoldDrawing(StepsOf(then));
    } else {
        Draw(StepsOf(then));
    }
    if (!tellFirst)
        emit propertyChanged(key);
}

#define KELVANE_MORPH_PROPERTY(Name, member, Type, initial, then, description)                               \
    void MorphDisplay::Set##Name(SetterArgument<Type> v) {                                                   \
        p_.member = v;                                                                                       \
        Changed(#Name, Then::then);                                                                          \
    }
#include "segmentdisplay/morph_display_properties.def"
#undef KELVANE_MORPH_PROPERTY

void MorphDisplay::ApplyPreset(int theme) {
    struct Preset {
        Colour back, burnIn, lit;
        int style, width, height, widthExp, heightExp, segmentGap, digitGap, digitGapExp, xOffsetExp;
        int twipsWide, twipsHigh;
    };
    static constexpr Preset kPresets[6] = {
        {0, 0x60, 0xFF, 0, 4, 8, 3, 5, 0, 4, 2, 335, 5715, 450},
        {0, 0x60, 0xFF, 0, 4, 12, 4, 8, 1, 6, 2, 490, 8355, 630},
        {0xE0E0E0, 0xD0D0D0, 0, 1, 4, 12, 3, 6, 1, 4, 2, 370, 6525, 570},
        {0xE0E0E0, 0xD0D0D0, 0, 1, 4, 14, 4, 8, 1, 6, 2, 455, 7875, 630},
        {0, 0x505000, 0xFFFF00, 2, 3, 8, 3, 6, 0, 6, 2, 355, 6045, 465},
        {0, 0x5050, 0xFFFF, 2, 2, 4, 2, 4, 0, 4, 3, 195, 3525, 300},
    };
    const Preset& t = kPresets[theme - 1];
    p_.backColor1 = p_.backColor2 = t.back;
    p_.burnInColor = p_.burnInColorNeg = t.burnIn;
    p_.segmentLitColor = p_.segmentLitColorNeg = t.lit;
    p_.segmentStyle = t.style;
    p_.segmentWidth = t.width;
    p_.segmentHeight = t.height;
    p_.segmentWidthExp = t.widthExp;
    p_.segmentHeightExp = t.heightExp;
    p_.interSegmentGap = t.segmentGap;
    p_.interDigitGap = t.digitGap;
    p_.interDigitGapExp = t.digitGapExp;
    p_.xOffsetExp = t.xOffsetExp;
    // Shared by all six.
    p_.backAngle = 90;
    p_.backMiddleOut = true;
    p_.borderColor = 0xFF0000;
    p_.borderWidth = 1;
    p_.curveBottomLeft = p_.curveBottomRight = p_.curveTopLeft = p_.curveTopRight = 0;
    p_.decimalSeparator = 1;
    p_.interSegmentGapExp = 0;
    p_.numDigits = 20;
    p_.numDigitsExp = 4;
    p_.picture = QImage();
    if (theme == 5)
        SetPictureMode(0); // this one step notifies and rebuilds
    else
        p_.pictureMode = 0;
    p_.segmentFillStyle = 1;
    p_.segmentStyleExp = 2;
    p_.showBurnIn = true;
    p_.showExponent = true;
    p_.showThousandsSeparator = false;
    p_.thousandsGrouping = 3;
    p_.thousandsSeparator = 0;
    p_.xOffset = 5;
    p_.yOffset = 5;
    p_.yOffsetExp = 5;
    const int wide = forms::TwipsToPixels(t.twipsWide), high = forms::TwipsToPixels(t.twipsHigh);
    resize(wide, height());
    resize(wide, high);
}

QString MorphDisplay::Description(const QString& property) {
    // Properties without a text have no entry: they answer a null text, as unknown names do.
    static const QHash<QString, QString> kDescriptions = [] {
        QHash<QString, QString> texts;
        const auto add = [&texts](const char* name, const char* text) {
            if (*text != '\0')
                texts.insert(QString::fromLatin1(name), QString::fromUtf8(text));
        };
#define KELVANE_MORPH_PROPERTY(Name, member, Type, initial, then, description) add(#Name, description);
#include "segmentdisplay/morph_display_properties.def"
#undef KELVANE_MORPH_PROPERTY
        return texts;
    }();
    return kDescriptions.value(property);
}

// ---------------------------------------------------------------------------------------------
// Persistence

namespace {

// How each type is stored: colours and the other 32-bit numbers as signed 32-bit integers,
// BorderWidth as a 16-bit one, a picture as an image.
QVariant Stored(float v) {
    return QVariant(v);
}
QVariant Stored(bool v) {
    return QVariant(v);
}
QVariant Stored(qint16 v) {
    return QVariant::fromValue<qint16>(v);
}
QVariant Stored(int v) {
    return QVariant(static_cast<qint32>(v));
}
QVariant Stored(Colour v) {
    return QVariant(static_cast<qint32>(v));
}
QVariant Stored(const QString& v) {
    return QVariant(v);
}
QVariant Stored(const QImage& v) {
    return QVariant(v);
}

// A stored value of the type of def, or def when the key is missing.
template <class T> T Load(const forms::PropertyBag& bag, const char* key, const T& def) {
    const QVariant stored = bag.ReadProperty(QString::fromLatin1(key), Stored(def));
    if constexpr (std::is_same_v<T, int> || std::is_same_v<T, Colour>)
        return static_cast<T>(stored.toInt());
    else
        return stored.value<T>();
}

// A picture is stored as an image or as the bytes of an image file; a missing key is no picture.
template <> QImage Load(const forms::PropertyBag& bag, const char* key, const QImage&) {
    const QVariant stored = bag.ReadProperty(QString::fromLatin1(key));
    if (stored.metaType() == QMetaType::fromType<QImage>())
        return stored.value<QImage>();
    if (stored.metaType() == QMetaType::fromType<QByteArray>())
        return QImage::fromData(stored.toByteArray());
    return QImage();
}

} // namespace

void MorphDisplay::ReadProperties(const forms::PropertyBag& bag) {
    const Properties d;
    // The picture first, then the other 44 in the table's order.
    p_.picture = Load(bag, "Picture", d.picture);
#define KELVANE_MORPH_PROPERTY(Name, member, Type, initial, then, description)                               \
    if constexpr (!std::is_same_v<Type, QImage>)                                                             \
        p_.member = Load<Type>(bag, #Name, d.member);
#include "segmentdisplay/morph_display_properties.def"
#undef KELVANE_MORPH_PROPERTY
    // Theme is stored only: the individual properties stand.

    // The hexagonal and trapezoidal shapes are drawn symmetrically only with even sizes.
    if (p_.segmentStyle == 0 || p_.segmentStyle == 1) {
        if (p_.segmentWidth % 2 != 0)
            ++p_.segmentWidth;
        if (p_.segmentHeight % 2 != 0)
            ++p_.segmentHeight;
    }
    if (!HoldDrawing(kRebuild))
        Rebuild();
}

void MorphDisplay::WriteProperties(forms::PropertyBag& bag) const {
    const Properties d;
#define KELVANE_MORPH_PROPERTY(Name, member, Type, initial, then, description)                               \
    bag.WriteProperty(QStringLiteral(#Name), Stored(p_.member), Stored(d.member));
#include "segmentdisplay/morph_display_properties.def"
#undef KELVANE_MORPH_PROPERTY
}

} // namespace kelvane::segmentdisplay
