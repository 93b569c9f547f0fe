// The jukebox: the playlist Playlist played one entry at a time through the player Media, its
// transport buttons (PLAY, NEXT, Back, STOP, PAUSE, VOL-, VOL+, HELP, HIDE, MENU), the shuffle and
// continue modes and their once-a-second timers, the playlist buttons (ADD, LOAD, SAVE, CLEAR,
// DELETE ITEM) with their song-list dialogs, and the parts it owns: the track display, the
// song-folder slideshow and the now-playing window Form2.
//
// Which panels each button shows and hides is part of its behaviour, since the jukebox, the DJ
// console, the search and the clock share one window. The panel builds its controls inside the
// main window's containers at their design places; the main window registers them with its layout
// scaler (RegisterLayout) and runs the start-up steps (LoadBeforeCdAudio, LoadAfterCdAudio).
#pragma once

#include "mainwindow/jukebox/jukebox_services.h"
#include "mainwindow/jukebox/now_playing_window.h"
#include "mainwindow/jukebox/slideshow.h"
#include "mainwindow/jukebox/track_display_panel.h"
#include "platform/forms/list_box.h"
#include "platform/forms/timer.h"

#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QRect>

#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace kelvane::forms {
class LayoutScaler;
}

namespace kelvane::mainwindow {

// The main window's containers the jukebox puts its controls in, and the two it shows or hides
// without owning. Every pointer but MorphDisplay10 and Frame9 is required.
struct JukeboxContainers {
    QWidget* mainWindow = nullptr;     // Form1
    QWidget* Frame2 = nullptr;         // playlist frame (334 x 250 on the design canvas)
    QWidget* Frame3 = nullptr;         // jukebox button row (334 x 52)
    QWidget* Picture10 = nullptr;      // track display strip (334 x 74)
    QWidget* Picture14 = nullptr;      // picture strip (334 x 150)
    QWidget* Picture8 = nullptr;       // lower strip (1022 x 52)
    QWidget* Frame8 = nullptr;         // CD panel: MENU shows it
    QWidget* Frame9 = nullptr;         // DJ console: the now-playing window reads whether it is shown
    QWidget* MorphDisplay10 = nullptr; // the jump's speedometer: shown while the jukebox is stopped
};

class JukeboxPanel : public QObject, private NowPlayingSource {
    Q_OBJECT
public:
    JukeboxPanel(JukeboxServices services, JukeboxContainers containers, QObject* parent = nullptr);
    ~JukeboxPanel() override;

    // Every control of the jukebox, the track display and the slideshow, with its design rectangle.
    void RegisterLayout(forms::LayoutScaler& scaler);

    // Start-up, before the CD and mixer probe: Horizental, volume 100, Media enabled, f shown.
    void LoadBeforeCdAudio();
    // Start-up, after a successful mixer probe: Frame2, Frame3, VOL-, VOL+ shown; ShowSongFolder;
    // Picture10, Picture14 and Playlist shown; Timer11 and Timer16 on; Image4 fitted.
    void LoadAfterCdAudio();

    // Transport.
    void Command23_Click(); // PLAY
    void Command21_Click(); // NEXT
    void Command12_Click(); // Back
    void StopJukebox();     // STOP (also run by the search preview's timer)
    void Command24_Click(); // PAUSE
    void Command35_Click(); // VOL-
    void Command17_Click(); // VOL+
    void Command34_Click(); // HELP
    void Command18_Click(); // HIDE
    void Command33_Click(); // MENU
    void Command30_Click(); // SHUFFLE
    void Command31_Click(); // CONT
    void Command11_Click(); // hidden: the compact layout
    void Playlist_Click();
    void Playlist_DblClick();
    void Timer12_Timer(); // shuffle
    void Timer13_Timer(); // continue
    void Timer14_Timer(); // SongTitle follows the player

    // Playlist editing.
    void Command25_Click(); // ADD
    void Command26_Click(); // LOAD
    void Command27_Click(); // SAVE
    // SAVE writes its file on a thread of its own (a slow disk or USB stick must not freeze the
    // window) and says a failure once the write has ended. This waits for a write still going and
    // says its failure now; LOAD and the panel's end wait too.
    void FinishSave();
    void Command28_Click(); // CLEAR
    void Command29_Click(); // DELETE ITEM

    // The playlist's sideways scroll extent: its widest entry, measured in the list's own font, plus
    // a vertical scroll bar's width.
    void Horizental();
    void ShowSongFolder() { slideshow_->ShowSongFolder(); }

    // Move the selected entry of a list one place up or down; a first entry up or a last entry
    // down changes nothing. Both return 0.
    static int MoveUp_Click(forms::ListBox& lstMove);
    static int MoveDown_Click(forms::ListBox& lstMove);

    // The playlist's entries, for the shut-down's "Registry.dat" and settings.
    QStringList entries() const { return Playlist->items(); }

    TrackDisplayPanel& trackDisplay() { return *track_; }
    Slideshow& slideshow() { return *slideshow_; }
    NowPlayingWindow& Form2() { return *form2_; }
    mediaplayer::MediaPlayer& Media() { return *services_.media; }
    const JukeboxServices& services() const { return services_; }
    const JukeboxContainers& containers() const { return containers_; }

    forms::ListBox* Playlist;
    QString SongTitle;    // the current song's path, "" when none
    forms::Timer Timer12; // shuffle mode while enabled
    forms::Timer Timer13; // continue mode while enabled
    forms::Timer Timer14; // copies the player's URL into SongTitle

    QLabel* shuff; // the shuffle and continue markers
    QLabel* cont;

    QPushButton* Command23; // PLAY
    QPushButton* Command24; // PAUSE
    QPushButton* Command22; // STOP
    QPushButton* Command30; // SHUFFLE
    QPushButton* Command31; // CONT
    QPushButton* Command25; // ADD
    QPushButton* Command26; // LOAD
    QPushButton* Command27; // SAVE
    QPushButton* Command28; // CLEAR
    QPushButton* Command29; // DELETE ITEM
    QPushButton* Command12; // Back
    QPushButton* Command21; // NEXT
    QPushButton* Command33; // MENU
    QPushButton* Command34; // HELP
    QPushButton* Command18; // HIDE
    QPushButton* Command35; // VOL-
    QPushButton* Command17; // VOL+
    QPushButton* Command11; // hidden, captioned "Command16"

private:
    // What the now-playing window reads and asks.
    QString ElapsedText() const override;
    QString TotalText() const override;
    QString VolumeText() const override;
    QString CurrentSong() const override { return SongTitle; }
    bool DjConsoleShown() const override;
    int FolderPictureCount() const override;
    QImage FolderPicture() const override;
    const QWidget* MainWindow() const override { return containers_.mainWindow; }
    void ChangeVolume(int step) override;
    void ShowMainWindowMaximized() override;

    QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, const QRect& rect,
                            void (JukeboxPanel::*handler)());
    QLabel* makeMarker(const char* name, const QString& letter, const QRect& rect);
    void ToggleMode(forms::Timer& mode, QWidget* marker, forms::Timer& other, QWidget* otherMarker);
    void show(QWidget* w) const;
    void hide(QWidget* w) const;
    void closeCd() const;
    void sayNoFileToPlay() const;
    void saySaveFailed(const QString& path, const QString& reason) const;

    JukeboxServices services_;
    JukeboxContainers containers_;
    std::unique_ptr<TrackDisplayPanel> track_;
    std::unique_ptr<Slideshow> slideshow_;
    std::unique_ptr<NowPlayingWindow> form2_;
    QString dialogTitle_; // the song-list dialog keeps the title its last use gave it
    std::vector<std::pair<QWidget*, QRect>> layout_;
    // The SAVE being written: its thread, and what it found (read once the thread is joined).
    std::thread saver_;
    QString savePath_, saveError_;
    bool saveOk_ = true;
    int saveNumber_ = 0; // which SAVE a finished write belongs to
    // Horizental's widest entry so far: entries 0..measured-1 of the playlist as it was after
    // `rewrites` changes other than appends, in that font and with that scroll bar.
    struct Widest {
        int rewrites = -1;
        int measured = 0;
        QFont font;
        int bar = 0;
        int pixels = 0;
    } widest_;
};

} // namespace kelvane::mainwindow
