// The main window: borderless, maximised, without a taskbar button, drawn on the dashboard skin.
// It owns the panels and the services it was given, runs the start-up steps (Load), the CD and
// mixer probe (OpenCdAudio) and the shut-down (Unload), and makes the calls between panels.
//
// No taskbar button: Qt::Tool makes an X11 utility window (_NET_WM_WINDOW_TYPE_UTILITY), which
// taskbars leave out; Qt::FramelessWindowHint removes the border.
#pragma once

#include "decks/panel/dj_console.h"
#include "decks/panel/media_controls.h"
#include "mainwindow/jukebox/jukebox_panel.h"
#include "mainwindow/notification_icon.h"
#include "mainwindow/panels.h"
#include "mainwindow/services.h"
#include "mainwindow/skin.h"
#include "platform/forms/layout_scaler.h"
#include "platform/mediaplayer/media_player.h"
#include "recording/recording_panel.h"
#include "search/browser/file_browser_panel.h"
#include "search/older/mp3_folder_browser.h"
#include "search/panel/search_panel.h"
#include "timetravel/sound_player.h"
#include "timetravel/time_travel_panel.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QCloseEvent;

namespace kelvane::mainwindow {

class Form1 : public QWidget {
    Q_OBJECT
public:
    explicit Form1(Form1Services services, QWidget* parent = nullptr);
    ~Form1() override;

    // The start-up steps; the entry runs it once, then shows the window with ShowMaximized.
    void Load();
    // Notification icon, CD probe, CD device, mixer probe. Returns false when the mixer probe failed.
    bool OpenCdAudio();
    // The shut-down steps; runs once, when the window is closed.
    void Unload();

    // Shows the window maximised over the screen it is on.
    void ShowMaximized();
    // A window without a border or taskbar button is not minimised (unreliable, and refused on some
    // desktops): it is hidden, and shown again maximised.
    void Minimize();
    void Restore();

    void Command4_Click();  // "EXIT"
    void Command44_Click(); // "Exit"
    void Command32_Click(); // "EXIT": hides the jukebox
    void Command13_Click(); // ends at once, without the shut-down steps

    // The CD control's play button: the status labels, then the jukebox's title hidden and its
    // player paused, so that the CD plays alone.
    void MMControl1_PlayClick();
    void cmdmp3burner_Click(); // "Burn to CD/DVD": the first CD burner on the path
    void Command60_Click();    // "Volume Mixer": pavucontrol, or the desktop's own mixer

    // The time machine: clock rows, speedometer, keypad; in the clock area.
    timetravel::TimeTravelPanel& timePanel() { return *time_; }
    PlaylistFrame& Frame2() { return *frame2_; }
    JukeboxButtonRow& Frame3() { return *frame3_; }
    TrackDisplayStrip& Picture10() { return *picture10_; }
    PictureStrip& Picture14() { return *picture14_; }
    CdPanel& Frame8() { return *frame8_; }
    DjPanel& Frame9() { return *frame9_; }
    // The DJ console in Frame9 (none without the decks' library or an engine).
    decks::DjConsole* djConsole() const { return dj_.data(); }
    // The console's recording buttons and clock in Frame9, and through them the recording window
    // Form100 (none without an engine).
    recording::RecordingPanel* recordingPanel() const { return recording_.data(); }
    LowerStrip& Picture8() { return *picture8_; }
    NotificationIcon& trayIcon() { return tray_; }
    // The jukebox: playlist, transport, track display, slideshow and the now-playing window (none
    // without an engine to play on).
    JukeboxPanel* jukebox() const { return jukebox_.get(); }
    // The music search, Frame7, and its result list and preview (none without an engine).
    search::SearchPanel* search();
    // The file browser, Frame5, that the jukebox's ADD shows (none without an engine).
    search::FileBrowserPanel* fileBrowser();
    // The mp3-folder list juke and its two hidden buttons (none without an engine).
    search::Mp3FolderBrowser* mp3FolderBrowser();
    // The four players, on the engine (none without one): the jukebox, the search preview and the
    // effects, the keypad and time-travel sounds, and one that is only ever stopped.
    mediaplayer::MediaPlayer* Media() const { return media_.get(); }
    mediaplayer::MediaPlayer* WindowsMediaPlayer1() const { return windowsMediaPlayer1_.get(); }
    mediaplayer::MediaPlayer* wmp1() const { return wmp1_.get(); }
    mediaplayer::MediaPlayer* wmp2() const { return wmp2_.get(); }
    const Form1Services& services() const { return services_; }
    bool unloaded() const { return unloaded_; }
    // Where the last shut-down wrote "Registry.dat" ("" when it could not).
    QString registryPath() const { return registryPath_; }

signals:
    // The first frame has been painted (the start-up benchmark waits for it).
    void firstFramePainted();

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ProbeCdDrives();
    // The hidden panels (the search's Frame7, the file browser and the mp3-folder list): made once
    // the first frame is painted, or at once when something needs them before that.
    void BuildHiddenPanels();

    Form1Services services_;
    forms::LayoutScaler scaler_;
    Skin skin_;
    NotificationIcon tray_;
    PlaylistFrame* frame2_;
    JukeboxButtonRow* frame3_;
    TrackDisplayStrip* picture10_;
    PictureStrip* picture14_;
    CdPanel* frame8_;
    DjPanel* frame9_;
    LowerStrip* picture8_;
    std::unique_ptr<mediaplayer::MediaPlayer> media_, windowsMediaPlayer1_, wmp1_, wmp2_;
    std::unique_ptr<timetravel::PlayerSounds<mediaplayer::MediaPlayer>> wmp1Sounds_, wmp2Sounds_;
    std::unique_ptr<decks::MediaPlayerControls<mediaplayer::MediaPlayer>> mediaControls_, effectsControls_;
    std::unique_ptr<timetravel::TimeTravelPanel> time_;
    std::unique_ptr<JukeboxPanel> jukebox_;
    std::unique_ptr<search::SearchPanel> search_;           // borrows the jukebox: ends before it
    std::unique_ptr<search::FileBrowserPanel> fileBrowser_; // borrows the playlist: ends before it
    std::unique_ptr<search::Mp3FolderBrowser> mp3Folders_;  // borrows wmp1 and the keypad
    QPointer<decks::DjConsole> dj_;                         // a child of Frame9, ended first
    QPointer<recording::RecordingPanel> recording_;         // a child of Frame9
    bool mixerMessageShown_ = false;
    bool unloaded_ = false;
    bool painted_ = false;
    QString registryPath_;
};

} // namespace kelvane::mainwindow
