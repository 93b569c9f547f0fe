// Renders the time machine off-screen at the two common screen sizes, with a loaded destination,
// the present time and the speedometer climbing, to PNG files beside the test for a person to look
// at, and checks that each row shows its colours where its readouts are.
#include "time_machine_fixture.h"
#include "timetravel/destination.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QPixmap>

#include <gtest/gtest.h>

#include <utility>

using kelvane::timetravel::test::TimeMachine;

namespace {

// How many pixels of a rectangle are close to a colour (its hue and a bright enough value).
int CountNear(const QImage& image, const QRect& rect, QColor colour) {
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = QColor::fromRgb(image.pixel(x, y));
            if (c.value() > 90 && std::abs(c.hsvHue() - colour.hsvHue()) < 20 &&
                std::abs(c.hsvSaturation() - colour.hsvSaturation()) < 90)
                ++count;
        }
    return count;
}

} // namespace

TEST(Render, TimeCircuitsAtScreenSizes) {
    QFontDatabase::addApplicationFont(
        QStringLiteral(KELVANE_SOURCE_DIR "/assets/fonts/DSEG7Classic-Italic.ttf"));
    TimeMachine m(QDateTime(QDate(2018, 3, 3), QTime(9, 5)));
    m.host->setAutoFillBackground(true);
    QPalette palette = m.host->palette();
    palette.setColor(QPalette::Window, QColor(0x16, 0x18, 0x1b));
    m.host->setPalette(palette);
    m.host->show();
    m.startUp();
    m.advance(1000);
    m.panel->AlarmSetting->setText("102619850121");
    m.panel->Command8_Click();
    m.press("1");
    m.panel->AlarmSetting->setText("102619850121");
    m.boxes.queueAnswer(kelvane::forms::MsgResult::Yes);
    m.panel->Command3_Click();
    m.advance(8000); // the speedometer at 40

    // The month names are drawn in a face that has their letters (a seven-segment one has no M, N or V).
    for (QLabel* label : {m.panel->Label1, m.panel->Label2, m.panel->Label3})
        EXPECT_EQ(QFontInfo(label->font()).family(), QStringLiteral("DSEG14 Classic"));

    for (const QSize size : {QSize(1920, 1080), QSize(1366, 768)}) {
        m.host->resize(size);
        m.scaler.rescale();
        const QImage image = m.host->grab().toImage();
        const QString name = QStringLiteral("timetravel-%1x%2.png").arg(size.width()).arg(size.height());
        ASSERT_TRUE(image.save(name)) << name.toStdString();
        const double sx = m.scaler.scaleX(), sy = m.scaler.scaleY();
        const auto scaled = [&](QRect r) {
            return QRect(int(r.x() * sx), int(r.y() * sy), int(r.width() * sx), int(r.height() * sy));
        };
        // Month labels and readouts in their rows' colours.
        EXPECT_GT(CountNear(image, scaled({120, 51, 153, 86}), QColor(0xff, 0x80, 0x00)), 100)
            << name.toStdString();
        EXPECT_GT(CountNear(image, scaled({445, 55, 187, 55}), QColor(0xff, 0x80, 0x00)), 100)
            << name.toStdString();
        EXPECT_GT(CountNear(image, scaled({104, 189, 164, 67}), QColor(0x00, 0xc0, 0x00)), 100)
            << name.toStdString();
        EXPECT_GT(CountNear(image, scaled({440, 192, 183, 58}), QColor(0x00, 0xff, 0x00)), 100)
            << name.toStdString();
        EXPECT_GT(CountNear(image, scaled({440, 336, 177, 48}), QColor(0xff, 0xc0, 0x80)), 60)
            << name.toStdString();
        // The red button is red.
        EXPECT_GT(CountNear(image, scaled({44, 468, 30, 24}), QColor(0xff, 0x00, 0x00)), 300)
            << name.toStdString();
        // Every month name fits the labels: nothing of it is cut at either side.
        for (QLabel* label : {m.panel->Label1, m.panel->Label2, m.panel->Label3})
            for (int month = 1; month <= 12; ++month)
                EXPECT_LE(label->fontMetrics().horizontalAdvance(kelvane::timetravel::MonthName(month)),
                          label->width())
                    << name.toStdString() << " " << month;
    }
}

// The colons and the destination-loaded lamp are drawn from their SVG files without Qt's image
// reader: they are the pictures the reader makes of those files, pixel for pixel.
TEST(Render, PicturesAreTheirFilesAsTheImageReaderDrawsThem) {
    TimeMachine machine;
    const kelvane::timetravel::TimeTravelPanel& panel = *machine.panel;
    const std::pair<const QLabel*, const char*> pictures[] = {
        {panel.Picture2, ":/kelvane/timetravel/colon2.svg"},
        {panel.Picture3, ":/kelvane/timetravel/colon3.svg"},
        {panel.Picture4, ":/kelvane/timetravel/colon4.svg"},
        {panel.Picture5, ":/kelvane/timetravel/loaded_lamp.svg"},
    };
    for (const auto& [label, file] : pictures) {
        SCOPED_TRACE(file);
        const QPixmap read(QString::fromLatin1(file));
        ASSERT_FALSE(read.isNull());
        EXPECT_EQ(label->pixmap().toImage(), read.toImage());
    }
}
