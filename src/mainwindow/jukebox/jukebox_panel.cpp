// The jukebox's transport, modes and playlist buttons.
#include "mainwindow/jukebox/jukebox_panel.h"

#include "common/text_helpers.h"
#include "mainwindow/jukebox/now_playing_window.h"
#include "mainwindow/jukebox/song_list_file.h"
#include "platform/files/native_path.h"
#include "platform/forms/dialog_look.h"
#include "platform/forms/layout_scaler.h"
#include "platform/forms/message_boxes.h"
#include "platform/mediaplayer/media_player.h"

#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QListView>
#include <QPainter>
#include <QStyle>

#include <filesystem>

namespace kelvane::mainwindow {

namespace {

// Filters are written as "Description|patterns", with patterns separated by ';'; QtFilter turns
// this one into "Kelvane list Files (*.Klvn)" for the dialogs.
const QString kListFilter = QStringLiteral("Kelvane list Files|*.Klvn");
const QString kLoadTitle = QStringLiteral("Load KLVN list.");
const QString kHelpSound = QStringLiteral("instructions.mp3");

// "Description|*.a;*.b" as Qt's filter "Description (*.a *.b)".
QString QtFilter(const QString& filter) {
    // Only the first '|' splits, so "Songs|*.a;*.b" becomes "Songs (*.a *.b)". A filter with no
    // '|' is handed to Qt unchanged.
    const qsizetype bar = filter.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return filter;
    QString patterns = filter.mid(bar + 1);
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    return filter.left(bar) + QStringLiteral(" (") + patterns + QLatin1Char(')');
}

// Returns the first chosen file, or an empty string when the dialog is cancelled. LOAD and SAVE
// both treat the empty string as "do nothing". The dialog is destroyed when the function returns.
QString RunDialog(QWidget* parent, const FileDialogRequest& request, bool save) {
    const auto dialog = MakeSongListDialog(parent, request, save);
    if (dialog->exec() != QDialog::Accepted)
        return {};
    return dialog->selectedFiles().value(0);
}

// Whether the song has ended (or was stopped), for SHUFFLE's and CONT's timers. A song that does not
// play ends only by a command to the player, which wakes the timer: until then it rests.
bool SongEnded(mediaplayer::MediaPlayer& player, forms::Timer& mode) {
    // Only a stopped or ended song counts as ended. Other states, such as paused, make the timer
    // rest. The wake comes from the player's commanded signal, which the constructor connects to
    // Timer12 and Timer13.
    const int state = player.playState();
    if (state != mediaplayer::MediaPlayer::StoppedOrEnded && state != mediaplayer::MediaPlayer::PlayingState)
        mode.rest();
    return state == mediaplayer::MediaPlayer::StoppedOrEnded;
}

} // namespace

std::unique_ptr<QFileDialog> MakeSongListDialog(QWidget* parent, const FileDialogRequest& request,
                                                bool save) {
    // The dialog has no Qt parent. The unique_ptr owns it, and StandardDialog is handed the parent
    // widget.
    auto dialog = std::make_unique<QFileDialog>();
    // Qt's own dialog: its name filters ignore case, so "a.KLVN" is listed beside "a.Klvn".
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setFilter(dialog->filter() & ~QDir::CaseSensitive);
    // With an empty title, Qt's own default title is kept.
    if (!request.title.isEmpty())
        dialog->setWindowTitle(request.title);
    dialog->setNameFilter(QtFilter(request.filter));
    // SAVE passes "KLVN", so a typed name without an extension gets one. LOAD passes an empty
    // suffix.
    dialog->setDefaultSuffix(request.defaultSuffix);
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // In save mode any new name may be typed; in open mode only an existing file can be picked.
    dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // SAVE asks for confirmation before overwriting a file. LOAD passes false, which has no effect
    // in open mode.
    dialog->setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    forms::StandardDialog(*dialog, parent);
    return dialog;
}

// The first callable runs an open dialog and the second a save dialog. Both capture the parent
// pointer, so the parent must outlive them.
FileDialogs QtFileDialogs(QWidget* parent) {
    return {[parent](const FileDialogRequest& r) { return RunDialog(parent, r, false); },
            [parent](const FileDialogRequest& r) {
                return RunDialog(parent, r, true);
            }};
}

// The three mode timers each tick every 1000 ms. Only the services and containers asserted below
// are required. Frame8, Frame9 and MorphDisplay10 are reached only through null checks.
JukeboxPanel::JukeboxPanel(JukeboxServices services, JukeboxContainers containers, QObject* parent)
    : QObject(parent), Timer12(1000, true, this), Timer13(1000, true, this), Timer14(1000, true, this),
      services_(std::move(services)), containers_(containers) {
    Q_ASSERT(services_.media && services_.messageBoxes);
    Q_ASSERT(containers_.Frame2 && containers_.Frame3 && containers_.Picture10 && containers_.Picture14 &&
             containers_.Picture8);
    Timer12.setObjectName(QStringLiteral("Timer12"));
    Timer13.setObjectName(QStringLiteral("Timer13"));
    Timer14.setObjectName(QStringLiteral("Timer14"));

    Playlist = new forms::ListBox(containers_.Frame2);
    Playlist->setObjectName(QStringLiteral("Playlist"));
    // Each control's design rectangle is stored in layout_, and RegisterLayout later gives these
    // rectangles to the scaler.
    Playlist->setGeometry(10, 48, 314, 192); // below the title on the same glass
    {
        QFont font;
        font.setPixelSize(12);
        Playlist->setFont(font);
    }
    layout_.emplace_back(Playlist, Playlist->geometry());

    // The jukebox row: two rows of buttons; its right-hand column (276, 50 wide) holds the row's
    // EXIT and the picture list.
    QWidget* row = containers_.Frame3;
    // Maps a column (0 to 4) and a line (0 is the top row, otherwise the bottom row) to a
    // rectangle. For example, at(3, 1) gives QRect(154, 27, 52, 21).
    auto at = [](int column, int line) {
        static constexpr int left[] = {4, 54, 104, 154, 208}, width[] = {48, 48, 48, 52, 64};
        return QRect(left[column], line == 0 ? 4 : 27, width[column], 21);
    };
    Command23 =
        makeButton(row, "Command23", QStringLiteral("PLAY"), at(0, 0), &JukeboxPanel::Command23_Click);
    Command24 =
        makeButton(row, "Command24", QStringLiteral("PAUSE"), at(1, 0), &JukeboxPanel::Command24_Click);
    // STOP calls StopJukebox directly; this is the same routine the panel uses elsewhere to stop.
    Command22 = makeButton(row, "Command22", QStringLiteral("STOP"), at(2, 0), &JukeboxPanel::StopJukebox);
    Command30 =
        makeButton(row, "Command30", QStringLiteral("SHUFFLE"), at(3, 0), &JukeboxPanel::Command30_Click);
    Command31 =
        makeButton(row, "Command31", QStringLiteral("CONT"), at(4, 0), &JukeboxPanel::Command31_Click);
    Command25 = makeButton(row, "Command25", QStringLiteral("ADD"), at(0, 1), &JukeboxPanel::Command25_Click);
    Command26 =
        makeButton(row, "Command26", QStringLiteral("LOAD"), at(1, 1), &JukeboxPanel::Command26_Click);
    Command27 =
        makeButton(row, "Command27", QStringLiteral("SAVE"), at(2, 1), &JukeboxPanel::Command27_Click);
    Command28 =
        makeButton(row, "Command28", QStringLiteral("CLEAR"), at(3, 1), &JukeboxPanel::Command28_Click);
    Command29 =
        makeButton(row, "Command29", QStringLiteral("DELETE ITEM"), at(4, 1), &JukeboxPanel::Command29_Click);

    // The lower strip.
    QWidget* strip = containers_.Picture8;
    Command12 = makeButton(strip, "Command12", QStringLiteral("Back"), QRect(232, 10, 60, 32),
                           &JukeboxPanel::Command12_Click);
    Command21 = makeButton(strip, "Command21", QStringLiteral("NEXT"), QRect(298, 10, 60, 32),
                           &JukeboxPanel::Command21_Click);
    Command33 = makeButton(strip, "Command33", QStringLiteral("MENU"), QRect(364, 10, 60, 32),
                           &JukeboxPanel::Command33_Click);
    Command34 = makeButton(strip, "Command34", QStringLiteral("HELP"), QRect(430, 10, 60, 32),
                           &JukeboxPanel::Command34_Click);
    Command18 = makeButton(strip, "Command18", QStringLiteral("HIDE"), QRect(496, 10, 60, 32),
                           &JukeboxPanel::Command18_Click);
    Command11 = makeButton(strip, "Command11", QStringLiteral("Command16"), QRect(562, 10, 60, 32),
                           &JukeboxPanel::Command11_Click);
    Command11->hide();
    Command35 = makeButton(strip, "Command35", QStringLiteral("VOL-"), QRect(672, 10, 70, 32),
                           &JukeboxPanel::Command35_Click);
    Command17 = makeButton(strip, "Command17", QStringLiteral("VOL+"), QRect(750, 10, 70, 32),
                           &JukeboxPanel::Command17_Click);
    Command35->hide(); // shown by start-up
    Command17->hide();

    // Both lamps sit in the top-right of Picture10 and start hidden. ToggleMode shows and hides
    // them.
    shuff = makeMarker("shuff", QStringLiteral("S"), QRect(176, 2, 14, 14));
    cont = makeMarker("cont", QStringLiteral("C"), QRect(194, 2, 14, 14));

    // track_ must exist before slideshow_, because the slideshow is given track_->lblVolume. The
    // now-playing window reads this panel only through its NowPlayingSource side.
    track_ = std::make_unique<TrackDisplayPanel>(*services_.media, containers_.Frame2, containers_.Picture10,
                                                 containers_.Picture8, this);
    slideshow_ = std::make_unique<Slideshow>(*services_.media, containers_.Picture14, containers_.Frame3,
                                             track_->lblVolume, services_.hooks.refreshKeypad, this);
    form2_ = std::make_unique<NowPlayingWindow>(static_cast<NowPlayingSource&>(*this));

    connect(Playlist, &forms::ListBox::Click, this, &JukeboxPanel::Playlist_Click);
    connect(Playlist, &forms::ListBox::DblClick, this, &JukeboxPanel::Playlist_DblClick);
    connect(&Timer12, &forms::Timer::Tick, this, &JukeboxPanel::Timer12_Timer);
    connect(&Timer13, &forms::Timer::Tick, this, &JukeboxPanel::Timer13_Timer);
    connect(&Timer14, &forms::Timer::Tick, this, &JukeboxPanel::Timer14_Timer);
    // Timer14 is not woken here; only the shuffle and continue timers react to player commands.
    connect(services_.media, &mediaplayer::MediaPlayer::commanded, this, [this] {
        Timer12.wake();
        Timer13.wake();
    });
}

// The save thread captures this and writes saveOk_ and saveError_, so it must finish before any
// member is destroyed.
JukeboxPanel::~JukeboxPanel() {
    if (saver_.joinable())
        saver_.join(); // the song list is written whole, whatever ends the panel
    // The slideshow and the track display hold controls inside the containers; the window goes first.
    form2_.reset();
}

// --- what the now-playing window reads ---------------------------------------------------------

QString JukeboxPanel::ElapsedText() const {
    // The now-playing window reads the texts already shown on the track display's labels, not the
    // player itself.
    return track_->Label4->text();
}

QString JukeboxPanel::TotalText() const {
    return track_->Label19->text();
}

QString JukeboxPanel::VolumeText() const {
    return track_->Label20->text();
}

bool JukeboxPanel::DjConsoleShown() const {
    return containers_.Frame9 && !containers_.Frame9->isHidden();
}

int JukeboxPanel::FolderPictureCount() const {
    // Before the first listing the count is "": no pictures.
    return static_cast<int>(LeadingNumber(slideshow_->Text21));
}

QImage JukeboxPanel::FolderPicture() const {
    return slideshow_->picture();
}

// The step is added to the current volume, so a negative step lowers it.
void JukeboxPanel::ChangeVolume(int step) {
    services_.media->settings.setVolume(services_.media->settings.volume() + step);
}

void JukeboxPanel::ShowMainWindowMaximized() {
    if (services_.hooks.showMainWindowMaximized)
        services_.hooks.showMainWindowMaximized();
}

// Buttons taller than 24 px (the strip's 32) get a 12 px font; the row's 21 px buttons get 9 px.
// Buttons never take keyboard focus. Every button is recorded in layout_ for scaling.
QPushButton* JukeboxPanel::makeButton(QWidget* parent, const char* name, const QString& caption,
                                      const QRect& rect, void (JukeboxPanel::*handler)()) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setFocusPolicy(Qt::NoFocus);
    button->setGeometry(rect);
    QFont font = button->font();
    font.setPixelSize(rect.height() > 24 ? 12 : 9);
    button->setFont(font);
    connect(button, &QPushButton::clicked, this, handler);
    layout_.emplace_back(button, rect);
    return button;
}

// The lamp is painted once at the design size, and scaled contents let the scaler resize it. A 14
// px lamp gets a 10 px letter.
QLabel* JukeboxPanel::makeMarker(const char* name, const QString& letter, const QRect& rect) {
    // A lit amber lamp with the mode's letter.
    QPixmap lamp(rect.size());
    lamp.fill(Qt::transparent);
    {
        QPainter p(&lamp);
        p.setRenderHint(QPainter::Antialiasing);
        QRadialGradient glow(QPointF(rect.width() / 2.0, rect.height() / 2.0), rect.width() / 2.0);
        glow.setColorAt(0, QColor(255, 220, 120));
        glow.setColorAt(1, QColor(200, 90, 0));
        p.setBrush(glow);
        p.setPen(QPen(QColor(60, 30, 0), 1));
        p.drawEllipse(QRectF(0.5, 0.5, rect.width() - 1.0, rect.height() - 1.0));
        QFont font;
        font.setPixelSize(rect.height() - 4);
        font.setBold(true);
        p.setFont(font);
        p.setPen(QColor(40, 20, 0));
        p.drawText(QRect(QPoint(0, 0), rect.size()), Qt::AlignCenter, letter);
    }
    auto* marker = new QLabel(containers_.Picture10);
    marker->setObjectName(QLatin1String(name));
    marker->setPixmap(lamp);
    marker->setScaledContents(true);
    marker->setGeometry(rect);
    marker->hide();
    layout_.emplace_back(marker, rect);
    return marker;
}

// Gives the scaler this panel's own controls first, then those of the track display and the
// slideshow.
void JukeboxPanel::RegisterLayout(forms::LayoutScaler& scaler) {
    for (const auto& [control, rect] : layout_)
        scaler.add(control, rect);
    track_->RegisterLayout(scaler);
    slideshow_->RegisterLayout(scaler);
}

// show and hide do nothing for a null widget, so containers that were not asserted in the
// constructor may be absent.
void JukeboxPanel::show(QWidget* w) const {
    if (w)
        w->show();
}

void JukeboxPanel::hide(QWidget* w) const {
    if (w)
        w->hide();
}

void JukeboxPanel::closeCd() const {
    if (services_.hooks.closeCdControl)
        services_.hooks.closeCdControl();
}

// The start-up half that runs before the CD probe: it sets the scroll width, sets the volume to
// 100, enables the player and shows the slideshow.
void JukeboxPanel::LoadBeforeCdAudio() {
    Horizental();
    Media().settings.setVolume(100);
    Media().setEnabled(true);
    slideshow_->f->show();
}

// The start-up half that runs after the probe: it shows the jukebox's panels and the VOL buttons,
// then starts the track display's two timers.
void JukeboxPanel::LoadAfterCdAudio() {
    show(containers_.Frame2);
    show(containers_.Frame3);
    show(Command35);
    show(Command17);
    ShowSongFolder();
    show(containers_.Picture10);
    show(containers_.Picture14);
    show(Playlist);
    track_->Timer11.setEnabled(true);
    track_->Timer16.setEnabled(true);
    slideshow_->FitImage4();
}

// Stopping the search preview first keeps it from pausing this song. SongTitle is taken from the
// player's current URL, so PLAY resumes whatever was loaded last.
void JukeboxPanel::Command23_Click() {
    closeCd();
    Media().setEnabled(true);
    track_->Timer11.setEnabled(true);
    track_->Timer16.setEnabled(true);
    if (services_.hooks.stopSearchPreview)
        services_.hooks.stopSearchPreview();
    for (QWidget* w :
         {static_cast<QWidget*>(track_->lbltitle), slideshow_->Frame6, containers_.Frame2, containers_.Frame3,
          containers_.Picture10, containers_.Picture14, static_cast<QWidget*>(Command35),
          static_cast<QWidget*>(Command17), static_cast<QWidget*>(Playlist)})
        show(w);
    hide(containers_.MorphDisplay10);
    Horizental();
    SongTitle = Media().URL();
    // Writing the path again starts the song from its beginning; the slider then takes it back
    // to where PAUSE left it (0 after STOP).
    Media().setURL(SongTitle);
    if (SongTitle.isEmpty()) {
        sayNoFileToPlay();
        return;
    }
    Media().controls.play();
    Media().controls.setCurrentPosition(track_->TimeSlider->Value());
}

// With nothing selected the index is -1, so NEXT selects and plays entry 0.
void JukeboxPanel::Command21_Click() {
    for (QWidget* w : {containers_.Picture14, containers_.Frame2, containers_.Frame3,
                       static_cast<QWidget*>(Playlist), containers_.Picture10})
        show(w);
    hide(containers_.MorphDisplay10);
    Media().setEnabled(true);
    if (!Playlist->setListIndex(Playlist->ListIndex() + 1))
        return; // past the last entry
    Media().setURL(Playlist->List(Playlist->ListIndex()));
    Media().controls.play();
    SongTitle = Media().URL();
}

// Unlike NEXT, Back does not re-enable the player and does not show Frame3.
void JukeboxPanel::Command12_Click() {
    for (QWidget* w :
         {containers_.Picture14, containers_.Frame2, static_cast<QWidget*>(Playlist), containers_.Picture10})
        show(w);
    hide(containers_.MorphDisplay10);
    // Back from the first entry clears the selection: the player is left with no song.
    if (!Playlist->setListIndex(Playlist->ListIndex() - 1))
        return;
    Media().setURL(Playlist->List(Playlist->ListIndex()));
    Media().controls.play();
    SongTitle = Media().URL();
}

// The mode lamps are hidden but the mode timers stay enabled. The slider is set to 0 before the
// position is read back from it, so the position becomes 0. The CD side is then opened through its
// hook.
void JukeboxPanel::StopJukebox() {
    show(containers_.MorphDisplay10);
    for (QWidget* w :
         {static_cast<QWidget*>(slideshow_->f), slideshow_->Frame6, static_cast<QWidget*>(track_->lbltitle),
          static_cast<QWidget*>(shuff), static_cast<QWidget*>(cont)})
        hide(w);
    // Paused, not stopped: the shuffle and continue timers wait for a song that ended, so they
    // stay idle until one is started again.
    Media().setEnabled(false);
    Media().controls.pause();
    track_->TimeSlider->setValue(0);
    Media().controls.setCurrentPosition(track_->TimeSlider->Value());
    if (services_.hooks.openCdAudio)
        services_.hooks.openCdAudio();
}

// Does nothing when the list is empty or no song title has been recorded, for example after CLEAR
// or DELETE ITEM.
void JukeboxPanel::Command24_Click() {
    if (Playlist->ListCount() > 0 && !SongTitle.isEmpty())
        Media().controls.pause();
}

// VOL- and VOL+ change the volume in steps of 10.
void JukeboxPanel::Command35_Click() {
    Media().settings.setVolume(Media().settings.volume() - 10);
}

void JukeboxPanel::Command17_Click() {
    Media().settings.setVolume(Media().settings.volume() + 10);
}

// SongTitle records the URL from before the help recording replaces it.
void JukeboxPanel::Command34_Click() {
    Media().setEnabled(true);
    Horizental();
    SongTitle = Media().URL();
    const QString path = services_.programFolder + QLatin1Char('/') + kHelpSound;
    std::error_code unknown;
    // The error_code keeps is_regular_file from throwing; an error counts as a missing file.
    if (!std::filesystem::is_regular_file(files::FsPath(path), unknown)) {
        services_.messageBoxes->show(
            QStringLiteral("The help recording \"%1\" is missing from the program's folder (%2).")
                .arg(kHelpSound, files::DisplayPath(services_.programFolder)),
            forms::MsgButtons::OK, forms::MsgIcon::Exclamation, QStringLiteral("Error"));
        return;
    }
    Media().setURL(path);
    if (!SongTitle.isEmpty())
        Media().controls.play();
}

// The main window is hidden through its hook first, then the now-playing window takes its place.
void JukeboxPanel::Command18_Click() {
    if (services_.hooks.hideMainWindow)
        services_.hooks.hideMainWindow();
    form2_->ShowWindow();
}

// MENU shows the same panels as PLAY, plus Frame8, without starting anything.
void JukeboxPanel::Command33_Click() {
    for (QWidget* w : {static_cast<QWidget*>(Command35), static_cast<QWidget*>(Command17), slideshow_->Frame6,
                       containers_.Frame2, containers_.Frame3, containers_.Frame8, containers_.Picture10,
                       containers_.Picture14, static_cast<QWidget*>(Playlist)})
        show(w);
    hide(containers_.MorphDisplay10);
    Media().setEnabled(true);
}

// SHUFFLE and CONT are mirror images: each switches the other mode off, then its own on or off,
// and a mode switched off hides its marker.
void JukeboxPanel::ToggleMode(forms::Timer& mode, QWidget* marker, forms::Timer& other,
                              QWidget* otherMarker) {
    // For example, pressing SHUFFLE while CONT is on disables Timer13, hides "C", enables Timer12
    // and shows "S". Pressing SHUFFLE again turns Timer12 off and hides "S".
    other.setEnabled(false);
    hide(otherMarker);
    const bool on = !mode.Enabled();
    mode.setEnabled(on);
    on ? show(marker) : hide(marker);
}

void JukeboxPanel::Command30_Click() {
    ToggleMode(Timer12, shuff, Timer13, cont);
}

void JukeboxPanel::Command31_Click() {
    ToggleMode(Timer13, cont, Timer12, shuff);
}

// Collapses the jukebox: the list, its glass and Picture10 are hidden, the lower strip moves to
// the top-left corner, and Back replaces this button.
void JukeboxPanel::Command11_Click() {
    hide(Playlist);
    hide(containers_.Frame2);
    hide(containers_.Picture10);
    containers_.Picture8->move(0, 0);
    show(Command12);
    hide(Command11);
}

// A single click does not play anything; it only refreshes SongTitle and the scroll width.
void JukeboxPanel::Playlist_Click() {
    SongTitle = Media().URL();
    Horizental();
}

void JukeboxPanel::sayNoFileToPlay() const {
    services_.messageBoxes->show(QStringLiteral("No file to play"), forms::MsgButtons::OK,
                                 forms::MsgIcon::None, QStringLiteral("Error"));
}

void JukeboxPanel::Playlist_DblClick() {
    // A song chosen here plays on: the search preview would otherwise pause it at its next tick.
    if (services_.hooks.stopSearchPreview)
        services_.hooks.stopSearchPreview();
    SongTitle = Playlist->List(Playlist->ListIndex());
    closeCd();
    Media().setURL(SongTitle);
    if (SongTitle.isEmpty()) {
        sayNoFileToPlay();
        return;
    }
    Media().controls.play();
    // SliderSeconds may give no value, for example when the duration is not yet known; the
    // slider's maximum is then left as it was.
    if (const auto max = SliderSeconds(Media().currentMedia.duration()))
        track_->TimeSlider->setMax(*max);
}

// Shuffle: when a song ends, a new entry is picked at random.
void JukeboxPanel::Timer12_Timer() {
    if (!SongEnded(Media(), Timer12))
        return;
    const int count = Playlist->ListCount();
    if (count == 0)
        return; // nothing to pick: silent, and tried again next second
    // Any entry, the one that just ended included.
    Playlist->setListIndex(static_cast<int>(RandomIndex(count)) - 1);
    Media().setURL(Playlist->List(Playlist->ListIndex()));
    Media().controls.play();
    SongTitle = Media().URL();
}

// Continue: when a song ends, the next entry plays. The URL is set before SongTitle is read from
// it.
void JukeboxPanel::Timer13_Timer() {
    if (!SongEnded(Media(), Timer13))
        return;
    if (!Playlist->setListIndex(Playlist->ListIndex() + 1))
        return; // the end of the list: silent, and tried again next second
    Media().setURL(Playlist->List(Playlist->ListIndex()));
    SongTitle = Media().URL();
    Media().controls.play();
}

// Keeps SongTitle equal to the player's URL.
void JukeboxPanel::Timer14_Timer() {
    SongTitle = Media().URL();
}

// Sets the list's horizontal scroll width to the widest displayed path plus the scroll bar's
// width.
void JukeboxPanel::Horizental() {
    QListView* view = Playlist->view();
    const QFontMetrics metrics(view->font());
    const int bar = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
    // Runs on every click and song change: with thousands of entries, only those added since the
    // last measure are measured (as they are shown).
    if (widest_.rewrites != Playlist->Rewrites() || widest_.font != view->font() || widest_.bar != bar ||
        widest_.measured > Playlist->ListCount())
        widest_ = {Playlist->Rewrites(), 0, view->font(), bar, 0};
    for (int& i = widest_.measured; i < Playlist->ListCount(); ++i)
        widest_.pixels =
            std::max(widest_.pixels, metrics.horizontalAdvance(files::DisplayPath(Playlist->List(i))) + bar);
    Playlist->setHorizontalExtent(widest_.pixels);
}

// Moves the selected entry up one place. For p = 3, a copy is inserted at 2, the original shifts
// to 4 and is removed, and 2 is selected. Always returns 0.
int JukeboxPanel::MoveUp_Click(forms::ListBox& lstMove) {
    const int p = lstMove.ListIndex();
    if (p < 1 || !lstMove.AddItem(lstMove.List(p), p - 1))
        return 0; // nothing selected, or the first entry
    lstMove.RemoveItem(p + 1);
    lstMove.setListIndex(p - 1);
    return 0;
}

// Moves the selected entry down one place. For p = 3, a copy is inserted at 5, the original at 3
// is removed, the copy shifts to 4, and 4 is selected. With 5 entries and p = 4, inserting at 6 is
// refused.
int JukeboxPanel::MoveDown_Click(forms::ListBox& lstMove) {
    const int p = lstMove.ListIndex();
    if (p < 0 || !lstMove.AddItem(lstMove.List(p), p + 2))
        return 0; // nothing selected, or the last entry
    lstMove.RemoveItem(p);
    lstMove.setListIndex(p + 1);
    return 0;
}

// ADD only asks for the file browser through its hook; entries are added there.
void JukeboxPanel::Command25_Click() {
    if (services_.hooks.showFileBrowser)
        services_.hooks.showFileBrowser();
}

void JukeboxPanel::Command26_Click() {
    // The title is stored so that SAVE reuses it.
    dialogTitle_ = kLoadTitle;
    if (!services_.fileDialogs.open)
        return;
    const QString path = services_.fileDialogs.open({dialogTitle_, kListFilter, QString(), false});
    if (path.isEmpty())
        return;
    // Joining first means a save that is still writing this very file finishes before it is read.
    FinishSave(); // a list just saved is read as it was saved
    // Appended, not replacing; what was read before a failure stays.
    QStringList read;
    QString error;
    const bool ok = loadSongList(path, &read, &error);
    Playlist->AddItems(read);
    if (ok)
        return;
    std::error_code missing;
    // symlink_status with an error_code does not throw. Only a path that does not exist at all
    // gets the short "File Not Found" message.
    if (std::filesystem::symlink_status(files::FsPath(path), missing).type() ==
        std::filesystem::file_type::not_found) {
        services_.messageBoxes->show(QStringLiteral("File Not Found"), forms::MsgButtons::OK,
                                     forms::MsgIcon::None, QStringLiteral("Error"));
        return;
    }
    services_.messageBoxes->show(
        QStringLiteral("The song list \"%1\" could not be loaded: %2.").arg(files::DisplayPath(path), error),
        forms::MsgButtons::OK, forms::MsgIcon::Exclamation, QStringLiteral("Error"));
}

void JukeboxPanel::Command27_Click() {
    if (!services_.fileDialogs.save)
        return;
    // The title stays as the dialog's last use left it.
    const QString path =
        services_.fileDialogs.save({dialogTitle_, kListFilter, QStringLiteral("KLVN"), true});
    if (path.isEmpty())
        return;
    // Assigning to a thread that can still be joined would terminate the program, so any earlier
    // save is joined and reported first.
    FinishSave();
    savePath_ = path;
    const int number = ++saveNumber_;
    // The entries are copied into the thread, so later edits to the list do not change what is
    // written. saveOk_ and saveError_ are read only after a join.
    saver_ = std::thread([this, path, number, entries = Playlist->items()] {
        saveOk_ = saveSongList(path, entries, &saveError_);
        // Said by the UI thread, unless LOAD or a later SAVE has said it already.
        QMetaObject::invokeMethod(
            this,
            [this, number] {
                // The number check skips the report when a later SAVE has started in the meantime;
                // that SAVE has already joined this thread.
                if (number == saveNumber_)
                    FinishSave();
            },
            Qt::QueuedConnection);
    });
}

// Joins the save thread and reports a failure once. Later callers find nothing to join.
void JukeboxPanel::FinishSave() {
    if (!saver_.joinable())
        return; // already finished (by LOAD, or by a later SAVE)
    saver_.join();
    if (!saveOk_)
        saySaveFailed(savePath_, saveError_);
}

void JukeboxPanel::saySaveFailed(const QString& path, const QString& reason) const {
    services_.messageBoxes->show(QStringLiteral("The song list could not be saved to \"%1\": %2.")
                                     .arg(files::DisplayPath(path), reason),
                                 forms::MsgButtons::OK, forms::MsgIcon::Exclamation, QStringLiteral("Error"));
}

// Empties the list and forgets the title, so PAUSE does nothing until a song is chosen again.
void JukeboxPanel::Command28_Click() {
    Playlist->Clear();
    SongTitle.clear();
}

// Removing an entry requires a selection, and the remembered title is cleared.
void JukeboxPanel::Command29_Click() {
    if (Playlist->ListIndex() < 0) {
        services_.messageBoxes->show(QStringLiteral("No file selected"), forms::MsgButtons::OK,
                                     forms::MsgIcon::Exclamation, QStringLiteral("Error"));
        return;
    }
    Playlist->RemoveItem(Playlist->ListIndex());
    SongTitle.clear();
}

} // namespace kelvane::mainwindow
