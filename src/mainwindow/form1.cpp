// The main window's start-up, CD and mixer probe, shut-down and exit buttons.
#include "mainwindow/form1.h"

#include "decks/deck_engine.h"
#include "decks/panel/console_layout.h"
#include "mainwindow/jukebox/now_playing_window.h"
#include "mainwindow/launchers.h"
#include "mainwindow/playlist_store.h"
#include "meters/meter.h"
#include "platform/audiocapture/audio_capture.h"
#include "platform/cdaudio/cd_device.h"
#include "platform/cdaudio/cd_drives.h"
#include "platform/forms/dialog_look.h"
#include "platform/forms/message_boxes.h"
#include "platform/forms/twips.h"
#include "segmentdisplay/morph_display.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kelvane::mainwindow {

namespace {

// Dark metal plates with engraved captions; readouts glow in their circuit's colour.
QString StyleSheet() {
    return QStringLiteral(
        "QPushButton { color: #f1e7c8; font-weight: bold; border: 1px solid #15171a;"
        " border-radius: 4px; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #8a9099,"
        " stop:0.45 #5b6068, stop:0.55 #4a4f56, stop:1 #2c3035); }"
        "QPushButton:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #a3a9b2,"
        " stop:0.5 #6a7078, stop:1 #3a3e44); }"
        "QPushButton:pressed { background: #2a2d31; color: #ffb347; }"
        "QListView { background: #07090a; color: #ffb347; border: 2px inset #3a3e44; }"
        "QLabel#Label31, QLabel#Label32 { color: #ff7a2a; font-family: \"DejaVu Sans Mono\"; font-weight: "
        "bold; }");
}

} // namespace

Form1::Form1(Form1Services services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::Tool), services_(std::move(services)),
      scaler_(this), tray_(this, ProgramIcon()) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Kelvane"));
    setWindowIcon(ProgramIcon());
    setAttribute(Qt::WA_OpaquePaintEvent);
    RegisterSkinResources(); // the readout font, for the displays that show digits
    setStyleSheet(StyleSheet());
    resize(forms::kDesignWidth, forms::kDesignHeight);
    // The scaler took the unsized widget's size: with the design size's factors from here on, each
    // control (and each digit display's picture) is made for the design size as it is registered,
    // not first for that size and then again.
    scaler_.rescale();

    frame9_ = new DjPanel(this, scaler_, *services_.waveIn, services_.meterCapture);
    frame2_ = new PlaylistFrame(this, scaler_);
    frame3_ = new JukeboxButtonRow(this, scaler_);
    picture10_ = new TrackDisplayStrip(this, scaler_);
    picture14_ = new PictureStrip(this, scaler_);
    frame8_ = new CdPanel(this, scaler_, services_.cd);
    picture8_ = new LowerStrip(this, scaler_);

    connect(picture8_->Command4, &QPushButton::clicked, this, &Form1::Command4_Click);
    connect(frame9_->Command44, &QPushButton::clicked, this, &Form1::Command44_Click);
    connect(frame3_->Command32, &QPushButton::clicked, this, &Form1::Command32_Click);
    connect(picture8_->Command13, &QPushButton::clicked, this, &Form1::Command13_Click);
    connect(frame8_->MMControl1, &CdControl::PlayClick, this, &Form1::MMControl1_PlayClick);
    connect(frame9_->cmdmp3burner, &QPushButton::clicked, this, &Form1::cmdmp3burner_Click);
    connect(frame9_->Command60, &QPushButton::clicked, this, &Form1::Command60_Click);

    // The four players, placed with volume 50; Media and wmp1 enabled, the other two disabled.
    // Writing a player's URL starts it (they are placed to start on their own).
    if (services_.engine) {
        const auto place = [this](const char* name, bool enabled) {
            auto player = std::make_unique<mediaplayer::MediaPlayer>(*services_.engine, QLatin1String(name));
            player->setObjectName(QLatin1String(name));
            player->settings.setVolume(50);
            player->setEnabled(enabled);
            return player;
        };
        media_ = place("Media", true);
        windowsMediaPlayer1_ = place("WindowsMediaPlayer1", false);
        wmp1_ = place("wmp1", true);
        wmp2_ = place("wmp2", false);
        wmp1Sounds_ = std::make_unique<timetravel::PlayerSounds<mediaplayer::MediaPlayer>>(*wmp1_);
        wmp2Sounds_ = std::make_unique<timetravel::PlayerSounds<mediaplayer::MediaPlayer>>(*wmp2_);
    }

    // The time machine, in the clock area. What a keypad press does to the jukebox reaches it
    // through the window, once the jukebox is there.
    timetravel::TimeTravelServices time;
    time.programFolder = services_.programFolder;
    time.clock = services_.clock;
    time.wmp1 = wmp1Sounds_.get();
    time.wmp2 = wmp2Sounds_.get();
    time.messageBoxes = services_.messageBoxes;
    time.hooks.hideVolumeButtons = [this] {
        if (jukebox_) {
            jukebox_->Command35->hide();
            jukebox_->Command17->hide();
        }
    };
    time.hooks.hidePanels = [this] {
        picture10_->hide();
        frame2_->hide();
        frame3_->hide();
        if (fileBrowser_)
            fileBrowser_->Frame5->hide();
        picture14_->hide();
    };
    time.hooks.disableMedia = [this] {
        if (media_)
            media_->setEnabled(false);
    };
    time.hooks.hideSlideshowFrame = [this] {
        if (jukebox_)
            jukebox_->slideshow().Frame6->hide();
    };
    time.hooks.hideSlideshowList = [this] {
        if (jukebox_)
            jukebox_->slideshow().f->hide();
    };
    time_ = std::make_unique<timetravel::TimeTravelPanel>(this, scaler_, std::move(time), TimeLayout());

    if (services_.engine) {

        JukeboxServices jukebox;
        jukebox.media = media_.get();
        jukebox.messageBoxes = services_.messageBoxes;
        jukebox.programFolder = services_.programFolder;
        jukebox.fileDialogs = services_.fileDialogs.open ? services_.fileDialogs : QtFileDialogs(this);
        jukebox.hooks.openCdAudio = [this] {
            OpenCdAudio();
        };
        jukebox.hooks.closeCdControl = [this] {
            if (services_.cd)
                services_.cd->setCommand(QStringLiteral("Close"));
            frame8_->MMControl1->hide();
        };
        jukebox.hooks.stopSearchPreview = [this] {
            if (search_)
                search_->StopPreviewTimers();
        };
        jukebox.hooks.showFileBrowser = [this] {
            if (search::FileBrowserPanel* browser = fileBrowser())
                browser->Show();
        };
        jukebox.hooks.refreshKeypad = [this] {
            if (mp3Folders_)
                mp3Folders_->juke->hide();
            time_->ShowKeypad();
        };
        jukebox.hooks.hideMainWindow = [this] {
            Minimize();
        };
        jukebox.hooks.showMainWindowMaximized = [this] {
            Restore();
        };
        JukeboxContainers containers;
        containers.mainWindow = this;
        containers.Frame2 = frame2_;
        containers.Frame3 = frame3_;
        containers.Picture10 = picture10_;
        containers.Picture14 = picture14_;
        containers.Picture8 = picture8_;
        containers.Frame8 = frame8_;
        containers.Frame9 = frame9_;
        containers.MorphDisplay10 = time_->MorphDisplay(10);
        jukebox_ = std::make_unique<JukeboxPanel>(std::move(jukebox), containers);
        jukebox_->RegisterLayout(scaler_);

        // The music search, over the DJ console; its "Search" button beside the transport buttons
        // of the lower strip.
        search::SearchServices search;
        search.jukebox = jukebox_.get();
        search.WindowsMediaPlayer1 = windowsMediaPlayer1_.get();
        search.messageBoxes = services_.messageBoxes;
        search.programFolder = services_.programFolder;
        search.dataFolder = services_.dataFolder;
        search.openCdAudio = [this] {
            return OpenCdAudio();
        };
        if (services_.engine)
            search.audioCpu = [engine = services_.engine] {
                return engine->audioThreadCpu();
            };
        search::SearchContainers searchPlaces;
        searchPlaces.mainWindow = this;
        searchPlaces.frame7 = design::kFrame7;
        searchPlaces.command41Strip = picture8_;
        searchPlaces.command41 = QRect(562, 10, 60, 32);
        searchPlaces.frameLater = true;
        search_ = std::make_unique<search::SearchPanel>(std::move(search), searchPlaces);
        search_->RegisterLayout(scaler_);
    }

    // The DJ console in Frame9, around the meter and "Exit"; "DJ MIX" on the lower strip.
    if (services_.engine && services_.decks) {
        mediaControls_ = std::make_unique<decks::MediaPlayerControls<mediaplayer::MediaPlayer>>(*media_);
        effectsControls_ =
            std::make_unique<decks::MediaPlayerControls<mediaplayer::MediaPlayer>>(*windowsMediaPlayer1_);
        decks::DjConsoleServices console;
        console.engine = services_.decks;
        console.Media = mediaControls_.get();
        console.WindowsMediaPlayer1 = effectsControls_.get();
        console.boxes = services_.messageBoxes;
        console.programFolder = services_.programFolder;
        console.StartVU = [this] {
            frame9_->Meter->StartVU();
        };
        console.hideTitle = [this] {
            if (jukebox_)
                jukebox_->trackDisplay().lbltitle->hide();
        };
        dj_ = new decks::DjConsole(frame9_, scaler_, std::move(console));
        dj_->panel().placeDjMix(picture8_, QRect(874, 10, 48, 32));
    }

    // The recording buttons and clock in the console's recording column; its poll loads the
    // recording window half a second after start-up.
    if (services_.engine) {
        recording::Form100Services rec = services_.recording;
        if (!rec.boxes)
            rec.boxes = services_.messageBoxes;
        if (!rec.makeCapture)
            rec.makeCapture = [engine =
                                   services_.engine]() -> std::unique_ptr<audiocapture::AudioCaptureControl> {
                return std::make_unique<audiocapture::AudioCapture>(*engine);
            };
        if (rec.boxes)
            recording_ = new recording::RecordingPanel(frame9_, scaler_, decks::layout::kRecordingStrip,
                                                       std::move(rec));
    }
    scaler_.rescale(); // a hidden window gets its resize event only when shown
}

Form1::~Form1() {
    // The console and the panels hold the players' adapters and the containers: they end first.
    delete dj_.data();
    mp3Folders_.reset();
    fileBrowser_.reset();
    time_.reset();
    search_.reset();
    jukebox_.reset();
}

void Form1::Load() {
    // 1. The playlist's sideways extent, on the still empty playlist.
    if (jukebox_)
        jukebox_->Horizental();
    // 2. The decks' library; a failure shows its box and ends the program, and start-up with it.
    if (services_.decks) {
        decks::BassStartup startup;
        startup.programFolder = services_.programFolder;
        startup.engine = services_.engineLink;
        startup.mainWindow = this;
        startup.boxes = services_.messageBoxes;
        startup.endProgram = services_.endProgram;
        if (!services_.decks->InitBass(startup))
            return;
    }

    // 3. Maximised.
    setWindowState(windowState() | Qt::WindowMaximized);

    // 4. Reseed the random generator from the clock.
    const QDateTime now = services_.clock ? services_.clock() : QDateTime::currentDateTime();
    std::srand(static_cast<unsigned>(now.toMSecsSinceEpoch()));

    // 5. The restored position: the bottom-right corner of the screen. Moving a window drops its
    // maximised state, so the state is set again; the move only gives the restored place.
    if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
        const QRect area = s->geometry();
        move(area.width() - width(), area.height() - height());
    }
    setWindowState(windowState() | Qt::WindowMaximized);

    // 6. The jukebox player at full volume.
    if (media_)
        media_->settings.setVolume(100);
    // 7. The search type: the first entry, "mp3".
    if (search_)
        search_->ChooseStartType(0);

    // 8. The jump's speed count.
    time_->ResetJumpSpeed();

    // 9. The jukebox player enabled; the slideshow's picture list shown.
    if (media_)
        media_->setEnabled(true);
    if (jukebox_)
        jukebox_->slideshow().f->show();

    // 10. When the mixer probe fails, start-up ends after its message.
    if (!OpenCdAudio())
        return;

    // 11. The VU meter starts recording its input.
    frame9_->Meter->StartVU();

    // 12. The playlist frame, the button row and the volume buttons.
    frame2_->show();
    frame3_->show();
    if (jukebox_) {
        jukebox_->Command35->show();
        jukebox_->Command17->show();
        // 13. The song folder.
        jukebox_->ShowSongFolder();
    }
    // 14. The track display, the picture strip and the playlist.
    picture10_->show();
    picture14_->show();
    if (jukebox_)
        jukebox_->Playlist->show();

    // 15. The clock rows' displays; the speedometer stays hidden until a destination is keyed in.
    time_->ShowDisplays();
    // 16. The clock rows' timers, then the track position and the title marquee.
    time_->StartClock();
    if (jukebox_) {
        jukebox_->trackDisplay().Timer11.setEnabled(true);
        jukebox_->trackDisplay().Timer16.setEnabled(true);
    }
    // 17. The slideshow picture fitted; the destination fields cleared.
    if (jukebox_)
        jukebox_->slideshow().FitImage4();
    time_->ClearDestination();
}

bool Form1::OpenCdAudio() {
    // 1. The notification-area icon.
    tray_.add();

    // 2. The CD drives in order; the last that holds an audio disc wins.
    ProbeCdDrives();

    // 3. The CD device, opened on that drive, and its control shown.
    frame8_->MMControl1->show();
    if (services_.cd) {
        services_.cd->setDeviceType(QStringLiteral("CDAudio"));
        services_.cd->setDrive(frame8_->Drive3);
        services_.cd->setCommand(QStringLiteral("Open"));
    }

    // 4. The mixer probe. Its message is shown once: the search preview reruns this every 850 ms.
    const bool mixerOk = services_.outputDeviceProbe && services_.outputDeviceProbe();
    if (!mixerOk && !mixerMessageShown_ && services_.messageBoxes) {
        mixerMessageShown_ = true;
        services_.messageBoxes->show(QStringLiteral("Mixer can not open."));
    }
    return mixerOk;
}

void Form1::ProbeCdDrives() {
    const QStringList drives = services_.cdDrives ? services_.cdDrives() : QStringList();
    for (const QString& drive : drives) {
        if (cdaudio::HoldsAudioDisc(drive)) {
            frame8_->setDrive3(drive);
            frame8_->Label31->setText(QStringLiteral("Music CD"));
        }
    }
}

void Form1::MMControl1_PlayClick() {
    frame8_->MMControl1_StatusUpdate();
    if (jukebox_)
        jukebox_->trackDisplay().lbltitle->hide();
    if (media_)
        media_->controls.pause();
}

void Form1::cmdmp3burner_Click() {
    if (services_.launcher)
        StartFirstFound(*services_.launcher, services_.messageBoxes, CdBurners(), QLatin1String(kNoCdBurner));
}

void Form1::Command60_Click() {
    if (services_.launcher)
        StartFirstFound(*services_.launcher, services_.messageBoxes, VolumeMixers(),
                        QLatin1String(kNoVolumeMixer));
}

void Form1::Unload() {
    if (unloaded_)
        return;
    unloaded_ = true;

    // 1. The now-playing window, then the recording window (a recording's file is completed).
    if (jukebox_)
        jukebox_->Form2().Unload();
    if (recording_)
        recording_->Unload();

    // 2. The CD: stopped, and every device closed.
    if (services_.cd) {
        services_.cd->sendString(QStringLiteral("stop cd"));
        services_.cd->sendString(QStringLiteral("close all"));
    }

    // 3. The decks' streams and library.
    if (services_.decks)
        services_.decks->FreeBass();

    // 4. The playlist: "Registry.dat", then section "list1". A failure ends the writing.
    const QStringList entries = jukebox_ ? jukebox_->entries() : QStringList();
    // The program is ending: stderr is the one place left to say that the playlist was not kept.
    QString error;
    registryPath_ = WriteRegistryDat(entries, services_.programFolder, services_.dataFolder, &error);
    if (registryPath_.isEmpty()) {
        std::fprintf(stderr, "kelvane: cannot write Registry.dat: %s\n", error.toLocal8Bit().constData());
        std::fflush(stderr);
        return;
    }
    if (services_.settings &&
        !WriteList1(entries, *services_.settings, QCoreApplication::applicationName())) {
        std::fprintf(stderr, "kelvane: cannot write the playlist to the settings section list1\n");
        std::fflush(stderr);
    }
}

void Form1::ShowMaximized() {
    // Without a window manager nothing maximises a window: take the screen's area ourselves.
    if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
        setGeometry(s->availableGeometry());
    setWindowState(windowState() | Qt::WindowMaximized);
    show();
}

void Form1::Minimize() {
    hide();
}

void Form1::Restore() {
    ShowMaximized();
}

void Form1::Command4_Click() {
    // Form2, Form1 and Form100 go in that order; closing this window runs the shut-down steps,
    // whose first step unloads Form100.
    if (jukebox_)
        jukebox_->Form2().Unload();
    close();
}

void Form1::Command44_Click() {
    if (recording_)
        recording_->AudioCapture1().StopRecord();
    Command4_Click();
}

void Form1::Command32_Click() {
    frame3_->hide();
    frame2_->hide();
    frame8_->hide();
    picture10_->hide();
}

void Form1::Command13_Click() {
    unloaded_ = true; // no shut-down steps
    if (services_.endProgram)
        services_.endProgram();
}

void Form1::BuildHiddenPanels() {
    if (fileBrowser_ || !jukebox_)
        return;
    search_->BuildFrame();

    // The file browser, over the DJ console as the search is.
    search::FileBrowserServices browser;
    browser.Playlist = jukebox_->Playlist;
    fileBrowser_ = std::make_unique<search::FileBrowserPanel>(std::move(browser), this, design::kFrame5);
    fileBrowser_->RegisterLayout(scaler_);

    // The mp3-folder list over the keypad, whose digits it hides while it shows.
    search::Mp3FolderBrowserServices folders;
    folders.wmp1 = wmp1_.get();
    folders.pickFolder = [this](const QString& title) {
        return forms::PickFolder(this, title);
    };
    folders.hideKeypad = [this] {
        for (QPushButton* key : time_->letter)
            key->hide();
        jukebox_->Command11->hide();
        jukebox_->Command12->hide();
    };
    mp3Folders_ = std::make_unique<search::Mp3FolderBrowser>(
        std::move(folders), this,
        search::Mp3FolderBrowserPlaces{QRect(500, 190, 140, 100), QRect(24, 284, 20, 16),
                                       QRect(48, 284, 20, 16)});
    mp3Folders_->RegisterLayout(scaler_);
}

search::SearchPanel* Form1::search() {
    BuildHiddenPanels();
    return search_.get();
}

search::FileBrowserPanel* Form1::fileBrowser() {
    BuildHiddenPanels();
    return fileBrowser_.get();
}

search::Mp3FolderBrowser* Form1::mp3FolderBrowser() {
    BuildHiddenPanels();
    return mp3Folders_.get();
}

void Form1::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    Skin& skin = services_.skin ? *services_.skin : skin_;
    const QPixmap& dashboard = skin.dashboard(size());
    // One rectangle of the exposed region at a time: through a region of several (the clock's colons,
    // every second) the picture is blended span by span on Qt's thread pool, which wakes its threads.
    for (const QRect& exposed : event->region()) {
        painter.setClipRect(exposed);
        painter.drawPixmap(0, 0, dashboard);
    }
    if (!painted_) {
        painted_ = true;
        emit firstFramePainted();
        QTimer::singleShot(0, this, &Form1::BuildHiddenPanels);
    }
}

void Form1::closeEvent(QCloseEvent* event) {
    // Off the screen first: the shut-down's writes of the playlist (each synced to the disk) then
    // keep nobody waiting at a window that no longer answers.
    hide();
    Unload();
    event->accept();
    if (services_.endProgram)
        services_.endProgram();
}

} // namespace kelvane::mainwindow
