// The main window built whole on the offscreen platform with the test's own services: start-up
// with the mixer probe failing and succeeding, the CD probe over cue/bin images, the notification
// icon, the exit buttons, what the shut-down writes, and a window at rest repainting nothing.
#include "audio/engine.h"
#include "decks/deck_engine.h"
#include "decks/panel/dj_console.h"
#include "mainwindow/form1.h"
#include "mainwindow/launchers.h"
#include "meters/meter.h"
#include "platform/bass/audio_engine_link.h"
#include "platform/cdaudio/cd_device.h"
#include "platform/cdaudio/cd_drives.h"
#include "platform/cdaudio/cd_image.h"
#include "platform/files/native_path.h"
#include "platform/forms/message_boxes.h"
#include "platform/forms/settings.h"
#include "platform/forms/twips.h"
#include "recording/recording_panel.h"
#include "search/panel/result_list.h"
#include "search/panel/search_panel.h"
#include "segmentdisplay/morph_display.h"
#include "support/audio_fixtures.h"
#include "support/fake_capture.h"
#include "support/fake_launcher.h"
#include "support/fake_reports.h"
#include "support/fake_wavein.h"
#include "support/paint_log.h"
#include "support/stderr_capture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSettings>
#include <QSystemTrayIcon>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <unistd.h>
#include <utility>
#include <vector>

namespace kelvane::mainwindow {
namespace {

using forms::kDesignHeight;
using forms::kDesignWidth;

using kelvane::testing::StderrCapture;

class Form1Test : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        programFolder = dir.path() + "/program";
        QDir().mkpath(programFolder);
        audioA = kelvane::testing::MakeCdImage(dir.path() + "/discs", "a", {20, 10});
        audioB = kelvane::testing::MakeCdImage(dir.path() + "/discs", "b", {15});
        data = kelvane::testing::MakeCdImage(dir.path() + "/discs", "data", {10}, false);
    }

    std::unique_ptr<Form1> makeForm(bool mixerOk, QStringList drives = {}) {
        settings = std::make_unique<forms::SettingsStore>(dir.path() + "/config");
        Form1Services s;
        s.programFolder = programFolder;
        s.dataFolder = dir.path() + "/userdata";
        s.clock = [] {
            return QDateTime(QDate(1985, 10, 26), QTime(1, 21));
        };
        s.messageBoxes = &boxes;
        s.cd = &cd;
        s.engine = &engine;
        s.decks = decks;
        s.engineLink = &engineLink;
        s.cdDrives = [drives] {
            return drives;
        };
        s.outputDeviceProbe = [this, mixerOk] {
            ++probes;
            return mixerOk;
        };
        s.settings = settings.get();
        s.launcher = &launcher;
        s.endProgram = [this] {
            ++ends;
        };
        s.waveIn = &waveIn;
        s.meterCapture = capture::WaveInRecorder::Services{.reports = &reports};
        s.fileDialogs.open = [this](const FileDialogRequest&) {
            return openAnswer;
        };
        s.fileDialogs.save = [this](const FileDialogRequest&) {
            return saveAnswer;
        };
        s.recording = recording;
        auto form = std::make_unique<Form1>(std::move(s));
        form->resize(kDesignWidth, kDesignHeight);
        return form;
    }

    QString iniPath() const { return dir.path() + "/config/Kelvane/Kelvane.ini"; }

    static void setPlaylist(Form1& form, const QStringList& entries) {
        form.jukebox()->Playlist->Clear();
        for (const QString& e : entries)
            form.jukebox()->Playlist->AddItem(e);
    }

    QTemporaryDir dir;
    QString programFolder, audioA, audioB, data;
    forms::TestMessageBoxes boxes;
    kelvane::testing::FakeWaveInDriver waveIn;
    kelvane::testing::FakeReports reports;
    cdaudio::CdDevice cd;
    audio::Engine engine{audio::Engine::Options{.openDevice = false}};
    bass::AudioEngineLink engineLink{engine};
    decks::DeckEngine* decks = nullptr; // the decks' library is left out unless a test gives one
    decks::DeckEngine deckEngine;
    // The decks' library beside the program and its engine given: the window gets its DJ console.
    void withDecks() {
        ASSERT_TRUE(QFile::copy(QStringLiteral(KELVANE_BASS_LIBRARY), programFolder + "/libbass.so"));
        decks = &deckEngine;
    }
    std::unique_ptr<forms::SettingsStore> settings;
    QString openAnswer, saveAnswer;       // what the song-list dialogs answer; "" cancels
    recording::Form100Services recording; // the recording window's; empty: the real ones
    kelvane::testing::FakeLauncher launcher;
    int probes = 0;
    int ends = 0;
};

// What start-up leaves shown or hidden, and the timers it leaves running, after every step (full)
// or after the mixer probe failed.
void ExpectStartState(Form1& form, bool full) {
    EXPECT_EQ(!form.Frame2().isHidden(), full);
    EXPECT_EQ(!form.Frame3().isHidden(), full);
    EXPECT_EQ(!form.Picture10().isHidden(), full);
    EXPECT_EQ(!form.Picture14().isHidden(), full);
    if (full) { // without step 14 the hidden Frame2 keeps it out of sight
        EXPECT_FALSE(form.jukebox()->Playlist->isHidden());
    }
    EXPECT_EQ(!form.jukebox()->Command35->isHidden(), full);
    EXPECT_EQ(!form.jukebox()->Command17->isHidden(), full);
    for (int n = 1; n <= 13; ++n)
        EXPECT_EQ(!form.timePanel().MorphDisplay(n)->isHidden(), full && n != 10) << "MorphDisplay" << n;
    for (forms::Timer* t : {&form.timePanel().Timer1, &form.timePanel().Timer2, &form.timePanel().Timer3,
                            &form.jukebox()->trackDisplay().Timer11, &form.jukebox()->trackDisplay().Timer16})
        EXPECT_EQ(t->Enabled(), full) << t->objectName().toStdString();
    // Before the probe, whatever it answers: the DJ console, the CD panel, the picture list.
    EXPECT_FALSE(form.Frame9().isHidden());
    EXPECT_FALSE(form.Frame8().isHidden());
    EXPECT_FALSE(form.jukebox()->slideshow().f->isHidden());
    EXPECT_FALSE(form.Frame8().MMControl1->isHidden());
    EXPECT_FALSE(form.Picture8().Command13->isVisible());
    EXPECT_EQ(form.timePanel().JumpSpeed, 0);
    EXPECT_EQ(form.Frame9().Meter->Recorder().IsRecording(), full);
    // The time machine's own timers run whatever the probe said; the speedometer waits for a jump.
    EXPECT_TRUE(form.timePanel().Timer9.Enabled());
    EXPECT_TRUE(form.timePanel().MorphDisplay(10)->isHidden());
    EXPECT_FALSE(form.timePanel().Command3->isHidden());
    EXPECT_FALSE(form.timePanel().Command8->isHidden());
    if (decks::DjConsole* console = form.djConsole()) {
        for (int d = 1; d <= 2; ++d)
            EXPECT_FALSE(console->panel().cmdPlay1(d)->isHidden());
        EXPECT_EQ(console->panel().Command42()->parentWidget(), &form.Picture8());
    }
}

TEST_F(Form1Test, WindowIsBorderlessWithoutTaskbarButtonAndTitled) {
    auto form = makeForm(true);
    EXPECT_EQ(form->windowTitle(), "Kelvane");
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::Tool));
    EXPECT_FALSE(form->windowIcon().isNull());
    form->Load();
    EXPECT_TRUE(form->windowState().testFlag(Qt::WindowMaximized));
}

TEST_F(Form1Test, FourPlayersArePlacedOnTheEngineAndStartUpSetsTheJukeboxOne) {
    auto form = makeForm(false);
    const struct {
        mediaplayer::MediaPlayer* player;
        const char* name;
        bool enabled;
    } placed[] = {{form->Media(), "Media", true},
                  {form->WindowsMediaPlayer1(), "WindowsMediaPlayer1", false},
                  {form->wmp1(), "wmp1", true},
                  {form->wmp2(), "wmp2", false}};
    for (const auto& p : placed) {
        SCOPED_TRACE(p.name);
        ASSERT_NE(p.player, nullptr);
        EXPECT_NE(p.player->voice(), nullptr);
        EXPECT_EQ(p.player->settings.volume(), 50);
        EXPECT_EQ(p.player->enabled(), p.enabled);
        EXPECT_EQ(p.player->playState(), 0);
        EXPECT_EQ(p.player->URL(), "");
    }
    form->Media()->setEnabled(false);
    form->Load(); // steps 6 and 9 come before the probe, which fails here
    EXPECT_EQ(form->Media()->settings.volume(), 100);
    EXPECT_TRUE(form->Media()->enabled());
    EXPECT_EQ(form->wmp1()->settings.volume(), 50);
}

template <class... W> void Append(std::vector<QWidget*>& list, W*... widgets) {
    (list.push_back(widgets), ...);
}

namespace {

// The smallest rectangle holding every pixel of an image that is not black.
QRect LitBounds(const QImage& image) {
    QRect lit;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0)
                lit |= QRect(x, y, 1, 1);
    return lit;
}

} // namespace

// At the common screen sizes every control the user works is on top where it is clicked, the time
// machine's controls overlap neither each other nor the other panels, and the row displays get at
// least their native size, with their digits scaled as the fonts are and filling the displays as
// they do on the design canvas. The window is saved as form1-<width>x<height>.png beside the test.
TEST_F(Form1Test, ControlsAreUncoveredAndApartOnCommonScreens) {
    const QDir pictures = QDir::current(); // the deck library starts in the program folder
    withDecks();
    auto form = makeForm(true);
    form->Load();
    form->jukebox()->slideshow().Timer60_Timer(); // the keypad shown
    decks::DjConsole* console = form->djConsole();
    ASSERT_NE(console, nullptr);
    timetravel::TimeTravelPanel& time = form->timePanel();
    form->setWindowState(Qt::WindowNoState);
    form->show();
    // What the present year and day light on the design canvas.
    form->setGeometry(QRect(0, 0, 1022, 770));
    QCoreApplication::processEvents();
    ASSERT_TRUE(time.Timer1.fire());
    std::map<int, QRect> designLit;
    std::map<int, QSize> designSizes;
    for (const int n : {6, 3}) {
        designLit[n] = LitBounds(time.MorphDisplay(n)->surfaceImage());
        designSizes[n] = time.MorphDisplay(n)->size();
        ASSERT_FALSE(designLit[n].isEmpty()) << n;
    }
    for (const QSize screen : {QSize(1366, 768), QSize(1920, 1080)}) {
        SCOPED_TRACE(::testing::Message() << screen.width() << "x" << screen.height());
        form->setGeometry(QRect(QPoint(0, 0), screen));
        QCoreApplication::processEvents();
        ASSERT_EQ(form->size(), screen);

        std::vector<QWidget*> clicked(time.letter.begin(), time.letter.end());
        Append(clicked, time.Command3, time.Command8, time.AlarmSetting, console->panel().cmdPlay1(1),
               console->panel().cmdPlay1(2), console->panel().Command42(), form->jukebox()->Command23,
               form->Picture8().Command4, form->Frame9().Command44, form->Frame9().cmdmp3burner,
               form->Frame9().Command60, form->recordingPanel()->Command47, form->recordingPanel()->Command48,
               form->recordingPanel()->Command51);
        for (cdaudio::Button b : cdaudio::kButtons)
            clicked.push_back(form->Frame8().MMControl1->button(b));
        for (int n = 1; n <= 13; ++n)
            if (n != 10)
                clicked.push_back(time.MorphDisplay(n));
        for (QWidget* w : clicked) {
            ASSERT_TRUE(w->isVisible()) << w->objectName().toStdString();
            const QRect r(w->mapTo(form.get(), QPoint(0, 0)), w->size());
            for (const QPoint p : {r.center(), r.topLeft() + QPoint(2, 2), r.bottomRight() - QPoint(2, 2)}) {
                QWidget* top = form->childAt(p);
                EXPECT_TRUE(top == w || w->isAncestorOf(top))
                    << w->objectName().toStdString() << " is under "
                    << (top ? top->objectName().toStdString() : "-");
            }
        }

        std::vector<QWidget*> apart(time.letter.begin(), time.letter.end());
        Append(apart, time.Command3, time.Command8, time.AlarmSetting, time.Picture5, time.Label1,
               time.Label2, time.Label3, time.Picture2, time.Picture3, time.Picture4, &form->Frame9(),
               &form->Frame2(), &form->Frame3(), &form->Picture10(), &form->Picture14(), &form->Frame8(),
               &form->Picture8());
        for (int n = 1; n <= 13; ++n)
            apart.push_back(time.MorphDisplay(n));
        for (std::size_t i = 0; i < apart.size(); ++i)
            for (std::size_t j = i + 1; j < apart.size(); ++j)
                EXPECT_FALSE(apart[i]->geometry().intersects(apart[j]->geometry()))
                    << apart[i]->objectName().toStdString() << " and "
                    << apart[j]->objectName().toStdString();

        for (int n = 1; n <= 13; ++n) {
            const QSize native = n == 10 ? QSize(148, 108) : QSize(n == 5 || n == 6 || n == 9 ? 146 : 70, 53);
            EXPECT_GE(time.MorphDisplay(n)->width(), native.width()) << "MorphDisplay" << n;
            EXPECT_GE(time.MorphDisplay(n)->height(), native.height()) << "MorphDisplay" << n;
        }

        // The present row's year and day (1985 and 26) light as much of their displays, and the same
        // part of them, as on the design canvas; the digits scale as the fonts do.
        ASSERT_TRUE(time.Timer1.fire());
        const double f = std::min(screen.width() / 1022.0, screen.height() / 770.0);
        for (const auto& [n, designed] : designLit) {
            segmentdisplay::MorphDisplay* d = time.MorphDisplay(n);
            const QRect lit = LitBounds(d->surfaceImage());
            SCOPED_TRACE(::testing::Message()
                         << "MorphDisplay" << n << " lit " << lit.x() << "," << lit.y() << " " << lit.width()
                         << "x" << lit.height() << " of " << d->width() << "x" << d->height());
            EXPECT_NEAR(lit.width(), designed.width() * f, 0.06 * designed.width() * f);
            EXPECT_NEAR(lit.height(), designed.height() * f, 0.06 * designed.height() * f);
            const auto middle = [](const QRect& r, QSize within) {
                return QPointF((r.left() + r.right() + 1) / 2.0 / within.width(),
                               (r.top() + r.bottom() + 1) / 2.0 / within.height());
            };
            const QPointF now = middle(lit, d->size()), then = middle(designed, designSizes.at(n));
            EXPECT_NEAR(now.x(), then.x(), 0.03);
            EXPECT_NEAR(now.y(), then.y(), 0.04);
            EXPECT_TRUE(QRect(QPoint(0, 0), d->size()).adjusted(1, 1, -1, -1).contains(lit));
        }
        EXPECT_TRUE(form->grab().toImage().save(
            pictures.filePath(QStringLiteral("form1-%1x%2.png").arg(screen.width()).arg(screen.height()))));
    }
    form->Command13_Click();
}

namespace {

// The common screens each layout test checks the window at.
constexpr QSize kScreens[] = {QSize(1366, 768), QSize(1920, 1080)};

// The window shown at a screen's size (not maximised, so the size holds on the offscreen screen).
void ShowAt(Form1& form, QSize screen) {
    form.setWindowState(Qt::WindowNoState);
    form.show();
    form.setGeometry(QRect(QPoint(0, 0), screen));
    QCoreApplication::processEvents();
}

// A rectangle of the design canvas where the skin, stretched to the window, draws it: every pixel
// the rectangle touches.
QRect OnWindow(const QRectF& design, QSize window) {
    const double sx = window.width() / double(kDesignWidth), sy = window.height() / double(kDesignHeight);
    const int left = int(std::floor(design.left() * sx)), top = int(std::floor(design.top() * sy));
    const int right = int(std::ceil(design.right() * sx)), bottom = int(std::ceil(design.bottom() * sy));
    return QRect(left, top, right - left, bottom - top);
}

QImage Grab(QWidget& widget, const QRect& area = QRect(QPoint(0, 0), QSize(-1, -1))) {
    return widget.grab(area).toImage().convertToFormat(QImage::Format_RGB32);
}

// The smallest rectangle holding the pixels of an image that a test is looking for.
template <class Match> QRect Bounds(const QImage& image, Match match) {
    QRect found;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (match(QColor(image.pixel(x, y))))
                found |= QRect(x, y, 1, 1);
    return found;
}

// Text's pixels on a dark list.
bool Inked(const QColor& c) {
    return std::max({c.red(), c.green(), c.blue()}) > 0x70;
}

QString Where(QSize screen) {
    return QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());
}

} // namespace

// The title marquee scrolls a long path through every phase of its cycle and never draws into the
// "JUKEBOX" name plate above the playlist: the plate's pixels stay as they are without a title,
// while the title itself is seen.
TEST_F(Form1Test, TheScrollingTitleKeepsOffTheJukeboxPlate) {
    const QString folder = dir.path() + "/WWWW MMMM Wide Music Library Of Everything/MMMM WWWW Albums";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString song = folder + "/WWWWWWWWWW MMMMMMMMMM.wav";
    ASSERT_TRUE(kelvane::testing::writeSineWav(song, {.seconds = 0.5}));
    auto form = makeForm(true);
    form->Load();
    TrackDisplayPanel& track = form->jukebox()->trackDisplay();
    QLabel* title = track.lbltitle;
    const QRectF plate(800, 53, 78, 21); // the plate as the skin draws it, with its edge's shading
    for (const QSize screen : kScreens) {
        SCOPED_TRACE(Where(screen).toStdString());
        ShowAt(*form, screen);
        ASSERT_TRUE(title->isVisible());
        const QRect plateOnWindow = OnWindow(plate, screen);
        const QRect titleOnWindow(title->mapTo(form.get(), QPoint(0, 0)), title->size());
        title->clear();
        const QImage bare = Grab(*form, plateOnWindow), untitled = Grab(*form, titleOnWindow);
        form->Media()->setURL(song);
        const int cycle = int(files::DisplayPath(song).size()) + 27;
        int seen = 0;
        for (int tick = 0; tick < cycle; ++tick) {
            ASSERT_TRUE(track.Timer16.fire());
            ASSERT_EQ(Grab(*form, plateOnWindow), bare)
                << "tick " << tick << ": " << title->text().toStdString();
            seen += Grab(*form, titleOnWindow) != untitled;
        }
        EXPECT_GE(seen, cycle - 2); // only the empty frames at the turn show nothing
        form->Media()->setURL(QString());
    }
    form->Command13_Click();
}

// An 800 x 600 picture in the song's folder shows inside the slideshow's box: the box's border,
// where the skin draws it, keeps its pixels, and the picture fills the inside of the box.
TEST_F(Form1Test, TheSlideshowsPictureLeavesItsBoxsBorderShowing) {
    const QString folder = dir.path() + "/album";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString song = folder + "/song.wav";
    ASSERT_TRUE(kelvane::testing::writeSineWav(song, {.seconds = 0.5}));
    QImage picture(800, 600, QImage::Format_RGB32);
    picture.fill(QColor(255, 0, 255)); // a colour the skin has nowhere
    ASSERT_TRUE(picture.save(folder + "/cover.jpg", "JPG", 100));
    const auto magenta = [](const QColor& c) {
        return c.red() > 200 && c.green() < 70 && c.blue() > 200;
    };

    auto form = makeForm(true);
    form->Load();
    Slideshow& slideshow = form->jukebox()->slideshow();
    form->Media()->setURL(song);
    slideshow.Timer60_Timer();
    slideshow.Timer18_Timer(); // the first picture, and the frame shown
    ASSERT_FALSE(slideshow.picture().isNull());
    const QRectF box(676, 456, 155, 142); // the box's outline as the skin draws it
    for (const QSize screen : kScreens) {
        SCOPED_TRACE(Where(screen).toStdString());
        ShowAt(*form, screen);
        const QRect outline = OnWindow(box, screen);
        const QRect around = outline.adjusted(-3, -3, 3, 3);
        slideshow.Frame6->show();
        const QImage shown = Grab(*form, around);
        slideshow.Frame6->hide();
        const QImage bare = Grab(*form, around);
        // The border: every pixel the outline's edges touch, one pixel either side of them.
        const QRect edges(outline.topLeft() - around.topLeft(), outline.size());
        int compared = 0;
        for (int y = 0; y < around.height(); ++y)
            for (int x = 0; x < around.width(); ++x) {
                const QPoint p(x, y);
                const bool onBorder =
                    edges.adjusted(-1, -1, 1, 1).contains(p) && !edges.adjusted(2, 2, -2, -2).contains(p);
                if (!onBorder)
                    continue;
                ++compared;
                ASSERT_EQ(shown.pixel(p), bare.pixel(p))
                    << "the picture covers the border at " << x << "," << y << " of " << around.width() << "x"
                    << around.height();
            }
        EXPECT_GT(compared, 2 * (outline.width() + outline.height()));
        const QRect drawn = Bounds(shown, magenta).translated(around.topLeft());
        const QRect image4(slideshow.Image4->mapTo(form.get(), QPoint(0, 0)), slideshow.Image4->size());
        EXPECT_EQ(drawn, image4);
        EXPECT_GE(image4.height(),
                  OnWindow(box.adjusted(2, 2, -2, -2), screen).height() - 2); // the box's height
        slideshow.Frame6->show();
    }
    form->Command13_Click();
}

// The playlist's entries are drawn in the design's font scaled as the rest of the window's text:
// the glyph rows of an entry are as many as the design font's at the scaled size gives.
TEST_F(Form1Test, ThePlaylistsTextScalesWithTheWindow) {
    auto form = makeForm(true);
    form->Load();
    const QString entry = QStringLiteral("/music/HELLO WORLD.mp3");
    setPlaylist(*form, {entry});
    QListView* view = form->jukebox()->Playlist->view();
    const auto glyphRows = [&] {
        const QRect cell = view->visualRect(view->model()->index(0, 0));
        return Bounds(Grab(*view->viewport(), cell), Inked).height();
    };
    // The design: the list's font on the 1022 x 770 canvas.
    ShowAt(*form, QSize(kDesignWidth, kDesignHeight));
    const QFont designFont = form->jukebox()->Playlist->font();
    ASSERT_GT(designFont.pixelSize(), 0);
    for (const QSize screen : {QSize(kDesignWidth, kDesignHeight), kScreens[0], kScreens[1]}) {
        SCOPED_TRACE(Where(screen).toStdString());
        ShowAt(*form, screen);
        const double scale =
            std::min(screen.width() / double(kDesignWidth), screen.height() / double(kDesignHeight));
        QFont scaled = designFont;
        scaled.setPixelSize(int(std::nearbyint(designFont.pixelSize() * scale)));
        const int expected = QFontMetrics(scaled).tightBoundingRect(files::DisplayPath(entry)).height();
        EXPECT_NEAR(glyphRows(), expected, 1) << "font " << view->font().pixelSize() << " px";
    }
    form->Command13_Click();
}

// The search's result list shows its five columns within its visible width, and the "File Size"
// column its sizes whole, at each screen.
TEST_F(Form1Test, TheResultListsFileSizeColumnShowsItsTextWholeWithinTheList) {
    auto form = makeForm(true);
    form->Load();
    search::SearchPanel* search = form->search();
    search->Command41->click();
    ASSERT_FALSE(search->Frame7->isHidden());
    search::ResultList* list = search->LstV1;
    search::SearchOutcome outcome;
    QStringList sizes;
    for (const std::int64_t bytes : {std::int64_t(52429), std::int64_t(1073731092)}) {
        outcome.FoundNames.push_back("a song with a long name.mp3");
        outcome.SearchResults.push_back({"A Title", "An Artist", "/music/an album/", bytes});
        sizes.push_back(search::SizeText(bytes)); // "0.05 MB", "1023.99 MB"
    }
    list->setResults(std::make_shared<const search::ResultTable>(std::move(outcome)));
    for (const QSize screen : kScreens) {
        SCOPED_TRACE(Where(screen).toStdString());
        ShowAt(*form, screen);
        QHeaderView* heading = list->header();
        const int visible = list->viewport()->width();
        EXPECT_GE(heading->sectionViewportPosition(0), 0);
        EXPECT_LE(heading->sectionViewportPosition(4) + heading->sectionSize(4), visible);
        EXPECT_EQ(heading->font().pixelSize(), list->font().pixelSize()); // the headings scale as the rows
        EXPECT_GE(heading->sectionSize(4), heading->sectionSizeHint(4));  // "File Size" whole too
        const QImage drawn = Grab(*list->viewport());
        for (int r = 0; r < int(sizes.size()); ++r) {
            SCOPED_TRACE(sizes[r].toStdString());
            const QRect cell = list->visualRect(list->model()->index(r, 4));
            const QRect ink = Bounds(drawn.copy(cell), Inked).translated(cell.topLeft());
            const int whole = QFontMetrics(list->font()).tightBoundingRect(sizes[r]).width();
            EXPECT_NEAR(ink.width(), whole, 2);
            EXPECT_TRUE(cell.contains(ink));
            EXPECT_LE(ink.right(), visible - 1);
        }
    }
    form->Command13_Click();
}

// The hidden panels (the search's Frame7 controls, the file browser and the mp3-folder list) are
// made only once the window's first frame is painted, or when something needs them first, at the
// scale the window then has: each of their controls has the place, the font and the visibility it
// has when made with the window and scaled with it, and start-up's choices reach them.
TEST_F(Form1Test, HiddenPanelsComeAfterTheFirstFrameAsIfMadeWithTheWindow) {
    const QRect screen(0, 0, 1600, 900);
    const auto controls = [](QWidget* top) { // those the panels name and place, not Qt's own parts
        std::vector<QWidget*> all{top};
        for (QWidget* w : top->findChildren<QWidget*>())
            if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
                all.push_back(w);
        return all;
    };
    const auto panels = [&](Form1& form) {
        std::vector<QWidget*> all = controls(form.search()->Frame7);
        for (QWidget* w : controls(form.fileBrowser()->Frame5))
            all.push_back(w);
        for (QWidget* w : {static_cast<QWidget*>(form.search()->Command41),
                           static_cast<QWidget*>(form.mp3FolderBrowser()->juke),
                           static_cast<QWidget*>(form.mp3FolderBrowser()->Command14),
                           static_cast<QWidget*>(form.mp3FolderBrowser()->Command15)})
            all.push_back(w);
        return all;
    };
    const auto made = [](Form1& form, const char* name) {
        return form.findChild<QWidget*>(QLatin1String(name)) != nullptr;
    };

    auto madeFirst = makeForm(true);
    ASSERT_NE(madeFirst->fileBrowser(), nullptr); // made at once when asked for
    madeFirst->Load();
    madeFirst->setWindowState(Qt::WindowNoState);
    madeFirst->show();
    madeFirst->setGeometry(screen);

    auto late = makeForm(true);
    late->Load();
    for (const char* name : {"Combo3", "LstV1", "Frame5", "juke"})
        EXPECT_FALSE(made(*late, name)) << name;
    EXPECT_TRUE(made(*late, "Frame7"));
    EXPECT_TRUE(made(*late, "Command41")); // "Search" on the lower strip is in the first frame
    late->setWindowState(Qt::WindowNoState);
    late->show();
    late->setGeometry(screen);
    late->grab(); // the first frame
    EXPECT_FALSE(made(*late, "Frame5"));
    QCoreApplication::processEvents(); // the turn after it
    for (const char* name : {"Combo3", "LstV1", "Frame5", "juke"})
        EXPECT_TRUE(made(*late, name)) << name;
    EXPECT_TRUE(late->findChild<QWidget*>(QStringLiteral("Frame5"))->isHidden());
    EXPECT_TRUE(late->findChild<QWidget*>(QStringLiteral("Frame7"))->isHidden());
    EXPECT_EQ(late->findChild<QComboBox*>(QStringLiteral("Combo3"))->currentText(), "mp3");
    // Scaled: 12 pixels at the design size, by 900 / 770 here.
    EXPECT_EQ(late->findChild<QWidget*>(QStringLiteral("Label17"))->font().pixelSize(), 14);

    const std::vector<QWidget*> expected = panels(*madeFirst), got = panels(*late);
    ASSERT_GE(got.size(), 26u);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(expected[i]->objectName().toStdString());
        EXPECT_EQ(got[i]->objectName(), expected[i]->objectName());
        EXPECT_EQ(got[i]->geometry(), expected[i]->geometry());
        EXPECT_EQ(got[i]->font(), expected[i]->font());
        EXPECT_EQ(got[i]->isHidden(), expected[i]->isHidden());
    }
    late->Command13_Click();
    madeFirst->Command13_Click();

    // "Search" pressed before the panel's controls are made makes and shows them.
    auto early = makeForm(true);
    early->Load();
    auto* button = early->findChild<QPushButton*>(QStringLiteral("Command41"));
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(made(*early, "Combo3"));
    button->click();
    EXPECT_TRUE(made(*early, "Combo3"));
    EXPECT_FALSE(early->findChild<QWidget*>(QStringLiteral("Frame7"))->isHidden());
    EXPECT_EQ(early->findChild<QComboBox*>(QStringLiteral("Combo3"))->currentText(), "mp3");
    early->Command13_Click();
}

// The window as a user leaves it, nothing playing: the timers that run meanwhile tick again and
// again (the track slider's 40 times a second, the clock rows' and the decks' 10 times), and
// nothing on the screen is repainted, since every tick writes what is already shown.
TEST_F(Form1Test, AWindowAtRestRepaintsNothingWhileItsTimersTick) {
    withDecks();
    auto form = makeForm(true);
    form->Load();
    form->show();
    decks::DjConsole* console = form->djConsole();
    ASSERT_NE(console, nullptr);
    ASSERT_NE(form->recordingPanel(), nullptr);
    TrackDisplayPanel& track = form->jukebox()->trackDisplay();
    Slideshow& slideshow = form->jukebox()->slideshow();
    timetravel::TimeTravelPanel& time = form->timePanel();
    // The colons blink, a change the user is meant to see: left out.
    for (forms::Timer* blink : {&time.Timer9, &time.Timer10, &time.ColonPhase})
        blink->setEnabled(false);
    const std::vector<forms::Timer*> timers = {&track.Timer11,
                                               &track.Timer16,
                                               &time.Timer1,
                                               &time.Timer2,
                                               &time.Timer3,
                                               &time.Timer8,
                                               &slideshow.Timer60,
                                               &slideshow.Timer17,
                                               &slideshow.Timer18,
                                               &form->jukebox()->Timer12,
                                               &form->jukebox()->Timer13,
                                               &form->jukebox()->Timer14,
                                               &console->analyzers().Timer200(),
                                               &console->panel().Timer150(),
                                               &console->SFader().TimeDJ(),
                                               &form->recordingPanel()->Timer25};
    const auto tick = [&] {
        for (forms::Timer* timer : timers)
            timer->fire();
    };
    // The first ticks show the clock, the keypad and the positions; the second copies the volume the
    // first wrote into its large readout.
    tick();
    tick();
    kelvane::testing::PaintLog::Settle();
    kelvane::testing::PaintLog log;
    for (int round = 0; round < 3; ++round)
        tick();
    kelvane::testing::PaintLog::Deliver();
    QStringList repainted;
    for (auto it = log.byWidget().begin(); it != log.byWidget().end(); ++it)
        repainted << QStringLiteral("%1 (%2)").arg(it.key()).arg(it.value());
    EXPECT_TRUE(repainted.isEmpty()) << repainted.join(", ").toStdString();
    EXPECT_TRUE(track.Timer11.Enabled());
    EXPECT_TRUE(time.Timer3.Enabled());
    EXPECT_TRUE(console->analyzers().Timer200().Enabled());
    form->Command13_Click();
}

// The window at rest, nothing playing: the timers whose ticks would change nothing until something
// plays, is loaded, seeked, typed or started rest, each kept on; those that still show or look at
// something (the clock, the colons, the marquee, the slideshow's folder) tick on.
TEST_F(Form1Test, AtRestTheTimersWithNothingToDoRest) {
    withDecks();
    auto form = makeForm(true);
    form->Load();
    form->show();
    decks::DjConsole* console = form->djConsole();
    ASSERT_NE(console, nullptr);
    ASSERT_NE(form->recordingPanel(), nullptr);
    ASSERT_NE(form->search(), nullptr);
    TrackDisplayPanel& track = form->jukebox()->trackDisplay();
    Slideshow& slideshow = form->jukebox()->slideshow();
    timetravel::TimeTravelPanel& time = form->timePanel();
    const std::vector<std::pair<const char*, forms::Timer*>> resting = {
        {"Timer11", &track.Timer11},
        {"Timer2", &time.Timer2},
        {"Timer3", &time.Timer3},
        {"Timer8", &time.Timer8},
        {"Timer12", &form->jukebox()->Timer12},
        {"Timer13", &form->jukebox()->Timer13},
        {"Timer20", &form->search()->Timer20},
        {"Timer25", &form->recordingPanel()->Timer25},
        {"Timer150", &console->panel().Timer150()},
        {"Timer200", &console->analyzers().Timer200()},
        {"TimeDJ", &console->SFader().TimeDJ()}};
    const std::vector<std::pair<const char*, forms::Timer*>> ticking = {
        {"Timer16", &track.Timer16},
        {"Timer1", &time.Timer1},
        {"Timer9", &time.Timer9},
        {"Timer14", &form->jukebox()->Timer14},
        {"Timer60", &slideshow.Timer60}};
    for (int tick = 0; tick < 40; ++tick) // a second of the track slider's ticks
        for (const auto& list : {resting, ticking})
            for (const auto& [name, timer] : list)
                timer->fire();
    for (const auto& [name, timer] : resting) {
        EXPECT_TRUE(timer->Enabled()) << name;
        EXPECT_TRUE(timer->resting()) << name;
    }
    for (const auto& [name, timer] : ticking)
        EXPECT_FALSE(timer->resting()) << name;
    form->Command13_Click();
}

TEST_F(Form1Test, MissingDeckLibraryEndsTheProgramAtItsStep) {
    decks::DeckEngine deckEngine;
    decks = &deckEngine;
    auto form = makeForm(true);
    form->Load();
    EXPECT_EQ(boxes.shownTexts(), QStringList{"BASS.DLL not exists"});
    EXPECT_EQ(ends, 1);
    // Nothing after the library's step ran.
    EXPECT_EQ(probes, 0);
    EXPECT_EQ(form->trayIcon().icon(), nullptr);
    EXPECT_TRUE(form->jukebox()->slideshow().f->isHidden());
    EXPECT_FALSE(form->windowState().testFlag(Qt::WindowMaximized));
}

TEST_F(Form1Test, DeckLibraryBesideTheProgramStartsAndIsFreedAtExit) {
    ASSERT_TRUE(QFile::copy(QStringLiteral(KELVANE_BASS_LIBRARY), programFolder + "/libbass.so"));
    decks::DeckEngine deckEngine;
    decks = &deckEngine;
    auto form = makeForm(true);
    form->Load();
    EXPECT_TRUE(boxes.shownTexts().isEmpty());
    ASSERT_NE(deckEngine.calls(), nullptr);
    EXPECT_EQ(deckEngine.BassVersionText(), "1.4");
    ExpectStartState(*form, true);
    form->Command4_Click();
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(QFile::exists(programFolder + "/Registry.dat"));
}

TEST_F(Form1Test, FailingMixerProbeShowsItsMessageAndSkipsTheRestOfStartUp) {
    withDecks();
    auto form = makeForm(false);
    ASSERT_NE(form->djConsole(), nullptr);
    form->timePanel().DATAMONTH = "OCT";
    form->timePanel().JumpSpeed = 7;
    form->Load();
    EXPECT_EQ(boxes.shownTexts(), QStringList{"Mixer can not open."});
    ExpectStartState(*form, false);
    EXPECT_EQ(form->timePanel().DATAMONTH, "OCT"); // the last step never ran
}

TEST_F(Form1Test, SucceedingMixerProbeRunsEveryStep) {
    withDecks();
    auto form = makeForm(true);
    ASSERT_NE(form->djConsole(), nullptr);
    form->timePanel().DATAMONTH = "OCT";
    form->timePanel().DATAMIN = "21";
    form->timePanel().JumpSpeed = 7;
    form->Load();
    EXPECT_TRUE(boxes.shownTexts().isEmpty());
    ExpectStartState(*form, true);
    EXPECT_TRUE(form->timePanel().DATAMONTH.isEmpty());
    EXPECT_TRUE(form->timePanel().DATAMIN.isEmpty());
    // The present row reads the clock on its first tick.
    ASSERT_TRUE(form->timePanel().Timer1.fire());
    EXPECT_EQ(form->timePanel().MorphDisplay(6)->Value(), "1985");
    EXPECT_EQ(form->timePanel().MorphDisplay(1)->Value(), "21");
}

TEST_F(Form1Test, PanelsReachEachOtherThroughTheWindow) {
    withDecks();
    auto form = makeForm(true);
    form->Load();
    decks::DjConsole* console = form->djConsole();
    ASSERT_NE(console, nullptr);
    // The slideshow's second tick brings up the keypad.
    for (QPushButton* key : form->timePanel().letter)
        EXPECT_TRUE(key->isHidden());
    form->jukebox()->slideshow().Timer60_Timer();
    for (QPushButton* key : form->timePanel().letter)
        EXPECT_FALSE(key->isHidden()) << key->objectName().toStdString();
    // The mp3-folder list covers the keypad until the next tick hides it.
    search::Mp3FolderBrowser* folders = form->mp3FolderBrowser();
    ASSERT_NE(folders, nullptr);
    folders->Command15_Click();
    EXPECT_FALSE(folders->juke->isHidden());
    for (QPushButton* key : form->timePanel().letter)
        EXPECT_TRUE(key->isHidden()) << key->objectName().toStdString();
    EXPECT_TRUE(form->jukebox()->Command11->isHidden());
    EXPECT_TRUE(form->jukebox()->Command12->isHidden());
    form->jukebox()->slideshow().Timer60.fire();
    EXPECT_TRUE(folders->juke->isHidden());
    for (QPushButton* key : form->timePanel().letter)
        EXPECT_FALSE(key->isHidden()) << key->objectName().toStdString();
    // The needle meter: style 1 with needle colour 128, 7680 x 1950 twips at 240, 240 in Frame9.
    meters::Meter* meter = form->Frame9().Meter;
    EXPECT_EQ(meter->parentWidget(), &form->Frame9());
    EXPECT_EQ(meter->Style(), 1);
    EXPECT_EQ(meter->NeedleColor(), 128u);
    EXPECT_EQ(QSize(meter->WidthTwips(), meter->HeightTwips()), QSize(7680, 1950));
    EXPECT_EQ(meter->geometry(), QRect(240 / 15, 240 / 15, 7680 / 15, 1950 / 15));
    // "DJ MIX" hides the jukebox title and starts the needle meter.
    form->Frame9().Meter->StopVU();
    ASSERT_FALSE(form->Frame9().Meter->Recorder().IsRecording());
    console->panel().Command42()->click();
    EXPECT_TRUE(form->jukebox()->trackDisplay().lbltitle->isHidden());
    EXPECT_TRUE(form->Frame9().Meter->Recorder().IsRecording());
    // The jukebox's STOP shows the time machine's speedometer, NEXT hides it again.
    form->jukebox()->StopJukebox();
    EXPECT_FALSE(form->timePanel().MorphDisplay(10)->isHidden());
    form->jukebox()->Command21_Click();
    EXPECT_TRUE(form->timePanel().MorphDisplay(10)->isHidden());
    // The jukebox's ADD shows the file browser over the DJ console.
    ASSERT_NE(form->fileBrowser(), nullptr);
    form->jukebox()->Command25->click();
    EXPECT_FALSE(form->fileBrowser()->Frame5->isHidden());
    EXPECT_EQ(form->fileBrowser()->Frame5->parentWidget(), form.get());
    // A keypad press hides the jukebox's panels, the file browser and the volume buttons, and
    // disables the jukebox's player.
    form->timePanel().letter[0]->click();
    EXPECT_TRUE(form->fileBrowser()->Frame5->isHidden());
    EXPECT_TRUE(form->Frame2().isHidden());
    EXPECT_TRUE(form->Frame3().isHidden());
    EXPECT_TRUE(form->Picture10().isHidden());
    EXPECT_TRUE(form->Picture14().isHidden());
    EXPECT_TRUE(form->jukebox()->Command35->isHidden());
    EXPECT_TRUE(form->jukebox()->Command17->isHidden());
    EXPECT_FALSE(form->Media()->enabled());
    EXPECT_FALSE(form->Frame9().isHidden()); // the DJ console stays
}

TEST_F(Form1Test, MixerMessageAndTrayIconAppearOnceOverRepeatedRuns) {
    auto form = makeForm(false);
    StderrCapture capture(dir.path() + "/stderr.txt");
    form->Load();
    form->OpenCdAudio();
    form->OpenCdAudio();
    // Without a notification area the user is told once, however often the icon is asked for.
    const QString said = capture.finish();
    const QString noTray = "kelvane: the desktop has no notification area; the program's icon is not shown\n";
    EXPECT_EQ(said.count(noTray), QSystemTrayIcon::isSystemTrayAvailable() ? 0 : 1) << said.toStdString();
    EXPECT_EQ(probes, 3); // every run probes again
    EXPECT_EQ(boxes.shownTexts(), QStringList{"Mixer can not open."});
    const auto icons = form->findChildren<QSystemTrayIcon*>();
    ASSERT_EQ(icons.size(), 1);
    EXPECT_EQ(icons[0], form->trayIcon().icon());
    EXPECT_FALSE(icons[0]->icon().isNull());
}

TEST_F(Form1Test, SearchPanelIsShownByItsButtonAndItsPreviewEndsWithTheJukeboxPlay) {
    auto form = makeForm(true);
    search::SearchPanel* search = form->search();
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->Combo3->currentIndex(), -1);
    form->Load();
    EXPECT_EQ(search->Combo3->currentText(), "mp3");
    EXPECT_EQ(search->Command41->parentWidget(), &form->Picture8());
    EXPECT_EQ(search->Command41->text(), "Search");
    EXPECT_TRUE(search->Frame7->isHidden());
    form->show();
    search->Command41->click();
    ASSERT_FALSE(search->Frame7->isHidden());
    // Over the DJ console.
    const QRect shown(search->Frame7->mapTo(form.get(), QPoint(0, 0)), search->Frame7->size());
    QWidget* top = form->childAt(shown.center());
    EXPECT_TRUE(top == search->Frame7 || search->Frame7->isAncestorOf(top));
    // PLAY and a playlist double-click end the preview's timers; the search's STOP does not.
    const auto previewing = [&] {
        search->LstV1_DblClick();
        return search->Timer21.Enabled() && search->Timer23.Enabled();
    };
    ASSERT_TRUE(previewing());
    search->Command43_Click();
    EXPECT_TRUE(search->Timer21.Enabled());
    form->jukebox()->Command23->click();
    EXPECT_FALSE(search->Timer21.Enabled());
    EXPECT_FALSE(search->Timer23.Enabled());
    ASSERT_TRUE(previewing());
    form->jukebox()->Playlist_DblClick();
    EXPECT_FALSE(search->Timer21.Enabled());
    EXPECT_FALSE(search->Timer23.Enabled());
    form->Command13_Click();
}

TEST_F(Form1Test, PreviewTicksRunTheCdStepsWithoutASecondIconDeviceOrMessage) {
    auto form = makeForm(false, {audioA});
    form->Load();
    ASSERT_TRUE(cd.isOpen());
    ASSERT_EQ(boxes.shownTexts(), QStringList{"Mixer can not open."});
    search::SearchPanel* search = form->search();
    search->LstV1_DblClick();
    for (int tick = 0; tick < 12; ++tick)
        ASSERT_TRUE(search->Timer23.fire());
    EXPECT_EQ(probes, 13);
    EXPECT_EQ(boxes.shownTexts(), QStringList{"Mixer can not open."});
    EXPECT_EQ(form->findChildren<QSystemTrayIcon*>().size(), 1);
    EXPECT_TRUE(cd.isOpen());
    EXPECT_EQ(cd.drive(), audioA);
    EXPECT_EQ(cd.Mode(), cdaudio::ModeStopped);
    cd.setCommand("Close");
    form->Command13_Click();
}

TEST_F(Form1Test, CdProbeTakesTheLastDriveHoldingAnAudioDisc) {
    const QString missing = dir.path() + "/discs/none.cue";
    const struct {
        const char* what;
        QStringList drives;
        QString drive3; // "" where no drive holds an audio disc
    } cases[] = {
        {"nothing in the first, a disc in the second", {missing, audioA}, audioA},
        {"audio discs in two drives: the later wins", {audioA, data, audioB}, audioB},
        {"the later drive holds a data disc", {audioB, data}, audioB},
        {"no audio disc anywhere", {missing, data}, ""},
        {"no drives", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto form = makeForm(true, c.drives);
        form->Load();
        EXPECT_EQ(form->Frame8().Drive3, c.drive3);
        EXPECT_EQ(form->Frame8().Label31->text(), c.drive3.isEmpty() ? "Load CD" : "Music CD");
        EXPECT_EQ(cd.DeviceType(), "CDAudio");
        if (!c.drive3.isEmpty()) {
            EXPECT_TRUE(cd.isOpen());
            EXPECT_EQ(cd.Mode(), cdaudio::ModeStopped);
            EXPECT_EQ(form->Frame8().File2->items(), cdaudio::TrackFileNames(c.drive3));
            EXPECT_EQ(form->Frame8().Dir2, c.drive3);
        }
        cd.setCommand("Close");
    }
}

TEST_F(Form1Test, TheCdControlsPlayButtonPausesTheJukeboxAndHidesItsTitle) {
    auto form = makeForm(true, {audioA});
    form->Load();
    const QString song = dir.path() + "/song.wav";
    ASSERT_TRUE(kelvane::testing::writeSineWav(song, {.seconds = 2.0}));
    form->Media()->setURL(song);
    ASSERT_EQ(form->Media()->playState(), 3);
    QLabel* title = form->jukebox()->trackDisplay().lbltitle;
    title->show();
    CdControl* control = form->Frame8().MMControl1;
    ASSERT_FALSE(control->isHidden());
    control->button(cdaudio::Button::Play)->click();
    EXPECT_EQ(cd.Mode(), cdaudio::ModePlaying);
    EXPECT_EQ(form->Frame8().Label31->text(), "Playing");
    EXPECT_EQ(form->Frame8().Label32->text(), "Track: 1");
    EXPECT_TRUE(title->isHidden());
    EXPECT_EQ(form->Media()->playState(), 2);
    // The jukebox's PLAY closes the CD and hides its control again.
    form->jukebox()->Command23->click();
    EXPECT_FALSE(cd.isOpen());
    EXPECT_TRUE(control->isHidden());
}

TEST_F(Form1Test, TheDjPanelsLaunchersStartTheBurnerAndTheMixer) {
    auto form = makeForm(true);
    form->Load();
    EXPECT_EQ(form->Frame9().cmdmp3burner->toolTip(), "Burn to CD/DVD");
    launcher.onPath = {"brasero", "pavucontrol"};
    form->Frame9().cmdmp3burner->click();
    form->Frame9().Command60->click();
    const QList<std::pair<QString, QStringList>> started = {{"/usr/bin/brasero", {}},
                                                            {"/usr/bin/pavucontrol", {}}};
    EXPECT_EQ(launcher.started, started);
    launcher.onPath.clear();
    form->Frame9().cmdmp3burner->click();
    EXPECT_EQ(boxes.shownTexts(), QStringList{kNoCdBurner});
}

TEST_F(Form1Test, ExitWritesRegistryDatAndList1ThenEndsTheProgram) {
    auto form = makeForm(true, {audioA});
    form->Load();
    ASSERT_TRUE(cd.isOpen());
    // An earlier, longer playlist left song3 behind; it stays.
    {
        QSettings ini(iniPath(), QSettings::IniFormat);
        ini.setValue("list1/song3", "/old/left.mp3");
    }
    const QStringList entries = {"/music/a b/One, Two.mp3", QString::fromUtf8("/music/Ærø/sång.wav"),
                                 "/music/c.mid"};
    setPlaylist(*form, entries);
    form->Command4_Click();

    EXPECT_TRUE(form->unloaded());
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(cd.isOpen()); // "stop cd", "close all"
    QFile file(programFolder + "/Registry.dat");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("/music/a b/One, Two.mp3\r\n") +
                                  QString::fromUtf8("/music/Ærø/sång.wav").toUtf8() + "\r\n/music/c.mid\r\n");
    QSettings ini(iniPath(), QSettings::IniFormat);
    ini.beginGroup("list1");
    EXPECT_EQ(ini.childKeys().size(), 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ini.value(QString("song%1").arg(i)).toString(), entries[i]);
    EXPECT_EQ(ini.value("song3").toString(), "/old/left.mp3");

    // A second close (the window manager's) runs nothing twice.
    QFile::remove(programFolder + "/Registry.dat");
    form->close();
    EXPECT_FALSE(QFile::exists(programFolder + "/Registry.dat"));
}

// EXIT takes the window off the screen before the shut-down's steps: the recording window's
// unloading (step 1) and the playlist's writes run with nobody looking at a window that cannot
// answer. The steps, their order and what they write stay as they were.
TEST_F(Form1Test, ExitTakesTheWindowOffTheScreenBeforeTheShutDownSteps) {
    auto form = makeForm(true);
    form->Load();
    form->ShowMaximized();
    recording::RecordingPanel* panel = form->recordingPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->Timer25.fire()); // the recording window loads, hidden
    ASSERT_NE(panel->loadedForm100(), nullptr);
    bool shownAtUnload = true;
    QObject::connect(panel->loadedForm100(), &recording::Form100::Unloaded, form.get(),
                     [&] { shownAtUnload = form->isVisible(); });
    setPlaylist(*form, {"/x.mp3"});
    ASSERT_TRUE(form->isVisible());
    form->Command4_Click();
    EXPECT_FALSE(shownAtUnload);
    EXPECT_TRUE(form->unloaded());
    EXPECT_EQ(ends, 1);
    QFile file(programFolder + "/Registry.dat");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("/x.mp3\r\n"));
}

// Songs whose names a decoder would alter (Latin-1 bytes, as old collections and USB sticks hold;
// a byte-order mark at the start), from a song list to the exit: loaded, shown readably, played,
// their folder's picture shown, saved, and written to "Registry.dat" and "list1", their bytes the
// same all the way.
TEST_F(Form1Test, AwkwardNamesComeBackWholeFromLoadToExit) {
    const struct {
        QByteArray folder, song, picture;
        QString shown; // how the playlist and the marquee show the song's name
    } names[] = {
        {"latin1", "latin1-\xe9\xe8.mp3", "pic-\xe9.jpg", QString::fromUtf8("latin1-\xc3\xa9\xc3\xa8")},
        {"marked", "\xef\xbb\xbfsong.mp3", "\xef\xbb\xbf.jpg", QChar(0xFEFF) + QString("song")},
    };
    for (const auto& name : names) {
        SCOPED_TRACE(name.folder.constData());
        const QByteArray folder = files::NativePath(dir.path()) + "/" + name.folder;
        ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
        const QByteArray song = folder + "/" + name.song;
        const QByteArray picture = folder + "/" + name.picture;
        ASSERT_TRUE(kelvane::testing::encodeMp3(dir.path() + "/plain.mp3", {.seconds = 3, .amplitude = 0.4},
                                                kelvane::testing::Mp3Mode::Cbr128));
        ASSERT_EQ(::rename(files::NativePath(dir.path() + "/plain.mp3").constData(), song.constData()), 0);
        QImage red(8, 8, QImage::Format_RGB32);
        red.fill(Qt::red);
        ASSERT_TRUE(red.save(dir.path() + "/plain.jpg"));
        ASSERT_EQ(::rename(files::NativePath(dir.path() + "/plain.jpg").constData(), picture.constData()), 0);
        const QByteArray list = '"' + song + "\"\r\n";
        ASSERT_TRUE(kelvane::testing::writeBytes(dir.path() + "/in.Klvn", list));

        auto form = makeForm(true);
        form->Load();
        mainwindow::JukeboxPanel& jukebox = *form->jukebox();
        openAnswer = dir.path() + "/in.Klvn";
        jukebox.Command26->click(); // LOAD
        EXPECT_TRUE(boxes.shown().isEmpty());
        ASSERT_EQ(jukebox.Playlist->ListCount(), 1);
        EXPECT_EQ(files::NativePath(jukebox.Playlist->List(0)), song);
        const QString shown = "/" + QString::fromLatin1(name.folder) + "/" + name.shown + ".mp3";
        EXPECT_TRUE(jukebox.Playlist->view()->model()->index(0, 0).data().toString().endsWith(shown));

        jukebox.Playlist->setListIndex(0);
        jukebox.Playlist_DblClick();
        EXPECT_EQ(form->Media()->playState(), 3);
        std::vector<float> out(2 * 44100);
        engine.render(out);
        double sum = 0;
        for (float v : out)
            sum += double(v) * v;
        EXPECT_GT(std::sqrt(sum / double(out.size())), 0.1); // the tone, not silence

        // The marquee reads the name as it is, never a replacement character.
        bool readable = false;
        for (int tick = 0; tick < 400; ++tick) {
            jukebox.trackDisplay().Timer16.fire();
            const QString text = jukebox.trackDisplay().lbltitle->text();
            readable = readable || text.contains(name.shown);
            EXPECT_FALSE(text.contains(QChar(0xFFFD)) || text.contains(QChar(0xDCE9))) << tick;
        }
        EXPECT_TRUE(readable);

        // The song's folder holds a picture whose name is as awkward: listed and shown.
        jukebox.slideshow().Timer60.fire();
        ASSERT_EQ(jukebox.slideshow().f->ListCount(), 1);
        EXPECT_EQ(files::NativePath(jukebox.slideshow().f->List(0)), name.picture);
        jukebox.slideshow().Timer18.fire();
        const QColor seen = jukebox.slideshow().picture().pixelColor(4, 4);
        EXPECT_GT(seen.red(), 200);
        EXPECT_LT(seen.green(), 60);

        saveAnswer = dir.path() + "/out.Klvn";
        jukebox.Command27->click(); // SAVE
        jukebox.FinishSave();
        EXPECT_TRUE(boxes.shown().isEmpty());
        QFile saved(saveAnswer);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_EQ(saved.readAll(), list);

        form->Command4_Click(); // EXIT
        QFile registry(programFolder + "/Registry.dat");
        ASSERT_TRUE(registry.open(QIODevice::ReadOnly));
        EXPECT_EQ(registry.readAll(), song + "\r\n");
        QFile ini(iniPath());
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        EXPECT_TRUE(ini.readAll().contains("[list1]\nsong0=" + song + "\n"));
    }
}

TEST_F(Form1Test, RegistryDatOfAnEmptyPlaylistIsEmptyAndReplacesTheOldFile) {
    QFile old(programFolder + "/Registry.dat");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("/stale.mp3\r\n");
    old.close();
    auto form = makeForm(true);
    form->Load();
    form->Frame9().Command44->click();
    EXPECT_EQ(ends, 1);
    QFile file(programFolder + "/Registry.dat");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.size(), 0);
}

// "Exit" mid-recording: the main window's own capture control is told to stop first, then the
// shut-down unloads the recording window, whose recording ends with its file completed.
TEST_F(Form1Test, ExitMidRecordingStopsBothCaptureControlsInOrder) {
    kelvane::testing::FakeCaptureSetup fake;
    recording.makeCapture = kelvane::testing::FakeCaptures(fake);
    recording.browseFolder = [this](QWidget*, const QString&) {
        return dir.path();
    };
    auto form = makeForm(true);
    form->Load();
    recording::RecordingPanel* panel = form->recordingPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->Timer25.Enabled());
    ASSERT_TRUE(panel->Timer25.fire()); // the window loads, hidden
    ASSERT_NE(panel->loadedForm100(), nullptr);
    EXPECT_TRUE(panel->loadedForm100()->isHidden());
    panel->Command47->click();
    ASSERT_TRUE(panel->loadedForm100()->Capturing());
    fake.log.clear();
    form->Frame9().Command44->click();
    EXPECT_EQ(fake.log, (QStringList{"main: StopRecord", "form: StopRecord"}));
    EXPECT_EQ(panel->loadedForm100(), nullptr);
    EXPECT_FALSE(panel->Timer25.Enabled()); // nothing loads it again
    EXPECT_EQ(ends, 1);
}

TEST_F(Form1Test, RegistryDatGoesToTheDataFolderWhereTheProgramFolderCannotBeWritten) {
    // A folder under a plain file can never be created, whoever runs the test.
    QFile blocker(dir.path() + "/blocker");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    programFolder = dir.path() + "/blocker/program";
    auto form = makeForm(true);
    form->Load();
    setPlaylist(*form, {"/x.mp3"});
    form->Command4_Click();
    EXPECT_EQ(form->registryPath(), dir.path() + "/userdata/Registry.dat");
    QFile file(form->registryPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("/x.mp3\r\n"));
    EXPECT_EQ(QSettings(iniPath(), QSettings::IniFormat).value("list1/song0").toString(), "/x.mp3");
}

TEST_F(Form1Test, WhenNoFolderCanBeWrittenTheSettingsAreNotWrittenAndTheProgramStillEnds) {
    QFile blocker(dir.path() + "/blocker");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    programFolder = dir.path() + "/blocker/program";
    auto form = makeForm(true);
    // makeForm gave the data folder; point it under the blocker too.
    auto s = form->services();
    s.dataFolder = dir.path() + "/blocker/userdata";
    form = std::make_unique<Form1>(std::move(s));
    form->Load();
    setPlaylist(*form, {"/x.mp3"});
    StderrCapture capture(dir.path() + "/stderr.txt");
    form->Command4_Click();
    // The playlist is not kept: the user is told where it was to go and why.
    const QString said = capture.finish();
    EXPECT_TRUE(said.startsWith("kelvane: cannot write Registry.dat: ")) << said.toStdString();
    EXPECT_TRUE(said.contains(dir.path() + "/blocker/program")) << said.toStdString();
    EXPECT_TRUE(said.contains(dir.path() + "/blocker/userdata")) << said.toStdString();
    EXPECT_EQ(said.count('\n'), 1) << said.toStdString();
    EXPECT_TRUE(form->registryPath().isEmpty());
    EXPECT_FALSE(QSettings(iniPath(), QSettings::IniFormat).contains("list1/song0"));
    EXPECT_EQ(ends, 1);
}

TEST_F(Form1Test, JukeboxExitHidesTheJukeboxAndTheProgramGoesOn) {
    auto form = makeForm(true);
    form->Load();
    form->Frame3().Command32->click();
    EXPECT_TRUE(form->Frame3().isHidden());
    EXPECT_TRUE(form->Frame2().isHidden());
    EXPECT_TRUE(form->Frame8().isHidden());
    EXPECT_TRUE(form->Picture10().isHidden());
    EXPECT_FALSE(form->Picture14().isHidden());
    EXPECT_FALSE(form->Frame9().isHidden());
    EXPECT_EQ(ends, 0);
    EXPECT_FALSE(form->unloaded());
}

TEST_F(Form1Test, HiddenExitEndsAtOnceWithoutTheShutDown) {
    auto form = makeForm(true, {audioA});
    form->Load();
    setPlaylist(*form, {"/x.mp3"});
    form->Command13_Click();
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(cd.isOpen());
    EXPECT_FALSE(QFile::exists(programFolder + "/Registry.dat"));
    form.reset(); // destroying the window afterwards writes nothing either
    EXPECT_FALSE(QFile::exists(programFolder + "/Registry.dat"));
}

TEST_F(Form1Test, MinimisingHidesAndRestoringShowsMaximised) {
    auto form = makeForm(true);
    form->Load();
    form->ShowMaximized();
    EXPECT_TRUE(form->isVisible());
    form->Minimize();
    EXPECT_TRUE(form->isHidden());
    form->Restore();
    EXPECT_FALSE(form->isHidden());
    EXPECT_TRUE(form->windowState().testFlag(Qt::WindowMaximized));
    form->Command13_Click();
}

} // namespace
} // namespace kelvane::mainwindow
