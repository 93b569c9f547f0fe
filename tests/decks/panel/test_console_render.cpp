// The DJ console drawn off-screen at the two common screen sizes: every control stands inside the
// panel without overlapping another, every caption fits its button, the housings are dark metal and
// the readouts lit. The renders are written as PNG files beside the test (console_<w>x<h>.png).
#include "decks/panel/console_look.h"
#include "decks/panel/dj_console.h"
#include "panel_fixture.h"

#include <QImage>
#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace kelvane;
using namespace kelvane::testing;

namespace {

bool IsAmber(QRgb c) {
    return qRed(c) > 180 && qGreen(c) > 100 && qGreen(c) < 220 && qBlue(c) < 90;
}

TEST(ConsoleRender, LegibleAt1920x1080And1366x768) {
    for (const QSize size : {QSize(1920, 1080), QSize(1366, 768)}) {
        SCOPED_TRACE(size.width());
        ConsoleWindow console(size);
        QPalette black = console.window.palette();
        black.setColor(QPalette::Window, Qt::black);
        console.window.setPalette(black);
        console.window.setAutoFillBackground(true);
        decks::DeckEngine engine;
        decks::DjConsoleServices services;
        services.engine = &engine;
        decks::DjConsole dj(console.frame9, console.scaler, services);
        decks::DeckPanel& panel = dj.panel();
        decks::SoundEffects& effects = dj.effects();
        // Something on the analysers: a rising row of bars.
        for (int d = 1; d <= 2; ++d) {
            auto& spectrum = engine.Decks[static_cast<std::size_t>(d)].Spectrum;
            for (int j = 1; j < 60; ++j)
                spectrum[static_cast<std::size_t>(j)] = 0.004f * static_cast<float>((j * 7 + d * 5) % 40);
            QImage strip(decks::SpectrumAnalyzers::kStripWidth, decks::SpectrumAnalyzers::kStripHeight,
                         QImage::Format_RGB32);
            strip.fill(Qt::black);
            decks::SpectrumAnalyzers::DrawBars(strip, decks::SpectrumAnalyzers::BarPicture(), spectrum);
            dj.analyzers().analyzer(d)->copyFrom(strip, QRect(0, 0, 215, 23));
        }
        dj.SFader().setValue(-30);
        for (int d = 1; d <= 2; ++d) {
            for (int i = 1; i <= 6; ++i) {
                auto* item = new QTreeWidgetItem({QStringLiteral("Track number %1 of deck %2").arg(i).arg(d),
                                                  QStringLiteral("The Flux Capacitors")});
                panel.List1(d)->addTopLevelItem(item);
            }
            panel.LSong(d)->setText(QStringLiteral("Song: Back in Time"));
            panel.LArtist(d)->setText(QStringLiteral("Artist: The Flux Capacitors"));
            panel.LTiempo(d)->setText(QStringLiteral("02:49"));
        }
        panel.CAutoDJ()->setChecked(true);
        console.window.show();

        // Inside the panel, and no two controls on top of each other.
        const QRect frame = console.frame9->rect();
        QList<QWidget*> controls;
        for (QObject* child : console.frame9->children()) {
            auto* w = qobject_cast<QWidget*>(child);
            if (w && !w->isHidden() && w->objectName() != QLatin1String("ConsolePlate"))
                controls << w;
        }
        ASSERT_GE(controls.size(), 36);
        for (QWidget* a : controls) {
            EXPECT_TRUE(frame.contains(a->geometry())) << a->objectName().toStdString();
            for (QWidget* b : controls) {
                if (a < b) {
                    EXPECT_FALSE(a->geometry().intersects(b->geometry()))
                        << a->objectName().toStdString() << " / " << b->objectName().toStdString();
                }
            }
            if (auto* button = qobject_cast<decks::look::ConsoleButton*>(a)) {
                EXPECT_TRUE(button->captionFits()) << button->text().toStdString();
            }
        }
        // Labels show their whole text.
        for (int d = 1; d <= 2; ++d)
            for (QLabel* label :
                 {panel.LTiempo(d), panel.LSong(d), panel.LArtist(d), panel.DirectoryLabel(d)})
                EXPECT_LE(label->sizeHint().width(), label->width() + 2) << label->objectName().toStdString();
        // Text no smaller than 9 pixels.
        EXPECT_GE(QFontInfo(panel.List1(1)->font()).pixelSize(), 9);
        EXPECT_GE(QFontInfo(effects.button(0)->font()).pixelSize(), 9);

        const QImage image = console.frame9->grab().toImage();
        image.save(QStringLiteral("console_%1x%2.png").arg(size.width()).arg(size.height()));
        // Metal between the buttons of deck 1: a dark, neutral grey.
        const QPoint metal = panel.cmdPause1(1)->geometry().topLeft() - QPoint(1, 2);
        const QRgb c = image.pixel(metal);
        EXPECT_GT(qGray(c), 15);
        EXPECT_LT(qGray(c), 110);
        EXPECT_LT(std::abs(qRed(c) - qBlue(c)), 25);
        // The time readout is lit amber.
        const QRect time = panel.LTiempo(1)->geometry();
        int amber = 0;
        for (int y = time.top(); y <= time.bottom(); ++y)
            for (int x = time.left(); x <= time.right(); ++x)
                amber += IsAmber(image.pixel(x, y));
        EXPECT_GT(amber, time.width() * time.height() / 20);
    }
}

} // namespace

// A housing is painted within the clip its caller sets: the console paints its exposed region one
// rectangle at a time, and a housing painted in two halves is the housing painted whole (within the
// rounding of its gradients at the cut), with nothing drawn twice.
TEST(ConsoleRender, AHousingPaintedInPiecesIsTheHousingPaintedWhole) {
    const QRectF housing(10.3, 12.7, 420.4, 260.2);
    const auto painted = [&](const std::vector<QRect>& pieces) {
        QImage image(450, 290, QImage::Format_RGB32);
        image.fill(QColor(90, 40, 40));
        QPainter p(&image);
        for (const QRect& piece : pieces) {
            if (!piece.isNull())
                p.setClipRect(piece);
            decks::look::PaintPlate(p, housing);
        }
        return image;
    };
    const QImage whole = painted({QRect()});
    const QImage halves =
        painted({QRect(0, 0, 450, 137), QRect(0, 137, 211, 153), QRect(211, 137, 239, 153)});
    int differing = 0, worst = 0;
    for (int y = 0; y < whole.height(); ++y)
        for (int x = 0; x < whole.width(); ++x) {
            const QRgb a = whole.pixel(x, y), b = halves.pixel(x, y);
            const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                    std::abs(qBlue(a) - qBlue(b))});
            differing += d > 0;
            worst = std::max(worst, d);
        }
    EXPECT_LE(worst, 2);
    EXPECT_LT(differing, whole.width() * 2 + whole.height() * 2); // along the cuts at most
    // One piece alone paints nothing outside it.
    const QImage top = painted({QRect(0, 0, 450, 137)});
    EXPECT_EQ(top.copy(0, 137, 450, 153), painted({QRect(0, 0, 1, 1)}).copy(0, 137, 450, 153));
}
