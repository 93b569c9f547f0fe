// The track display's timers and sliders, the song-folder slideshow, and the now-playing window.
#include "jukebox_fixture.h"

#include "mainwindow/jukebox/now_playing_window.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kelvane::testing {
namespace {

using mainwindow::Form2Placement;
using mainwindow::kForm2Size;

TEST_F(JukeboxTest, PositionTickWritesValueBeforeMaxAndTheTimeLabels) {
    auto& t = panel->trackDisplay();
    t.Timer11.setEnabled(true);
    const QString shortSong = song("short.wav", 5), longSong = song("long.wav", 61);
    addSongs({shortSong, longSong});
    doubleClick(0);
    render(2.5);
    t.Timer11.fire(); // the first tick of a song learns its length
    t.Timer11.fire();
    EXPECT_EQ(t.TimeSlider->Value(), 2); // 2.5 rounds to even
    EXPECT_EQ(t.TimeSlider->Max(), 5);
    EXPECT_EQ(t.Label11->text(), "00:02");
    EXPECT_EQ(t.Label10->text(), "/00:05");

    panel->Command21->click(); // NEXT: the long song, its length not yet known to the slider
    render(30.5);
    t.Timer11.fire();
    EXPECT_EQ(t.TimeSlider->Value(), 2); // above the old Max: ignored this tick
    EXPECT_EQ(t.TimeSlider->Max(), 61);
    EXPECT_EQ(t.Label10->text(), "/01:01");
    EXPECT_EQ(t.Label11->text(), "00:30");
    t.Timer11.fire();
    EXPECT_EQ(t.TimeSlider->Value(), 30);
}

TEST_F(JukeboxTest, PositionTickWithoutASongOnlyWritesTheValue) {
    auto& t = panel->trackDisplay();
    t.Timer11.setEnabled(true);
    t.TimeSlider->setMax(40);
    t.TimeSlider->setValue(12);
    t.Timer11.fire();
    EXPECT_EQ(t.TimeSlider->Value(), 0);
    EXPECT_EQ(t.TimeSlider->Max(), 40);
    EXPECT_EQ(t.Label11->text(), "00:00");
    EXPECT_EQ(t.Label10->text(), "\\00:00");
}

// The position timer rests once the song stands (nothing loaded, paused or ended; its length known)
// and a second of ticks has read nothing new; the ticks it then skips would have shown the same, and
// every command to the player (a song, play, pause, a seek from the slider) wakes it.
TEST_F(JukeboxTest, ThePositionTimerRestsWhileTheSongStandsAndWhatItShowsStaysTheSame) {
    auto& t = panel->trackDisplay();
    auto& timer = t.Timer11;
    timer.setEnabled(true);
    const auto ticks = [&](int n) {
        for (int i = 0; i < n; ++i)
            timer.fire();
    };
    const auto shown = [&] {
        return QStringList{QString::number(t.TimeSlider->Value()), QString::number(t.TimeSlider->Max()),
                           t.Label11->text(), t.Label10->text()};
    };
    ticks(40); // a second: nothing loaded
    EXPECT_TRUE(timer.resting());
    EXPECT_TRUE(timer.Enabled());
    EXPECT_EQ(t.TimeSlider->Value(), 0);

    addSongs({song("long.wav", 61)});
    doubleClick(0);
    EXPECT_FALSE(timer.resting()) << "a new song wakes it";
    render(2.5);
    ticks(2);
    EXPECT_EQ(shown(), (QStringList{"2", "61", "00:02", "/01:01"}));
    ticks(60); // a playing song moves on: however alike the ticks, it never rests
    EXPECT_FALSE(timer.resting());

    panel->Command24->click(); // PAUSE
    render(1);
    ticks(39);
    EXPECT_FALSE(timer.resting()) << "less than a second of ticks";
    ticks(1);
    EXPECT_TRUE(timer.resting());
    const QStringList paused = shown();
    ticks(80); // what the skipped ticks would have shown
    EXPECT_EQ(shown(), paused);

    t.TimeSlider_Change(30); // the user's drag, released at 0:30: a seek
    EXPECT_FALSE(timer.resting());
    ticks(1);
    EXPECT_EQ(shown(), (QStringList{"30", "61", "00:30", "/01:01"}));

    media.controls.play();
    EXPECT_FALSE(timer.resting());
    render(40); // to the end
    ASSERT_EQ(media.playState(), 1);
    ticks(41);
    EXPECT_TRUE(timer.resting());
    const QStringList ended = shown();
    EXPECT_EQ(ended, (QStringList{"61", "61", "01:01", "/01:01"}));
    ticks(40);
    EXPECT_EQ(shown(), ended);
}

TEST_F(JukeboxTest, MarqueeTickScrollsThePathAndCopiesTheLabels) {
    auto& t = panel->trackDisplay();
    t.Timer16.setEnabled(true);
    const QString path = song("marquee.wav", 1);
    media.setURL(path);
    t.Label11->setText("01:02");
    t.Label10->setText("/03:04");
    t.lblVolume->setText("70 %");
    t.Timer16.fire();
    EXPECT_EQ(t.lbltitle->text(), path.left(1));
    EXPECT_TRUE(t.lbltitle->alignment() & Qt::AlignRight);
    EXPECT_EQ(t.Label4->text(), "01:02");
    EXPECT_EQ(t.Label19->text(), "/03:04");
    EXPECT_EQ(t.Label20->text(), "70 %");
    for (int i = 0; i < 28; ++i)
        t.Timer16.fire();
    // The window now moves along the path, left-aligned.
    EXPECT_EQ(t.lbltitle->text(), path.mid(1, 28));
    EXPECT_TRUE(t.lbltitle->alignment() & Qt::AlignLeft);
}

TEST_F(JukeboxTest, SlidersSeekTheSongShowTheAddressAndSetTheBalance) {
    auto& t = panel->trackDisplay();
    addSongs({song("a.wav", 10)});
    doubleClick(0);
    emit t.TimeSlider->Change(7);
    EXPECT_NEAR(media.controls.currentPosition(), 7, 0.01);
    EXPECT_TRUE(t.Label13->text().isEmpty());
    emit t.TimeSlider->MouseMove(0, 0, 3, 4);
    EXPECT_EQ(t.Label13->text(), mainwindow::kWebAddress);
    const std::pair<int, int> balance[] = {{50, 0}, {0, -100}, {100, 100}, {75, 50}};
    for (const auto& [value, expected] : balance) {
        emit t.Slider1->Change(value);
        EXPECT_EQ(media.settings.balance(), expected) << value;
    }
}

// The track slider dragged with the mouse while the song plays, the position ticks coming between
// the moves as the event loop runs them: the thumb stays under the pointer (ticks are ignored while
// it is held, however many pile up behind a stalled UI thread), the song follows each step, and after
// the release it plays on from the place released at, the ticks showing it there.
TEST_F(JukeboxTest, DraggingTheTrackSliderFollowsThePointerAndSeeksWhereReleased) {
    struct Case {
        const char* name;
        std::vector<double> moves; // pointer x on the track, the last one released at
        int ticksBetweenMoves;     // position ticks run between two moves
    };
    const Case cases[] = {
        {"forward", {30, 60, 95, 130}, 2},
        {"back", {110, 70, 24}, 2},
        {"a stalled UI thread", {40, 90, 120}, 40}, // a second of ticks, all at once
        {"past the start", {-50, 100}, 1},          // the thumb stays on the track
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp(); // a fresh jukebox
        auto& t = panel->trackDisplay();
        controls::Slider& slider = *t.TimeSlider;
        addSongs({song("long.wav", 120)});
        doubleClick(0);
        t.Timer11.setEnabled(true);
        render(10);
        t.Timer11.fire(); // learns the length
        t.Timer11.fire();
        ASSERT_EQ(slider.Max(), 120);
        ASSERT_EQ(slider.Value(), 10);
        const double half = slider.ThumbSize().width() / 2.0;
        const double track = slider.TrackSize().width();
        auto send = [&](QEvent::Type type, double x, Qt::MouseButton button, Qt::MouseButtons held) {
            const QPointF at(x, slider.height() / 2.0);
            QMouseEvent e(type, at, slider.mapToGlobal(at), button, held, Qt::NoModifier);
            QCoreApplication::sendEvent(&slider, &e);
        };
        auto thumbCentre = [&] {
            return slider.BarPos() + half;
        };

        send(QEvent::MouseButtonPress, thumbCentre(), Qt::LeftButton, Qt::LeftButton);
        ASSERT_TRUE(slider.Dragging());
        for (const double x : c.moves) {
            send(QEvent::MouseMove, x, Qt::NoButton, Qt::LeftButton);
            for (int i = 0; i < c.ticksBetweenMoves; ++i) {
                render(0.025);
                t.Timer11.fire();
            }
            const double pointer = std::clamp(x, half, track - half);
            EXPECT_LE(std::abs(thumbCentre() - pointer), 1.0) << "pointer at " << x;
            // The song is where the thumb is, plus what it played since.
            const double played = 0.025 * c.ticksBetweenMoves;
            EXPECT_GE(media.controls.currentPosition(), slider.Value() - 0.01) << "pointer at " << x;
            EXPECT_LE(media.controls.currentPosition(), slider.Value() + played + 0.01) << "pointer at " << x;
        }
        const int released = slider.Value();
        const int barPos = slider.BarPos();
        ASSERT_NE(released, 10) << "the drag moved nothing";
        send(QEvent::MouseButtonRelease, c.moves.back(), Qt::LeftButton, Qt::NoButton);
        EXPECT_FALSE(slider.Dragging());
        EXPECT_EQ(slider.BarPos(), barPos) << "the thumb left the pointer at the release";
        render(0.5);
        t.Timer11.fire();
        EXPECT_EQ(media.playState(), 3);
        EXPECT_GE(media.controls.currentPosition(), released);
        const double since = 0.025 * c.ticksBetweenMoves + 0.5; // played since the last move
        EXPECT_LE(media.controls.currentPosition(), released + since + 0.01);
        EXPECT_LE(std::abs(slider.Value() - (released + since)), 1) << "the tick put the thumb elsewhere";
    }
}

// A song folder with three pictures (one with its extension in capitals), a text file and a
// picture of another type.
class SlideshowTest : public JukeboxTest {
protected:
    QString folderWithPictures(const QString& name, const QList<std::pair<QString, QColor>>& pictures) {
        EXPECT_TRUE(QDir(dir.path()).mkpath(name));
        for (const auto& [file, colour] : pictures) {
            QImage image(16, 12, QImage::Format_RGB32);
            image.fill(colour);
            EXPECT_TRUE(image.save(dir.filePath(name + "/" + file), "JPG"));
        }
        return dir.filePath(name);
    }
    static QColor centre(const QImage& image) {
        return image.pixelColor(image.width() / 2, image.height() / 2);
    }
    static bool near(const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 &&
               std::abs(a.blue() - b.blue()) < 24;
    }
};

TEST_F(SlideshowTest, ShowsTheSongFoldersPicturesInTurn) {
    auto& s = panel->slideshow();
    const QString folder =
        folderWithPictures("album", {{"b.JPG", Qt::green}, {"a.jpg", Qt::red}, {"c.jpg", Qt::blue}});
    {
        QFile notes(folder + "/notes.txt");
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        QImage(4, 4, QImage::Format_RGB32).save(folder + "/d.png");
    }
    const QString songPath = song("album/song.wav", 30);
    addSongs({songPath});
    panel->LoadBeforeCdAudio();
    doubleClick(0);
    s.Timer60.fire();
    EXPECT_EQ(s.Text20, folder + "/");
    EXPECT_EQ(s.PictureCount, 3);
    EXPECT_EQ(s.Text21, "3");
    EXPECT_EQ(s.f->items(), (QStringList{"a.jpg", "b.JPG", "c.jpg"}));
    EXPECT_TRUE(s.f->isHidden());
    EXPECT_EQ(keypadShown, 1);
    EXPECT_EQ(panel->trackDisplay().lblVolume->text(), "100 %");

    s.Frame6->hide();
    const QColor order[] = {Qt::red, Qt::green, Qt::blue, Qt::red};
    for (const QColor& colour : order) {
        s.Timer18.fire();
        EXPECT_FALSE(s.Frame6->isHidden());
        EXPECT_TRUE(near(centre(s.picture()), colour)) << centre(s.picture()).name().toStdString();
        // Listing the same folder again every second keeps the show's place.
        s.Timer60.fire();
        s.Timer60.fire();
    }
    s.Timer17.fire();
    EXPECT_TRUE(s.Frame6->isHidden());
}

TEST_F(SlideshowTest, ANewFolderStartsItsOwnPicturesAndAFolderWithoutNoneChangesNothing) {
    auto& s = panel->slideshow();
    folderWithPictures("one", {{"a.jpg", Qt::red}, {"b.jpg", Qt::green}});
    folderWithPictures("two", {{"z.jpg", Qt::blue}});
    ASSERT_TRUE(QDir(dir.path()).mkpath("bare"));
    addSongs({song("one/s.wav"), song("two/s.wav"), song("bare/s.wav")});
    doubleClick(0);
    s.Timer60.fire();
    s.Timer18.fire();
    s.Timer18.fire(); // on the second picture of "one"
    doubleClick(1);
    s.Timer60.fire();
    EXPECT_EQ(s.f->items(), QStringList{"z.jpg"});
    s.Timer18.fire();
    EXPECT_TRUE(near(centre(s.picture()), Qt::blue));

    doubleClick(2);
    s.Timer60.fire();
    EXPECT_EQ(s.PictureCount, 0);
    EXPECT_EQ(s.Text21, "0");
    const bool shown = !s.Frame6->isHidden();
    s.Timer18.fire();
    EXPECT_EQ(!s.Frame6->isHidden(), shown);
    EXPECT_TRUE(near(centre(s.picture()), Qt::blue)); // the last picture stays
}

TEST_F(SlideshowTest, APictureThatCannotBeReadLeavesTheOldOne) {
    auto& s = panel->slideshow();
    const QString folder = folderWithPictures("mixed", {{"a.jpg", Qt::red}});
    {
        QFile broken(folder + "/b.jpg");
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("not a picture");
    }
    addSongs({song("mixed/s.wav")});
    doubleClick(0);
    s.Timer60.fire();
    s.Timer18.fire();
    s.Timer18.fire();
    EXPECT_EQ(s.f->ListIndex(), 1);
    EXPECT_TRUE(near(centre(s.picture()), Qt::red));
}

TEST_F(SlideshowTest, ALargePictureIsDecodedAtAShowableSize) {
    auto& s = panel->slideshow();
    ASSERT_TRUE(QDir(dir.path()).mkpath("camera"));
    QImage big(3000, 2000, QImage::Format_RGB32);
    big.fill(Qt::yellow);
    ASSERT_TRUE(big.save(dir.filePath("camera/big.jpg"), "JPG"));
    addSongs({song("camera/s.wav")});
    doubleClick(0);
    s.Timer60.fire();
    s.Timer18.fire();
    EXPECT_EQ(s.picture().width(), 1024);
    EXPECT_NEAR(s.picture().height(), 683, 1);
    EXPECT_TRUE(near(centre(s.picture()), Qt::yellow));
}

TEST_F(SlideshowTest, WithoutASongTheKeypadAndVolumeStillUpdate) {
    auto& s = panel->slideshow();
    media.settings.setVolume(40);
    s.Timer60.fire();
    EXPECT_EQ(s.Text20, "");
    EXPECT_EQ(s.Text21, "");
    EXPECT_EQ(keypadShown, 1);
    EXPECT_EQ(panel->trackDisplay().lblVolume->text(), "40 %");
}

TEST(NowPlayingPlacement, SitsAtTheRightEdgeAndStaysOnAShortScreen) {
    struct Row {
        QRect screen;
        QRect expected;
    };
    const Row rows[] = {
        {{0, 0, 1920, 1080}, {1426, 168, 494, 862}},
        {{1920, 0, 1280, 1024}, {2706, 112, 494, 862}},
        // 768 high: no room for 862 + 50; scaled to the screen's height, at its top.
        {{0, 0, 1366, 768}, {926, 0, 440, 768}},
        {{0, 0, 1024, 900}, {530, 0, 494, 862}},
    };
    for (const Row& row : rows) {
        const QRect placed = Form2Placement(row.screen);
        EXPECT_EQ(placed, row.expected);
        EXPECT_TRUE(row.screen.contains(placed)) << row.screen.height();
    }
}

TEST_F(SlideshowTest, NowPlayingWindowCopiesTheMainWindowAndFollowsThePictures) {
    auto& s = panel->slideshow();
    auto& form2 = panel->Form2();
    auto& t = panel->trackDisplay();
    folderWithPictures("pics", {{"a.jpg", Qt::red}});
    const QString songPath = song("pics/s.wav", 20);
    addSongs({songPath});
    doubleClick(0);
    t.Label4->setText("00:03");
    t.Label19->setText("/00:20");
    t.Label20->setText("90 %");
    form2.Load(QRect(0, 0, 1366, 768));
    EXPECT_TRUE(QRect(0, 0, 1366, 768).contains(form2.geometry()));
    EXPECT_EQ(form2.Label1->text(), "DJ MIX IN PROGRESS"); // the DJ console is shown
    EXPECT_EQ(form2.Label2->text(), "00:03");
    EXPECT_TRUE(form2.Image1->isHidden());

    c.Frame9->hide();
    form2.Timer2.fire();
    EXPECT_EQ(form2.Label1->text(), songPath);
    EXPECT_EQ(form2.Label4->text(), "90 %");
    EXPECT_FALSE(form2.Timer1.Enabled()); // no listing yet: no pictures

    s.Timer60.fire();
    s.Timer18.fire();
    form2.Timer2.fire();
    EXPECT_TRUE(form2.Timer1.Enabled());
    form2.Timer1.fire();
    EXPECT_FALSE(form2.Image1->isHidden());
    const QImage shown = form2.Image1->pixmap().toImage();
    EXPECT_TRUE(near(centre(shown), Qt::red));

    ASSERT_TRUE(QFile::remove(dir.filePath("pics/a.jpg")));
    s.Timer60.fire();
    form2.Timer2.fire();
    EXPECT_TRUE(form2.Image1->isHidden());
    EXPECT_FALSE(form2.Timer1.Enabled());

    media.settings.setVolume(50);
    form2.VolumeUp();
    EXPECT_EQ(media.settings.volume(), 60);
    form2.VolumeDown();
    form2.VolumeDown();
    EXPECT_EQ(media.settings.volume(), 40);
}

TEST_F(JukeboxTest, NowPlayingSkinIsDarkMetal) {
    auto& form2 = panel->Form2();
    form2.Load(QRect(0, 0, 1920, 1080));
    const QImage skin = form2.Picture2->grab().toImage();
    ASSERT_FALSE(skin.isNull());
    // Dark grey metal: neither black nor bright, about as blue as it is red.
    const QColor middle = skin.pixelColor(skin.width() / 2, skin.height() * 3 / 4);
    EXPECT_GT(middle.value(), 15);
    EXPECT_LT(middle.value(), 110);
    EXPECT_LT(std::abs(middle.red() - middle.blue()), 20);
}

} // namespace
} // namespace kelvane::testing
