// Renders the picture button in each of its states and a few line-sweep gradients to PNG files in
// the build folder, so that the look can be checked by eye.
#include "controls/button.h"
#include "controls/line_sweep_gradient.h"

#include "platform/forms/message_boxes.h"

#include <QCoreApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>

#include <gtest/gtest.h>

using kelvane::controls::Button;
using kelvane::controls::clsGradient;
using kelvane::controls::Picture;

namespace {

// The Lamp fills its corners with this colour, so a masked button shows the plate there.
const QColor kKey(255, 0, 255);

QString GalleryDir() {
    // The folder comes from the KELVANE_GALLERY_DIR macro, which the build must define; mkpath
    // creates the folder and also succeeds if it already exists.
    const QString dir = QStringLiteral(KELVANE_GALLERY_DIR);
    QDir().mkpath(dir);
    return dir;
}

void Save(const QImage& image, const QString& name, int zoom) {
    ASSERT_FALSE(image.isNull()) << name.toStdString();
    // Fast scaling copies each pixel into a zoom by zoom block, so a 64 by 48 face at zoom 4 is
    // saved as 256 by 192 with sharp edges.
    const QImage big = image.scaled(image.size() * zoom, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    EXPECT_TRUE(big.save(GalleryDir() + "/" + name + ".png")) << name.toStdString();
}

// A round lamp in a dark bezel on the key colour, lit in the given colour.
QImage Lamp(QColor lit) {
    QImage img(40, 40, QImage::Format_RGB32);
    img.fill(kKey);
    QPainter p(&img);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 44));
    // The bezel disc has radius 18, leaving the key colour in the corners of the 40 by 40 picture.
    p.drawEllipse(QPoint(20, 20), 18, 18);
    // The gradient's centre sits up and left of the disc's centre, so the lightest part falls
    // there as a highlight.
    QRadialGradient glow(QPointF(16, 15), 16);
    glow.setColorAt(0, lit.lighter(170));
    glow.setColorAt(1, lit.darker(160));
    p.setBrush(glow);
    p.drawEllipse(QPoint(20, 20), 13, 13);
    return img;
}

// Brushed dark metal.
QImage Plate(QSize size) {
    QImage img(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        // Brightness falls by one every two rows, with a ripple of 0 to 4 from (y * 7) % 5; for
        // example, y = 0 gives 70 and y = 47 gives 70 - 23 + 4 = 51, with blue always 6 higher.
        const int v = 70 - y / 2 + ((y * 7) % 5);
        for (int x = 0; x < size.width(); ++x)
            img.setPixel(x, y, qRgb(v, v, v + 6));
    }
    return img;
}

void Send(Button& b, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent e(type, at, b.mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&b, &e);
}

} // namespace

TEST(Gallery, ButtonStates) {
    struct State {
        const char* name;
        bool selected, hover, pressed, mask;
    };
    // no_mask draws the lamp with masking off, so its key-coloured corners show over the plate.
    for (const State s :
         {State{"normal", false, false, false, true}, State{"hover", false, true, false, true},
          State{"pressed", false, true, true, true}, State{"selected", true, true, false, true},
          State{"no_mask", false, false, false, false}}) {
        Button b;
        b.resize(64, 48);
        b.show();
        // The probe always reports the pointer over the button, so the hover set by the move
        // stays.
        b.setPointerProbe([] { return true; });
        b.setButtonColor(QColor(30, 30, 30));
        b.setPictureBack(Plate(b.size()));
        b.setMaskColor(kKey);
        b.setUseMaskColor(s.mask);
        b.setPictureNormal(Picture{Lamp(QColor(120, 60, 20))});
        b.setPictureOver(Picture{Lamp(QColor(255, 150, 40))});
        b.setPictureDown(Picture{Lamp(QColor(255, 60, 20))});
        b.setPictureDisabled(Picture{Lamp(QColor(60, 220, 80))});
        b.setStyle(1);
        b.setSelected(s.selected);
        if (s.hover)
            Send(b, QEvent::MouseMove, QPointF(30, 20), Qt::NoButton, Qt::NoButton);
        if (s.pressed)
            Send(b, QEvent::MouseButtonPress, QPointF(30, 20), Qt::LeftButton, Qt::LeftButton);
        // Each state is saved under its own name, e.g. button_pressed.png.
        Save(b.Face(), QStringLiteral("button_%1").arg(s.name), 4);
    }
}

TEST(Gallery, Gradients) {
    // The box collector records any message the gradient shows, so the test can require that none
    // appeared.
    kelvane::forms::TestMessageBoxes boxes;
    clsGradient g(boxes);
    for (const float angle : {0.0f, 90.0f, 180.0f, 270.0f, 315.0f, 30.0f}) {
        QImage img(160, 100, QImage::Format_RGB32);
        g.setAngle(angle);
        ASSERT_TRUE(g.Draw(img));
        // The file name uses the angle as a whole number, e.g. gradient_315.
        Save(img, QStringLiteral("gradient_%1").arg(int(angle)), 2);
    }
    g.setColor1(0x0040FF); // the destination row's red-orange
    g.setColor2(0x100000);
    g.setAngle(45);
    QImage img(160, 100, QImage::Format_RGB32);
    ASSERT_TRUE(g.Draw(img));
    Save(img, QStringLiteral("gradient_45_orange"), 2);
    // None of the draws above may have shown a message.
    EXPECT_TRUE(boxes.shown().isEmpty());
}
