// The picture button: where the face sits, which picture each state shows, double clicks, the hover
// poll while pressed, the key colour, and what it stores in the host's property bag.
#include "controls/button.h"
#include "solid_image.h"

#include "platform/forms/property_bag.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

using kelvane::controls::Button;
using kelvane::controls::Picture;
using kelvane::forms::PropertyBag;

using kelvane::controls::test::solid;

namespace {

// kBack is the button colour, and each state picture has its own colour, so one pixel of the face
// shows which picture, if any, was painted there.
const QColor kBack(0, 0, 0);
const QColor kNormal(200, 0, 0);
const QColor kDown(0, 200, 0);
const QColor kOver(0, 0, 200);
const QColor kSelected(200, 200, 0);

// A shown button of the given size on a black background, painting its state pictures.
std::unique_ptr<Button> makeButton(int w, int h) {
    auto b = std::make_unique<Button>();
    b->resize(w, h);
    b->show();
    b->setButtonColor(kBack);
    // Style 1 paints the state pictures; PictureOfEachState shows that style 0 paints only the
    // background.
    b->setStyle(1);
    return b;
}

void mouse(Button& b, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held,
           Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // The global position is mapped from the local point, so both positions in the event describe
    // the same place.
    QMouseEvent e(type, at, b.mapToGlobal(at), button, held, mods);
    QCoreApplication::sendEvent(&b, &e);
}
void press(Button& b, QPointF at, Qt::MouseButton button = Qt::LeftButton,
           Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // On a press, the pressed button is also the only button held.
    mouse(b, QEvent::MouseButtonPress, at, button, button, mods);
}
void release(Button& b, QPointF at, Qt::MouseButton button = Qt::LeftButton) {
    // After a release, no button is held.
    mouse(b, QEvent::MouseButtonRelease, at, button, Qt::NoButton);
}
// A move has no button of its own; held lists the buttons down while dragging, which the
// pointer-away test relies on.
void moveTo(Button& b, QPointF at, Qt::MouseButtons held = Qt::NoButton) {
    mouse(b, QEvent::MouseMove, at, Qt::NoButton, held);
}

QColor centre(const Button& b) {
    // With the default centring, a 10 by 10 picture on a 30 by 30 button covers 10 to 19 on each
    // axis, so (15, 15) always falls inside the picture.
    return b.Face().pixelColor(b.width() / 2, b.height() / 2);
}

} // namespace

TEST(Button, PlacementOfTheFace) {
    // Every pixel of the face picture names its own place (red x, green y), so the place of the
    // picture's corner can be read off the face even where it lies outside the button.
    struct Case {
        // sw and sh are the button size and pw and ph the picture size; x and y are where the
        // picture's top-left corner should land, and drawnW and drawnH give the extent of the
        // pixels actually painted.
        int align, sw, sh, pw, ph;
        Picture::Type type;
        bool mask;
        int x, y, drawnW, drawnH;
    };
    const auto B = Picture::Type::Bitmap, I = Picture::Type::Icon;
    // Centring uses floor((button - picture) / 2): 100 and 48 give 26, 41 and 48 give -3.5, which
    // floors to -4, and a 100 picture placed as 101 on 120 gives 9.5, which floors to 9. Aligned
    // edges sit 3 pixels in at the top or left and 4 at the bottom or right, e.g. bottom y = 40 -
    // 16 - 4 = 20.
    const std::vector<Case> cases = {
        {0, 100, 100, 48, 48, B, false, 26, 26, 48, 48},   // small pictures keep their size
        {0, 120, 120, 100, 100, B, false, 9, 9, 100, 100}, // placed as 101 by 101, drawn in its own size
        {0, 120, 120, 100, 100, B, true, 9, 9, 100, 100},  // the keyed copy reads no more than there is
        {0, 120, 120, 100, 100, I, true, 9, 9, 101, 101},  // an icon is stretched to the placed size
        {0, 41, 41, 48, 48, B, false, -4, -4, 41, 41},     // -3.5 rounds down
        {1, 100, 60, 20, 20, B, false, 40, 3, 20, 20},     // top
        {2, 60, 40, 16, 16, B, false, 22, 20, 16, 16},     // bottom
        {3, 60, 40, 16, 16, B, false, 3, 12, 16, 16},      // left
        {4, 60, 40, 16, 16, B, false, 40, 12, 16, 16},     // right
        {7, 60, 40, 16, 16, B, false, 0, 0, 16, 16},       // any other value: the corner
        {-1, 60, 40, 16, 16, B, false, 0, 0, 16, 16},
    };
    for (const Case& c : cases) {
        QImage picture(c.pw, c.ph, QImage::Format_RGB32);
        for (int y = 0; y < c.ph; ++y)
            for (int x = 0; x < c.pw; ++x)
                picture.setPixel(x, y, qRgb(x, y, 77));
        auto b = makeButton(c.sw, c.sh);
        // The mask colour's blue of 3 never equals the picture's blue of 77, so keying leaves
        // every pixel in and only the copy's size can differ.
        b->setMaskColor(QColor(1, 2, 3));
        b->setUseMaskColor(c.mask);
        b->setPictureAlign(c.align);
        b->setPictureNormal(Picture{picture, c.type});
        QRect drawn;
        const QImage& face = b->Face();
        // The background is black, so pixels with blue 77 come only from the picture; their
        // bounding rectangle is the drawn area.
        for (int y = 0; y < face.height(); ++y)
            for (int x = 0; x < face.width(); ++x)
                if (qBlue(face.pixel(x, y)) == 77)
                    drawn |= QRect(x, y, 1, 1);
        ASSERT_FALSE(drawn.isEmpty()) << "align " << c.align;
        const QRgb first = face.pixel(drawn.topLeft());
        // Each picture pixel stores its own x in red and y in green, so subtracting them locates
        // the picture's origin even when it is clipped. At -4, the face's pixel (0, 0) holds red
        // 4, and 0 - 4 = -4.
        EXPECT_EQ(drawn.x() - qRed(first), c.x) << "align " << c.align << " picture " << c.pw;
        EXPECT_EQ(drawn.y() - qGreen(first), c.y) << "align " << c.align << " picture " << c.pw;
        EXPECT_EQ(drawn.size(), QSize(c.drawnW, c.drawnH)) << "align " << c.align << " picture " << c.pw;
    }
}

TEST(Button, PictureOfEachState) {
    struct Case {
        const char* what;
        bool selected, hover;
        Qt::MouseButton press;
        QColor shown;
    };
    const std::vector<Case> cases = {
        {"normal", false, false, Qt::NoButton, kNormal},
        {"hover", false, true, Qt::NoButton, kOver},
        {"pressed", false, false, Qt::LeftButton, kDown},
        {"pressed while hovering", false, true, Qt::LeftButton, kDown},
        {"middle button presses too", false, true, Qt::MiddleButton, kDown},
        {"right button does not press", false, true, Qt::RightButton, kOver},
        {"selected", true, false, Qt::NoButton, kSelected},
        {"selected while hovering", true, true, Qt::NoButton, kSelected},
        {"selected and pressed", true, true, Qt::LeftButton, kDown},
    };
    for (const Case& c : cases) {
        auto b = makeButton(30, 30);
        b->setPictureNormal(Picture{solid(10, 10, kNormal)});
        b->setPictureDown(Picture{solid(10, 10, kDown)});
        b->setPictureOver(Picture{solid(10, 10, kOver)});
        // The selected state shows the disabled picture, so that picture gets the kSelected
        // colour.
        b->setPictureDisabled(Picture{solid(10, 10, kSelected)});
        b->setSelected(c.selected);
        // The probe always reports the pointer over the button, so a hover, once entered, is kept.
        b->setPointerProbe([] { return true; });
        if (c.hover)
            moveTo(*b, QPointF(15, 15));
        if (c.press != Qt::NoButton)
            press(*b, QPointF(15, 15), c.press);
        EXPECT_EQ(centre(*b), c.shown) << c.what;
        // (2, 2) lies outside the centred picture, so it shows the button colour in every state.
        EXPECT_EQ(b->Face().pixelColor(2, 2), kBack) << c.what;

        // Style 0 shows the background only, whatever the state.
        b->setStyle(0);
        EXPECT_EQ(centre(*b), kBack) << c.what;
    }

    // A hover face that is none shows the normal one; an empty one shows nothing over the background.
    auto b = makeButton(30, 30);
    b->setPictureNormal(Picture{solid(10, 10, kNormal)});
    b->setPointerProbe([] { return true; });
    moveTo(*b, QPointF(15, 15));
    // With no hover picture set at all, the hover state falls back to the normal picture.
    ASSERT_TRUE(b->Over());
    EXPECT_EQ(centre(*b), kNormal);
    b->setPictureOver(Picture{});
    // An empty hover picture, unlike none, paints nothing over the background.
    EXPECT_EQ(centre(*b), kBack);
    // Reset empties the pictures but does not repaint, so the face keeps what was last drawn, here
    // already the background.
    b->Reset(); // every state picture empty now, but no repaint yet
    EXPECT_EQ(centre(*b), kBack);
    b->setPictureOver(std::nullopt);
    EXPECT_EQ(centre(*b), kBack) << "the normal face is empty after Reset";
}

TEST(Button, DoubleClicks) {
    // Through the window system: widgets get a double click as press, release, double click,
    // release, and the double click presses the button again.
    struct Case {
        Qt::MouseButton button;
        int code, clicks;
    };
    // The left button reports code 1 and clicks on each of its two releases; the right button
    // reports code 2 and never clicks.
    for (const Case c : {Case{Qt::LeftButton, 1, 2}, Case{Qt::RightButton, 2, 0}}) {
        auto b = makeButton(30, 30);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(b.get()));
        QSignalSpy down(b.get(), &Button::MouseDown);
        QSignalSpy up(b.get(), &Button::MouseUp);
        QSignalSpy click(b.get(), &Button::Click);
        // Shift is held throughout, which MouseDown reports as 1 in its second argument, followed
        // by the position as floats.
        QTest::mouseDClick(b->windowHandle(), c.button, Qt::ShiftModifier, QPoint(10, 12));
        // The final release leaves the button unpressed.
        EXPECT_FALSE(b->Pressed());
        ASSERT_EQ(down.count(), 2) << c.code;
        for (const QList<QVariant>& args : down)
            EXPECT_EQ(args, QList<QVariant>({c.code, 1, 10.0f, 12.0f}));
        EXPECT_EQ(up.count(), 2);
        EXPECT_EQ(click.count(), c.clicks);
    }
}

TEST(Button, PressedFaceWhileThePointerIsAway) {
    for (const bool releaseInside : {true, false}) {
        auto b = makeButton(30, 30);
        b->setPictureNormal(Picture{solid(10, 10, kNormal)});
        b->setPictureDown(Picture{solid(10, 10, kDown)});
        b->setPictureOver(Picture{solid(10, 10, kOver)});
        bool pointerOver = true;
        // The probe reads pointerOver by reference, so the test decides what each timer tick sees.
        b->setPointerProbe([&] { return pointerOver; });
        QSignalSpy in(b.get(), &Button::MouseIn);
        QSignalSpy out(b.get(), &Button::MouseOut);
        QSignalSpy click(b.get(), &Button::Click);

        moveTo(*b, QPointF(5, 5));
        // Entering the button starts the hover poll.
        ASSERT_TRUE(b->OverTimer().Enabled());
        // Control is held here; the later MouseOut reports it as 2.
        press(*b, QPointF(5, 5), Qt::LeftButton, Qt::ControlModifier);
        EXPECT_TRUE(b->OverTimer().fire());
        EXPECT_TRUE(b->Over()) << "still under the pointer";

        // The drag leaves with the left button still held; only the next tick, seeing the probe
        // false, ends the hover.
        moveTo(*b, QPointF(50, 5), Qt::LeftButton);
        pointerOver = false;
        b->OverTimer().fire();
        // That tick clears Over, stops the timer and emits one MouseOut, yet the button stays
        // pressed and shows its normal face.
        EXPECT_FALSE(b->Over());
        EXPECT_FALSE(b->OverTimer().Enabled());
        EXPECT_TRUE(b->Pressed());
        EXPECT_EQ(centre(*b), kNormal) << "shown released while away";
        ASSERT_EQ(out.count(), 1);
        EXPECT_EQ(out.at(0).at(0).toInt(), 2) << "the shift state of the press";

        if (releaseInside) {
            pointerOver = true;
            // Coming back while still held emits a second MouseIn and shows the down picture
            // again.
            moveTo(*b, QPointF(6, 6), Qt::LeftButton);
            EXPECT_EQ(in.count(), 2);
            EXPECT_EQ(centre(*b), kDown) << "pressed again on coming back";
            release(*b, QPointF(6, 6));
        } else {
            release(*b, QPointF(50, 5));
        }
        // A click is counted only for a release over the button, which then shows its hover
        // picture because the pointer is still there.
        EXPECT_EQ(click.count(), releaseInside ? 1 : 0);
        EXPECT_EQ(centre(*b), releaseInside ? kOver : kNormal);
    }
}

TEST(Button, KeyColourIsLeftOut) {
    // A magenta frame around a red square, on a green background picture.
    const QColor key(255, 0, 255), red(255, 0, 0), green(0, 160, 0);
    QImage face = solid(20, 20, key);
    for (int y = 5; y < 15; ++y)
        for (int x = 5; x < 15; ++x)
            face.setPixelColor(x, y, red);
    QImage icon(20, 20, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    for (int y = 5; y < 15; ++y)
        for (int x = 5; x < 15; ++x)
            icon.setPixelColor(x, y, red);

    // frame is the colour expected where the picture's magenta, or transparent, border lies.
    struct Case {
        Picture picture;
        bool mask;
        QColor frame;
    };
    // A bitmap loses its key-coloured frame only when masking is on; an icon's transparent pixels
    // show the back picture either way.
    for (const Case& c : {Case{Picture{face}, true, green}, Case{Picture{face}, false, key},
                          Case{Picture::Icon(icon), true, green}, Case{Picture::Icon(icon), false, green}}) {
        auto b = makeButton(40, 40);
        b->setPictureBack(solid(40, 40, green));
        b->setMaskColor(key);
        b->setUseMaskColor(c.mask);
        b->setPictureNormal(c.picture);
        // The 20 by 20 picture on a 40 by 40 button covers 10 to 29, so (11, 11) and (29, 10) lie
        // in its frame, while the red square, at picture 5 to 14, covers face 15 to 24.
        const QImage& f = b->Face(); // the picture sits at (10, 10)
        EXPECT_EQ(f.pixelColor(11, 11), c.frame) << "mask " << c.mask;
        EXPECT_EQ(f.pixelColor(29, 10), c.frame) << "mask " << c.mask;
        EXPECT_EQ(f.pixelColor(15, 15), red) << "mask " << c.mask;
        EXPECT_EQ(f.pixelColor(24, 24), red) << "mask " << c.mask;
        EXPECT_EQ(f.pixelColor(2, 2), green);
    }
}

TEST(Button, StoredProperties) {
    Button fresh;
    PropertyBag none;
    // A fresh button writes nothing, because every value is still at its default.
    fresh.WriteProperties(none);
    EXPECT_TRUE(none.stored().isEmpty()) << "defaults are not stored";

    QWidget host;
    QPalette palette = host.palette();
    palette.setColor(host.backgroundRole(), QColor(12, 34, 56));
    host.setPalette(palette);
    Button placed(&host);
    // InitProperties takes the button colour from the host's background role and sets the normal
    // picture to an empty one rather than none.
    placed.InitProperties();
    EXPECT_EQ(placed.ButtonColor(), QColor(12, 34, 56));
    ASSERT_TRUE(placed.PictureNormal().has_value());
    EXPECT_TRUE(placed.PictureNormal()->isEmpty());

    auto b = makeButton(30, 30);
    b->setPictureAlign(2);
    b->setSelected(true);
    b->setMaskColor(QColor(1, 2, 3));
    b->setMouseIcon(solid(8, 8, Qt::white));
    ASSERT_TRUE(b->setMousePointer(Button::kCustomPointer));
    b->setPictureBack(solid(30, 30, QColor(9, 9, 9)));
    b->setPictureNormal(Picture{solid(10, 10, kNormal)});
    b->setPictureDisabled(Picture::Icon(solid(10, 10, kSelected)));
    b->setPictureDown(std::nullopt);
    b->setPictureOver(Picture{});
    b->setUseMaskColor(true);
    EXPECT_EQ(b->cursor().shape(), Qt::BitmapCursor);
    PropertyBag bag;
    // Style is stored because makeButton set it to 1. PictureDown, set to none, is the only state
    // picture not stored, while the empty PictureOver is.
    b->WriteProperties(bag);
    EXPECT_EQ(bag.stored().keys(),
              QStringList({"ButtonColor", "MaskColor", "MouseIcon", "MousePointer", "PictureAlign",
                           "PictureBack", "PictureDisabled", "PictureNormal", "PictureOver", "Selected",
                           "Style", "UseMaskColor"}));

    Button back;
    back.resize(30, 30);
    // Reading the bag back must rebuild the same state and face, and writing it again must give an
    // identical bag.
    back.ReadProperties(bag);
    EXPECT_EQ(back.PictureAlign(), 2);
    EXPECT_TRUE(back.Selected());
    EXPECT_EQ(back.ButtonColor(), kBack);
    EXPECT_EQ(back.MaskColor(), QColor(1, 2, 3));
    EXPECT_EQ(back.MousePointer(), Button::kCustomPointer);
    EXPECT_EQ(back.cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(back.PictureDisabled(), Picture::Icon(solid(10, 10, kSelected)));
    EXPECT_FALSE(back.PictureDown().has_value()) << "none stays none";
    ASSERT_TRUE(back.PictureOver().has_value()) << "empty stays empty";
    EXPECT_TRUE(back.PictureOver()->isEmpty());
    EXPECT_EQ(back.Face(), b->Face());
    PropertyBag again;
    back.WriteProperties(again);
    EXPECT_EQ(again.stored(), bag.stored());

    // A mouse pointer kind beyond 16 bits is refused, stored or set.
    QSignalSpy notified(b.get(), &Button::PropertyChanged);
    // 40000 is refused, with the old value kept and no PropertyChanged emitted.
    EXPECT_FALSE(b->setMousePointer(40000));
    EXPECT_EQ(b->MousePointer(), Button::kCustomPointer);
    EXPECT_EQ(notified.count(), 0);
    // This accepted change is the one notification the Reset check below still counts.
    ASSERT_TRUE(b->setMousePointer(11));
    EXPECT_EQ(b->cursor().shape(), Qt::WaitCursor);
    Button damaged;
    // An out-of-range pointer read from a bag falls back to 0, and text where a picture belongs
    // reads as none.
    damaged.ReadProperties(
        PropertyBag({{"MousePointer", 70000}, {"PictureNormal", QString("not a picture")}}));
    EXPECT_EQ(damaged.MousePointer(), 0);
    EXPECT_FALSE(damaged.PictureNormal().has_value());

    // Reset: empty pictures, no cursor picture, no repaint and no notification.
    const QImage drawn = b->Face();
    // Reset changes neither the face nor the notification count, but it clears the cursor picture
    // and leaves the normal picture empty rather than none.
    b->Reset();
    EXPECT_EQ(b->Face(), drawn);
    EXPECT_EQ(notified.count(), 1);
    EXPECT_TRUE(b->MouseIcon().isNull());
    EXPECT_TRUE(b->PictureNormal().has_value() && b->PictureNormal()->isEmpty());
}
