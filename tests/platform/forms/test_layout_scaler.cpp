#include "platform/forms/layout_scaler.h"
#include "platform/forms/twips.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace kelvane::forms;

TEST(Twips, FifteenToAPixelRoundedHalfToEven) {
    const std::pair<double, int> cases[] = {{0, 0},    {15, 1},       {7.5, 0},     {22.5, 2}, {37.5, 2},
                                            {-7.5, 0}, {15330, 1022}, {11550, 770}, {29, 2}};
    for (const auto& [twips, pixels] : cases)
        EXPECT_EQ(TwipsToPixels(twips), pixels) << twips;
    EXPECT_EQ(PixelsToTwips(1022), kDesignWidthTwips);
    EXPECT_EQ(PixelsToTwips(0.5), 8); // 7.5 -> 8
    // Edges convert, so neighbours that touch in twips touch in pixels.
    const QRect a = TwipsToPixels(0, 0, 1000, 100), b = TwipsToPixels(1000, 0, 1000, 100);
    EXPECT_EQ(a.right() + 1, b.left());
    EXPECT_EQ(TwipsToPixels(150, 300, 1500, 450), QRect(10, 20, 100, 30));
}

namespace {

struct Host {
    Host() {
        window.resize(1022, 770);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void resize(int w, int h) {
        window.resize(w, h);
        QCoreApplication::processEvents();
        EXPECT_EQ(window.size(), QSize(w, h));
    }
    QWidget window;
};

} // namespace

TEST(LayoutScaler, RescalesGeometryAndFontToTheWindow) {
    Host host;
    LayoutScaler scaler(&host.window);
    auto* left = new QLabel("left", &host.window);
    auto* right = new QLabel("right", &host.window);
    QFont font = left->font();
    font.setPointSizeF(12);
    left->setFont(font);
    right->setFont(font);
    scaler.add(left, QRect(100, 50, 101, 30));
    scaler.add(right, QRect(201, 50, 100, 30));
    EXPECT_EQ(left->geometry(), QRect(100, 50, 101, 30)); // placed at once, at design size

    host.resize(2044, 1540);
    EXPECT_EQ(left->geometry(), QRect(200, 100, 202, 60));
    EXPECT_DOUBLE_EQ(left->font().pointSizeF(), 24);

    // Width and height scale independently; the font takes the smaller factor.
    host.resize(2044, 385);
    EXPECT_EQ(left->geometry(), QRect(200, 25, 202, 15));
    EXPECT_DOUBLE_EQ(left->font().pointSizeF(), 6);

    // An odd factor: neighbours stay touching.
    host.resize(1533, 770);
    EXPECT_EQ(left->geometry().right() + 1, right->geometry().left());
    EXPECT_EQ(left->geometry().left(), 150);

    // Back at the design size everything is where it was designed.
    host.resize(1022, 770);
    EXPECT_EQ(right->geometry(), QRect(201, 50, 100, 30));
    EXPECT_DOUBLE_EQ(right->font().pointSizeF(), 12);
}

TEST(LayoutScaler, LateControlsAndDeletedOnes) {
    Host host;
    LayoutScaler scaler(&host.window);
    QList<double> seen;
    QObject::connect(&scaler, &LayoutScaler::Rescaled, [&](double sx, double sy) { seen << sx << sy; });
    host.resize(2044, 1155);
    EXPECT_EQ(seen, (QList<double>{2.0, 1.5}));

    // A control added after a resize is placed for the current size at once.
    auto* late = new QLabel("late", &host.window);
    QFont pixelFont = late->font();
    pixelFont.setPixelSize(20);
    scaler.add(late, QRect(10, 10, 50, 20), pixelFont);
    EXPECT_EQ(late->geometry(), QRect(20, 15, 100, 30));
    EXPECT_EQ(late->font().pixelSize(), 30);

    delete late;
    host.resize(1022, 770); // a deleted control is dropped, not touched
    EXPECT_EQ(seen.size(), 4);
}
