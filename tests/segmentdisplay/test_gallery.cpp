// Renders the display's presets and its three segment shapes in each fill style to PNG files in the
// build folder, so that the look can be checked by eye. The clock's rows, as the time machine makes
// them, are rendered by the time machine's own test (tests/timetravel/test_render.cpp).
#include "segmentdisplay/morph_display.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>

using kelvane::forms::PropertyBag;
using kelvane::segmentdisplay::MorphDisplay;

namespace {

QString GalleryDir() {
    const QString dir = QStringLiteral(KELVANE_GALLERY_DIR);
    QDir().mkpath(dir);
    return dir;
}

// Shows the control at its size on a window and returns what it drew, enlarged 3 times for the eye.
QImage Render(MorphDisplay& display, const QString& value) {
    QWidget window;
    const QSize size = display.size();
    display.setParent(&window);
    display.setGeometry(0, 0, size.width(), size.height());
    window.resize(size);
    window.show();
    display.show();
    display.SetValue(value);
    const QImage& surface = display.surfaceImage();
    const QImage enlarged = surface.scaled(surface.size() * 3, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    display.setParent(nullptr);
    return enlarged;
}

void Save(const QImage& image, const QString& name) {
    ASSERT_FALSE(image.isNull()) << name.toStdString();
    EXPECT_TRUE(image.save(GalleryDir() + "/" + name + ".png")) << name.toStdString();
}

} // namespace

TEST(Gallery, EveryPreset) {
    for (int theme = 1; theme <= 6; ++theme) {
        MorphDisplay display{PropertyBag()};
        display.SetTheme(theme); // gives the control its preset size
        Save(Render(display, "-1234.5E-12"), QString("theme%1").arg(theme));
    }
}

TEST(Gallery, EveryShapeInEveryFillStyle) {
    static const char* kShapes[] = {"hexagonal", "trapezoidal", "rectangular"};
    static const char* kFills[] = {"outline", "filled", "3d"};
    for (int shape = 0; shape < 3; ++shape) {
        for (int fill = 0; fill < 3; ++fill) {
            PropertyBag bag;
            bag.WriteProperty("NumDigits", 11);
            bag.WriteProperty("SegmentStyle", shape);
            bag.WriteProperty("SegmentStyleExp", shape);
            bag.WriteProperty("SegmentFillStyle", fill);
            bag.WriteProperty("SegmentHeight", 12);
            bag.WriteProperty("SegmentWidth", 4);
            bag.WriteProperty("SegmentHeightExp", 8);
            bag.WriteProperty("SegmentWidthExp", 2);
            bag.WriteProperty("InterSegmentGap", 1);
            bag.WriteProperty("XOffsetExp", 270);
            bag.WriteProperty("BackColor1", 0x202020);
            bag.WriteProperty("BackColor2", 0x000000);
            bag.WriteProperty("Seg3DColor1", 0x004000);
            bag.WriteProperty("Seg3DColor2", 0x40FF40);
            bag.WriteProperty("SegmentLitColor", 0x40FF40);
            bag.WriteProperty("BurnInColor", 0x203020);
            bag.WriteProperty("CurveTopLeft", 6);
            bag.WriteProperty("CurveTopRight", 6);
            bag.WriteProperty("CurveBottomLeft", 6);
            bag.WriteProperty("CurveBottomRight", 6);
            bag.WriteProperty("BorderWidth", 2);
            MorphDisplay display{bag};
            display.resize(330, 44);
            Save(Render(display, "8.9-AbCdEFP7E+12"), QString("%1-%2").arg(kShapes[shape], kFills[fill]));
        }
    }
}

TEST(Gallery, SeparatorsAndColon) {
    MorphDisplay display{PropertyBag()};
    display.SetTheme(2);
    display.SetShowThousandsSeparator(true);
    Save(Render(display, "-1234567.89E+5"), "separators-comma");
    display.SetThousandsSeparator(1);
    display.SetDecimalSeparator(0);
    Save(Render(display, "1234567.89"), "separators-period");
    display.SetShowThousandsSeparator(false);
    Save(Render(display, "12:34"), "colon");
}
