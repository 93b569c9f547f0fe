/*
 * Builds and runs the file browser: a drive list, a folder list, a hidden file list filtered to
 * "*.mp3" and a multi-select list of full paths, with a label that reports folders read badly or
 * only in part. Choosing a drive moves the folder list to that volume's root. A folder change
 * refills the visible list from the hidden list's names joined to its folder. An event filter on
 * the visible list refreshes its tooltip and width under the mouse, and AddSelected copies the
 * chosen paths into a playlist, then removes duplicates.
 */
#include "search/browser/file_browser.h"

#include "common/list_helpers.h"
#include "platform/files/native_path.h"
#include "platform/forms/list_box.h"
#include "search/browser/browse_paths.h"

#include <QEvent>
#include <QFontMetrics>
#include <QListView>
#include <QStyle>

#include <cstring>

namespace kelvane::search {

const QStringList& BrowserFileTypes() {
    // Built once, on the first call, and shared after that.
    static const QStringList types = {QStringLiteral("mp3"),  QStringLiteral("avi"), QStringLiteral("asf"),
                                      QStringLiteral("mpeg"), QStringLiteral("mpg"), QStringLiteral("wav"),
                                      QStringLiteral("wmv"),  QStringLiteral("wma"), QStringLiteral("cda"),
                                      QStringLiteral("mid"),  QStringLiteral("midi")};
    return types;
}

FileBrowser::FileBrowser(QWidget* parent, std::function<std::vector<Volume>()> volumes,
                         const QString& startFolder)
    : QObject(parent) {
    Drive1 = new DriveList(std::move(volumes), parent);
    Dir1 = new FolderList(parent);
    File1 = new FileList(parent);
    // The file list only supplies names; users see full paths in lstFiles.
    File1->hide();
    File1->setPattern(QStringLiteral("*.mp3"));
    lstFiles = new forms::ListBox(parent);
    lstFiles->setMultiSelect(true);
    FolderError = new QLabel(parent);
    FolderError->setTextFormat(Qt::PlainText);
    FolderError->setWordWrap(true);

    // With no start folder given, the browser opens in the working folder.
    const QString start = startFolder.isEmpty() ? WorkingFolder() : startFolder;
    Dir1->setPath(start);
    // The drive list shows the volume that holds the start folder.
    Drive1->ChooseDriveOf(Dir1->Path());
    showReadState();

    connect(Drive1, &QComboBox::activated, this, &FileBrowser::Drive1_Change);
    connect(Dir1, &FolderList::Change, this, &FileBrowser::Dir1_Change);
    connect(Dir1, &FolderList::MouseUp, this, &FileBrowser::Dir1_MouseUp);
    // Mouse events reach the viewport, not the list itself.
    lstFiles->view()->viewport()->installEventFilter(this);
}

void FileBrowser::Drive1_Change() {
    const Volume* drive = Drive1->Drive();
    // A chosen volume with no medium leaves the folder list unchanged.
    if (!drive || !VolumeAvailable(*drive))
        return; // no medium: the folder list stays where it was
    Dir1->setPath(drive->rootPath);
}

void FileBrowser::Dir1_Change() {
    // Cleared first, so an empty or unreadable folder leaves the list empty when the function
    // returns early.
    lstFiles->Clear();
    File1->setPath(Dir1->Path());
    showReadState();
    if (File1->ListCount() == 0)
        return;
    QStringList entries;
    entries.reserve(File1->ListCount());
    for (const QString& name : File1->items())
        entries.append(EntryPath(File1->Path(), name));
    lstFiles->AddItems(entries);
}

void FileBrowser::showReadState() {
    // The folder list's error wins over the file list's, and either wins over a partial read.
    const int error = Dir1->ReadError() ? Dir1->ReadError() : File1->ReadError();
    if (error)
        FolderError->setText(QStringLiteral("This folder cannot be read: %1")
                                 .arg(QString::fromLocal8Bit(std::strerror(error))));
    else if (!Dir1->Complete() || !File1->Complete())
        FolderError->setText(QStringLiteral("This folder could be read only in part."));
    else
        FolderError->clear();
}

void FileBrowser::Dir1_MouseUp() {
    Dir1->setToolTip(files::DisplayPath(Dir1->Path()));
}

void FileBrowser::lstFiles_Mouse() {
    // The tooltip shows the entry at the current index.
    lstFiles->setToolTip(files::DisplayPath(lstFiles->List(lstFiles->ListIndex())));
}

void FileBrowser::Horizental1() {
    const QListView* view = lstFiles->view();
    const QFontMetrics metrics(view->font());
    // The scroll bar's width is added so that the end of the widest path is not hidden under the
    // vertical bar.
    const int bar = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
    int extent = 0;
    for (const QString& entry : lstFiles->items())
        extent = std::max(extent, metrics.horizontalAdvance(files::DisplayPath(entry)) + bar);
    lstFiles->setHorizontalExtent(extent);
}

void FileBrowser::AddSelected(forms::ListBox& playlist) const {
    playlist.update();
    QStringList chosen;
    for (int i = 0; i < lstFiles->ListCount(); ++i)
        if (lstFiles->Selected(i))
            chosen.append(lstFiles->List(i));
    playlist.AddItems(chosen);
    // Duplicates are removed after adding, so a file already in the playlist is not kept twice.
    RemoveDuplicates(playlist);
}

bool FileBrowser::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        lstFiles_Mouse();
        // Only a press also recomputes the horizontal extent.
        Horizental1();
        break;
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        lstFiles_Mouse();
        break;
    default:
        break;
    }
    // The base result is returned, so the list still handles every click itself.
    return QObject::eventFilter(watched, event);
}

} // namespace kelvane::search
