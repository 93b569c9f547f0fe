// The search panel's controls, the search on its own thread, the preview and its timers.
#include "search/panel/search_panel.h"

#include "common/list_helpers.h"
#include "mainwindow/jukebox/jukebox_panel.h"
#include "platform/files/native_path.h"
#include "platform/forms/layout_scaler.h"
#include "platform/forms/message_boxes.h"
#include "platform/mediaplayer/media_player.h"
#include "search/panel/panel_look.h"

#include <QApplication>

#include <cstdio>
#include <optional>

namespace kelvane::search {

namespace {

// Combo3's items, in this order; the index ChooseStartType stores refers to this list, and the
// chosen item's text is the type handed to the search.
const QStringList kSearchTypes = {QStringLiteral("mp3"), QStringLiteral("wav"), QStringLiteral("wmv"),
                                  QStringLiteral("cda"), QStringLiteral("wma"), QStringLiteral("mid"),
                                  QStringLiteral("midi")};

// The status line's colours.
const QColor kBlue(0, 0, 0xC0);
// Red marks a search that found nothing or a drive that is gone; blue marks a search with results;
// yellow marks the previewed path.
const QColor kRed(0xC0, 0, 0);
const QColor kYellow(0xFF, 0xFF, 0);

} // namespace

// Fills the list at once, so Drive() has a value before the list has ever dropped down.
DriveList::DriveList(std::function<std::vector<Volume>()> volumes, QWidget* parent)
    : QComboBox(parent), volumes_(std::move(volumes)) {
    Refresh();
}

// The chosen root path is read before clear(), which drops the current index. The old choice is
// kept only by an equal rootPath: with "/media/usb" chosen and a new list of "/" and "/media/usb",
// keep becomes 1. If that drive is gone, the first drive is chosen, and -1 (no drive) if the list
// is empty.
void DriveList::Refresh() {
    const QString chosen = Drive() ? Drive()->rootPath : QString();
    // With no volumes function given, the searchable volumes are listed.
    drives_ = volumes_ ? volumes_() : SearchableVolumes();
    clear();
    int keep = drives_.empty() ? -1 : 0;
    for (std::size_t i = 0; i < drives_.size(); ++i) {
        addItem(drives_[i].shown);
        if (drives_[i].rootPath == chosen)
            keep = static_cast<int>(i);
    }
    setCurrentIndex(keep);
}

// The bounds check covers index -1 of an empty list. The pointer is into drives_, which each
// Refresh (and so each drop-down) replaces, so it should not be held across one.
const Volume* DriveList::Drive() const {
    const int i = currentIndex();
    return i >= 0 && std::size_t(i) < drives_.size() ? &drives_[std::size_t(i)] : nullptr;
}

// Longest-prefix match on native paths. The '/' added to both sides stops "/media/usb" matching
// "/media/usb2/x" and lets a folder that is a root match itself. For "/media/usb/Music" with roots
// "/" and "/media/usb", both match, and "/media/usb/" (11 bytes) beats "/" (1), so it is chosen.
bool DriveList::ChooseDriveOf(const QString& folder) {
    const QByteArray path = files::NativePath(folder);
    int best = -1;
    qsizetype bestLength = -1;
    for (std::size_t i = 0; i < drives_.size(); ++i) {
        QByteArray root = files::NativePath(drives_[i].rootPath);
        if (!root.endsWith('/'))
            root += '/';
        if ((path + '/').startsWith(root) && root.size() > bestLength) {
            best = static_cast<int>(i);
            bestLength = root.size();
        }
    }
    if (best < 0)
        return false;
    setCurrentIndex(best);
    return true;
}

// Refreshes before dropping down, so a medium put in since shows; Refresh keeps the choice when it
// is still listed.
void DriveList::showPopup() {
    Refresh();
    QComboBox::showPopup();
}

// Timer20 starts running; Timer21 and Timer23 start off until a preview. The search thread gets
// the main window, to block input, and the audio thread's CPU, to leave free. Each command to the
// preview player wakes Timer20 so ADD's visibility is checked again.
SearchPanel::SearchPanel(SearchServices services, SearchContainers containers, QObject* parent)
    : QObject(parent), Timer20(300, true, this), Timer21(800, false, this), Timer23(850, false, this),
      services_(std::move(services)), containers_(containers),
      search_(containers_.mainWindow, services_.audioCpu) {
    Q_ASSERT(services_.jukebox && services_.WindowsMediaPlayer1 && services_.messageBoxes);
    Q_ASSERT(containers_.mainWindow && containers_.command41Strip);
    Timer20.setObjectName(QStringLiteral("Timer20"));
    Timer21.setObjectName(QStringLiteral("Timer21"));
    Timer23.setObjectName(QStringLiteral("Timer23"));

    // Frame7 is made hidden on the main window at its design rectangle; only Command41 shows it.
    Frame7 = new Plate(containers_.mainWindow);
    Frame7->setObjectName(QStringLiteral("Frame7"));
    Frame7->setGeometry(containers_.frame7);
    Frame7->hide();

    QFont strip; // as the transport buttons beside it
    strip.setPixelSize(13);
    Command41 = AddButton(containers_.command41Strip, "Command41", QStringLiteral("Search"),
                          containers_.command41, &SearchPanel::Command41_Click, strip);

    connect(&Timer20, &forms::Timer::Tick, this, &SearchPanel::Timer20_Timer);
    connect(&Timer21, &forms::Timer::Tick, this, &SearchPanel::Timer21_Timer);
    connect(&Timer23, &forms::Timer::Tick, this, &SearchPanel::Timer23_Timer);
    connect(services_.WindowsMediaPlayer1, &mediaplayer::MediaPlayer::commanded, this,
            [this] { Timer20.wake(); });
    if (!containers_.frameLater)
        BuildFrame();
}

// LstV1 is made last, so its presence marks a finished build and a second call does nothing.
// firstNew lets only the controls made here go to a scaler that was registered earlier, so earlier
// entries are not added twice.
void SearchPanel::BuildFrame() {
    if (LstV1)
        return;
    const std::size_t firstNew = layout_.size();
    const QColor yellow(255, 255, 0), amber(255, 176, 40);
    // Each label is plain text in amber, in the digital font at the given pixel size.
    const auto label = [&](const char* name, const QString& text, const QRect& rect, int pixels) {
        auto* l = new QLabel(Frame7);
        l->setTextFormat(Qt::PlainText);
        l->setText(text);
        Place(l, name, rect, DigitalFont(pixels));
        QPalette palette = l->palette();
        palette.setColor(QPalette::WindowText, amber);
        l->setPalette(palette);
        return l;
    };

    Label24 = label("Label24", QStringLiteral("SEARCH USB/SD/CD/DVD FOR MUSIC  "), QRect(12, 8, 440, 24), 16);
    Label22 = label("Label22", QStringLiteral("Look in:"), QRect(12, 42, 80, 24), 12);
    Drive2 = new DriveList(services_.volumes, Frame7);
    Place(Drive2, "Drive2", QRect(92, 42, 262, 24), DigitalFont(12));
    Colour(Drive2, yellow, Qt::black);
    Label27 = label("Label27", QStringLiteral("File Type:"), QRect(364, 42, 96, 24), 12);
    Combo3 = new QComboBox(Frame7);
    Combo3->setEditable(false);
    Combo3->addItems(kSearchTypes);
    Combo3->setCurrentIndex(startType_); // none until start-up chooses the first
    Combo3->setToolTip(QStringLiteral("Choose the file type"));
    Place(Combo3, "Combo3", QRect(460, 42, 80, 24), DigitalFont(12));
    const QFont buttons = DigitalFont(12);
    cmdsearch = AddButton(Frame7, "cmdsearch", QStringLiteral("Search"), QRect(548, 42, 80, 24),
                          &SearchPanel::cmdsearch_Click, buttons);
    Command39 = AddButton(Frame7, "Command39", QStringLiteral("ADD"), QRect(12, 74, 80, 26),
                          &SearchPanel::Command39_Click, buttons);
    // ADD starts hidden; Timer20 shows it once the status line has text and the preview has moved.
    Command39->hide();
    Command43 = AddButton(Frame7, "Command43", QStringLiteral("STOP"), QRect(100, 74, 80, 26),
                          &SearchPanel::Command43_Click, buttons);
    Command40 = AddButton(Frame7, "Command40", QStringLiteral("EXIT"), QRect(548, 74, 80, 26),
                          &SearchPanel::Command40_Click, buttons);
    Label26 = label("Label26", QString(), QRect(188, 74, 352, 26), 11);
    Colour(Label26, yellow, Qt::black);
    LstV1 = new ResultList(Frame7);
    QFont listFont;
    listFont.setPixelSize(12);
    Place(LstV1, "LstV1", QRect(12, 108, 616, 278), listFont);

    connect(LstV1, &ResultList::ColumnClick, this, &SearchPanel::LstV1_ColumnClick);
    connect(LstV1, &ResultList::DblClick, this, &SearchPanel::LstV1_DblClick);
    if (scaler_)
        for (std::size_t i = firstNew; i < layout_.size(); ++i)
            scaler_->add(layout_[i].first, layout_[i].second);
    Timer20.wake(); // a status line to follow
}

// layout_ keeps every control's design rectangle in the order made, for RegisterLayout and for
// BuildFrame's late additions.
void SearchPanel::Place(QWidget* control, const char* name, const QRect& rect, const QFont& font) {
    control->setObjectName(QLatin1String(name));
    control->setGeometry(rect);
    control->setFont(font);
    layout_.emplace_back(control, rect);
}

// Buttons never take focus; each click goes straight to its member handler.
QPushButton* SearchPanel::AddButton(QWidget* container, const char* name, const QString& caption,
                                    const QRect& rect, void (SearchPanel::*handler)(), const QFont& font) {
    auto* b = new QPushButton(caption, container);
    b->setFocusPolicy(Qt::NoFocus);
    Place(b, name, rect, font);
    connect(b, &QPushButton::clicked, this, handler);
    return b;
}

// The index is stored so that a frame built later applies it; if Combo3 already exists it is set
// now.
void SearchPanel::ChooseStartType(int index) {
    startType_ = index;
    if (Combo3)
        Combo3->setCurrentIndex(index);
}

SearchPanel::~SearchPanel() = default;

// scaler_ is set first so that a later BuildFrame adds its own controls. Frame7 is registered
// before the controls made so far.
void SearchPanel::RegisterLayout(forms::LayoutScaler& scaler) {
    scaler_ = &scaler;
    scaler.add(Frame7, containers_.frame7);
    for (const auto& [control, rect] : layout_)
        scaler.add(control, rect);
}

// The colour goes on the label's WindowText. Waking Timer20 makes it check ADD again against the
// new text.
void SearchPanel::setStatus(const QColor& colour, const QString& text) {
    QPalette palette = Label26->palette();
    palette.setColor(QPalette::WindowText, colour);
    Label26->setPalette(palette);
    Label26->setText(text);
    Timer20.wake();
}

// An empty string means no row is selected; callers test isEmpty before using it.
QString SearchPanel::selectedPath() const {
    const int row = LstV1->selectedRow();
    return row < 0 ? QString() : LstV1->path(row);
}

// OutcomeOf gives an empty outcome for null, so before any search and during one these return
// empty containers.
const QStringList& SearchPanel::FoundNames() const {
    return ResultTable::OutcomeOf(results_.get()).FoundNames;
}

const std::vector<SearchResult>& SearchPanel::SearchResults() const {
    return ResultTable::OutcomeOf(results_.get()).SearchResults;
}

void SearchPanel::Command41_Click() {
    BuildFrame();
    Frame7->show();
    Frame7->raise();
}

// Ignored while a search runs. The jukebox is paused and rewound, the list is cleared, and
// results_ and recordPath_ are emptied before the start, so a search that fails leaves no stale
// results behind.
void SearchPanel::cmdsearch_Click() {
    if (searching())
        return;
    mainwindow::JukeboxPanel& jukebox = *services_.jukebox;
    mediaplayer::MediaPlayer& media = jukebox.Media();
    // 1 to 3: the jukebox's markers hidden, and the jukebox disabled, paused and rewound.
    jukebox.shuff->hide();
    jukebox.cont->hide();
    media.setEnabled(false);
    media.controls.pause();
    controls::Slider* slider = jukebox.trackDisplay().TimeSlider;
    slider->setValue(0);
    // The player's position is read back from the slider after it is set to 0, so both agree.
    media.controls.setCurrentPosition(slider->Value());
    // 4 and 5 (the wait cursor comes with the search's thread).
    const QString type = Combo3->currentText();
    cmdsearch->setEnabled(false);
    cmdsearch->setText(QStringLiteral("SEARCHING"));
    // 6 to 8.
    LstV1->clear();
    jukebox.Timer12.setEnabled(false);
    jukebox.Timer13.setEnabled(false);
    results_.reset();
    recordPath_.clear();

    // 9 to 13 on the search's thread; the rest of the window waits for it without input.
    std::optional<Volume> drive;
    if (const Volume* chosen = Drive2->Drive())
        drive = *chosen;
    // Captures the two folders by value, not this. The record is written only for a walk that
    // ended Done with at least one result; on failure recordPath stays empty and recordError is
    // filled.
    const auto writeRecord = [programFolder = services_.programFolder,
                              dataFolder = services_.dataFolder](SearchJob& job) {
        if (job.end == WalkEnd::Done && job.results->size() > 0)
            job.recordPath =
                WriteSearchRecord(job.results->outcome(), programFolder, dataFolder, &job.recordError);
    };
    search_.start(drive, type, services_.run, writeRecord, [this](SearchJob& job) { finishSearch(job); });
}

// The checks run in order. A gone drive is reported as RootNotFound; any other unfinished end goes
// to ShowDriveEmptyError, which reports only RootNotFound, so other ends show nothing. Every path
// re-enables the button and emits SearchFinished.
void SearchPanel::finishSearch(const SearchJob& job) {
    if (job.driveGone) {
        ShowDriveEmptyError(WalkEnd::RootNotFound);
    } else if (job.end != WalkEnd::Done) {
        ShowDriveEmptyError(job.end);
    } else if (job.results->size() > 0) {
        results_ = job.results;
        setStatus(kBlue, QStringLiteral("Search complete. %1 file(s) Found").arg(results_->size()));
        recordPath_ = job.recordPath;
        // Only this branch ran writeRecord, so an empty path here means the write failed.
        if (recordPath_.isEmpty()) {
            // The results stay in the list; only the record of them could not be kept.
            std::fprintf(stderr, "kelvane: cannot write Registry1.dat: %s\n",
                         files::NativePath(job.recordError).constData());
            std::fflush(stderr);
        }
        LstV1->setResults(results_);
    } else {
        setStatus(kRed, QStringLiteral("Search complete. No file(s) Found"));
    }

    cmdsearch->setEnabled(true);
    cmdsearch->setText(QStringLiteral("Search"));
    emit SearchFinished();
}

// The status line turns red before the modal box shows, so it is already visible behind the box.
void SearchPanel::ShowDriveEmptyError(WalkEnd end) {
    if (end != WalkEnd::RootNotFound)
        return;
    setStatus(kRed, QStringLiteral("Drive is Empty !"));
    services_.messageBoxes->show(QStringLiteral("Drive is Empty"), forms::MsgButtons::OK,
                                 forms::MsgIcon::Critical, QStringLiteral("Drive Empty !"));
}

// If openCdAudio is set and fails, the method returns, leaving the jukebox's URL and the status
// line as they were. If it is not set, the method goes on.
void SearchPanel::Command43_Click() {
    mainwindow::JukeboxPanel& jukebox = *services_.jukebox;
    mediaplayer::MediaPlayer& preview = *services_.WindowsMediaPlayer1;
    preview.controls.stop();
    jukebox.SongTitle = jukebox.Playlist->List(jukebox.Playlist->ListIndex());
    preview.controls.stop();
    if (services_.openCdAudio && !services_.openCdAudio())
        return; // "Mixer can not open." has been shown
    jukebox.Media().setURL(jukebox.SongTitle);
    Label26->clear();
    Timer20.wake();
}

// The status line is cleared before the mixer check; if that check fails, Frame7 stays open.
void SearchPanel::Command40_Click() {
    mainwindow::JukeboxPanel& jukebox = *services_.jukebox;
    jukebox.SongTitle = jukebox.Playlist->List(jukebox.Playlist->ListIndex());
    Label26->clear();
    Timer20.wake();
    services_.WindowsMediaPlayer1->controls.stop();
    if (services_.openCdAudio && !services_.openCdAudio())
        return; // the panel stays open
    Frame7->hide();
}

// A path is added only when the status line has text, the last search found names, and a row is
// selected. RemoveDuplicates then runs on the playlist either way.
void SearchPanel::Command39_Click() {
    forms::ListBox& playlist = *services_.jukebox->Playlist;
    playlist.update();
    const QString path = selectedPath();
    if (!Label26->text().isEmpty() && !FoundNames().isEmpty() && !path.isEmpty())
        playlist.AddItem(path);
    RemoveDuplicates(playlist);
}

// The new order toggles the list's last order, whatever the column. From the initial Descending,
// the first click sorts ascending; a click on another column right after that sorts it descending.
void SearchPanel::LstV1_ColumnClick(int column) {
    const Qt::SortOrder order =
        LstV1->SortOrder() == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    LstV1->setSort(column, order, true);
    services_.jukebox->Media().controls.pause();
}

// The jukebox is paused, rewound and its position timers stopped. Timer21 and Timer23 are switched
// on before the path is checked, so they run even when no row is selected.
void SearchPanel::LstV1_DblClick() {
    mainwindow::JukeboxPanel& jukebox = *services_.jukebox;
    mainwindow::TrackDisplayPanel& display = jukebox.trackDisplay();
    mediaplayer::MediaPlayer& media = jukebox.Media();
    jukebox.shuff->hide();
    jukebox.cont->hide();
    media.setEnabled(false);
    media.controls.pause();
    display.lbltitle->hide();
    display.TimeSlider->setValue(0);
    media.controls.setCurrentPosition(display.TimeSlider->Value());
    display.Timer11.setEnabled(false);
    display.Timer16.setEnabled(false);
    Timer21.setEnabled(true);
    Timer23.setEnabled(true);
    const QString path = selectedPath();
    if (path.isEmpty()) {
        setStatus(kYellow, Label26->text()); // no row: the status turns yellow, nothing plays
        return;
    }
    setStatus(kYellow, files::DisplayPath(path));
    mediaplayer::MediaPlayer& preview = *services_.WindowsMediaPlayer1;
    preview.setURL(path);
    // The CD control is closed only when the jukebox provides that hook.
    if (const auto& closeCd = jukebox.services().hooks.closeCdControl)
        closeCd();
    preview.setEnabled(true);
    preview.controls.play();
    Command43->show();
}

// Label26 is null until BuildFrame. An empty status hides ADD; otherwise ADD shows once the
// preview's position is nonzero and is otherwise left as it is.
void SearchPanel::Timer20_Timer() {
    // No status line yet: ADD is hidden as it would be.
    if (Label26) {
        if (Label26->text().isEmpty())
            Command39->hide();
        else if (services_.WindowsMediaPlayer1->controls.currentPosition() != 0)
            Command39->show();
    }
    // Until the status line changes or the preview is commanded (both wake it), the ticks of a
    // preview that does not play would do the same.
    if (services_.WindowsMediaPlayer1->playState() != mediaplayer::MediaPlayer::PlayingState)
        Timer20.rest();
}

// Every 800 ms, the jukebox's slider and readouts follow the preview player.
void SearchPanel::Timer21_Timer() {
    services_.jukebox->trackDisplay().ShowPosition(*services_.WindowsMediaPlayer1);
}

// Each tick stops the jukebox again and advances the preview's own marquee over the displayed path
// of the preview URL. The marquee's alignment is combined with vertical centring.
void SearchPanel::Timer23_Timer() {
    mainwindow::JukeboxPanel& jukebox = *services_.jukebox;
    jukebox.StopJukebox();
    const mainwindow::TitleMarquee::Frame frame =
        marquee_.Tick(files::DisplayPath(services_.WindowsMediaPlayer1->URL()));
    QLabel* title = jukebox.trackDisplay().lbltitle;
    title->setAlignment(frame.alignment | Qt::AlignVCenter);
    title->setText(QStringLiteral("Now Playing  ") + frame.text);
    jukebox.trackDisplay().CopyReadouts();
}

// Timer20 keeps running; only the two preview timers stop.
void SearchPanel::StopPreviewTimers() {
    Timer21.setEnabled(false);
    Timer23.setEnabled(false);
}

} // namespace kelvane::search
