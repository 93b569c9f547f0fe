/*
 * Builds the mp3 search window and runs its search through a SearchThread. cmdsearch_Click
 * disables the button, clears the list and starts a search of the chosen drive. finishSearch,
 * called back with the finished job, keeps its results in results_ and shows them, or reports why
 * the search ended. Column clicks toggle the sort, and double-clicks pass the chosen file to the
 * player object made by Load. Unload stops play at most once, guarded by unloaded_, whether it is
 * reached from closing or from destruction.
 */
#include "search/older/frmmain.h"

#include "platform/files/native_path.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QVBoxLayout>

#include <optional>

namespace kelvane::search {

namespace {

// The type passed to every search; the status texts speak of MP3s to match.
const QString kSearchType = QStringLiteral("mp3");

// The status line's colours.
const QColor kBlue(0, 0, 0xC0);
const QColor kRed(0xC0, 0, 0);
const QColor kGreen(0, 0x80, 0);

} // namespace

frmmain::frmmain(FrmmainServices services, QWidget* parent)
    : QWidget(parent, Qt::Window), services_(std::move(services)), search_(this) {
    setObjectName(QStringLiteral("frmmain"));
    setWindowTitle(QStringLiteral("Search MP3"));
    QFont font(QStringLiteral("Verdana"));
    font.setPointSizeF(8.25);
    setFont(font);

    Drive1 = new DriveList(services_.volumes, this);
    Drive1->setObjectName(QStringLiteral("Drive1"));
    cmdsearch = new QPushButton(QStringLiteral("Search"), this);
    cmdsearch->setObjectName(QStringLiteral("cmdsearch"));
    Command1 = new QPushButton(QStringLiteral("S&top"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    // Stop stays hidden until the first double-click starts play.
    Command1->hide();
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText);
    LstV1 = new ResultList(this);
    LstV1->setObjectName(QStringLiteral("LstV1"));

    auto* row = new QHBoxLayout;
    row->addWidget(Drive1, 1);
    row->addWidget(cmdsearch);
    row->addWidget(Command1);
    row->addWidget(Label1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(LstV1, 1);

    connect(cmdsearch, &QPushButton::clicked, this, &frmmain::cmdsearch_Click);
    connect(Command1, &QPushButton::clicked, this, &frmmain::Command1_Click);
    connect(LstV1, &ResultList::ColumnClick, this, &frmmain::LstV1_ColumnClick);
    connect(LstV1, &ResultList::DblClick, this, &frmmain::LstV1_DblClick);
}

frmmain::~frmmain() {
    // A window destroyed without being closed still stops play; unloaded_ makes a second Unload do
    // nothing.
    Unload();
}

const QStringList& frmmain::FoundNames() const {
    // OutcomeOf gives an empty outcome when no table is kept, so this list is empty before the
    // first search that finds files and from the start of each new one.
    return ResultTable::OutcomeOf(results_.get()).FoundNames;
}

void frmmain::Load() {
    MP3Functions = std::make_unique<clsMP3Functions>(services_.messageBoxes);
    playing = false;
    // Resetting unloaded_ lets a window loaded again after Unload stop play once more.
    unloaded_ = false;
}

void frmmain::ShowMaximized() {
    if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
        // The restored geometry is centred on the available area before maximising, so leaving the
        // maximised state brings the window back centred at its current size.
        QRect restored(QPoint(), size());
        restored.moveCenter(s->availableGeometry().center());
        setGeometry(restored);
    }
    setWindowState(windowState() | Qt::WindowMaximized);
    show();
}

void frmmain::Unload() {
    if (unloaded_)
        return;
    unloaded_ = true;
    if (playing && MP3Functions)
        MP3Functions->StopPlayMP3();
}

void frmmain::closeEvent(QCloseEvent* event) {
    Unload();
    event->accept();
}

void frmmain::setStatus(const QColor& colour, const QString& text) {
    QPalette palette = Label1->palette();
    palette.setColor(QPalette::WindowText, colour);
    Label1->setPalette(palette);
    Label1->setText(text);
}

void frmmain::cmdsearch_Click() {
    // A click while a search runs is ignored, as well as the button being disabled.
    if (searching())
        return;
    cmdsearch->setEnabled(false);
    LstV1->clear();
    // The last results are dropped before the new search, so double-clicks and FoundNames see
    // nothing of them while it runs.
    results_.reset();
    std::optional<Volume> drive;
    // With no drive chosen, drive stays an empty optional and is passed on as such.
    if (const Volume* chosen = Drive1->Drive())
        drive = *chosen;
    search_.start(drive, kSearchType, services_.run, {}, [this](SearchJob& job) { finishSearch(job); });
}

void frmmain::finishSearch(const SearchJob& job) {
    // A drive that went away during the walk counts as RootNotFound, whatever end the walk itself
    // reached.
    const WalkEnd end = job.driveGone ? WalkEnd::RootNotFound : job.end;
    if (end != WalkEnd::Done) {
        // On such an end this window's status line is left as it was and results_ stays empty; the
        // report is left to the service and skipped when none is set.
        if (services_.ShowDriveEmptyError)
            services_.ShowDriveEmptyError(end);
    } else if (job.results->size() > 0) {
        results_ = job.results;
        // The window and the list share the one table; for example, 12 results give "Search
        // complete. 12 MP3(s) Found" in blue.
        setStatus(kBlue, QStringLiteral("Search complete. %1 MP3(s) Found").arg(results_->size()));
        LstV1->setResults(results_);
    } else {
        setStatus(kRed, QStringLiteral("Search complete. No MP3(s) Found"));
    }
    // The button comes back on every end, failures included.
    cmdsearch->setEnabled(true);
    emit SearchFinished();
}

void frmmain::LstV1_ColumnClick(int column) {
    // Each click flips the list's current order, whatever the column: after an ascending sort,
    // clicking another column sorts it descending.
    const Qt::SortOrder order =
        LstV1->SortOrder() == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    LstV1->setSort(column, order, true);
}

void frmmain::LstV1_DblClick() {
    const int row = LstV1->selectedRow();
    // Nothing happens with no results, no selected row, or no player object (Load not yet called).
    if (FoundNames().isEmpty() || row < 0 || !MP3Functions)
        return;
    const QString path = LstV1->path(row);
    setStatus(kGreen, QStringLiteral("Playing ' ") + files::DisplayPath(path) + QStringLiteral(" '"));
    // While something plays, the player is stopped before the new path starts; on the first play
    // the flag is set and Stop is shown.
    if (playing) {
        MP3Functions->StopPlayMP3();
        MP3Functions->StartPlayMP3(path);
    } else {
        playing = true;
        MP3Functions->StartPlayMP3(path);
        Command1->show();
    }
}

void frmmain::Command1_Click() {
    // playing stays true and Stop stays visible, so the next double-click takes the
    // stop-then-start branch.
    if (playing && MP3Functions)
        MP3Functions->StopPlayMP3();
    Label1->clear();
}

} // namespace kelvane::search
