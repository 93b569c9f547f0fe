#include "search/browser/folder_list.h"

#include "platform/files/native_path.h"
#include "search/browser/browse_paths.h"
#include "search/core/folder_walk.h"

#include <QApplication>
#include <QStyle>
#include <QTreeWidgetItemIterator>

#include <cerrno>

namespace kelvane::search {

namespace {

constexpr int kPathRole = Qt::UserRole;
constexpr int kOpenRole = Qt::UserRole + 1; // on the way to the current folder: an open folder's icon

} // namespace

FolderList::FolderList(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setUniformRowHeights(true);
    setIndentation(12);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) { open(item); });
}

bool FolderList::setPath(const QString& folder) {
    const QString path = FolderPathForm(folder);
    // A folder the system cannot look at (its path too long to open, a folder on the way that may
    // not be searched) may be one: it becomes the current folder and says why it cannot be read.
    int error = 0;
    if (!IsFolder(path, &error) && (error == 0 || error == ENOENT || error == ENOTDIR))
        return false;
    readFolder(path);
    return true;
}

void FolderList::readFolder(const QString& path) {
    int error = 0;
    const auto entries = ListFolder(
        path, [](QByteArrayView) { return false; }, &error);
    path_ = path;
    readError_ = entries ? 0 : error;
    complete_ = !entries || entries->complete;

    clear();
    auto* item = new QTreeWidgetItem(this, {QStringLiteral("/")});
    item->setData(0, kPathRole, QStringLiteral("/"));
    item->setData(0, kOpenRole, true);
    QString way = QStringLiteral("/");
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        way = EntryPath(way, part);
        item = new QTreeWidgetItem(item, {files::DisplayPath(part)});
        item->setData(0, kPathRole, way);
        item->setData(0, kOpenRole, true);
    }
    QTreeWidgetItem* current = item;
    if (entries) {
        for (const QByteArray& name : entries->folders) {
            const QString sub = files::PathFromNative(name);
            auto* child = new QTreeWidgetItem(current, {files::DisplayPath(sub)});
            child->setData(0, kPathRole, EntryPath(path_, sub));
        }
    }
    if (shown_)
        decorate();
    expandAll();
    setCurrentItem(current);
    scrollToItem(current);
    emit Change();
}

void FolderList::open(QTreeWidgetItem* item) {
    if (!item)
        return;
    // A folder gone since it was listed: the current one is read again as it now is, without it,
    // or, gone too, as a folder that cannot be read.
    if (!setPath(item->data(0, kPathRole).toString()))
        readFolder(path_);
}

void FolderList::decorate() {
    const QIcon opened = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        (*it)->setIcon(0, (*it)->data(0, kOpenRole).toBool() ? opened : closed);
}

void FolderList::showEvent(QShowEvent* event) {
    QTreeWidget::showEvent(event);
    if (!shown_) {
        shown_ = true;
        decorate();
    }
}

void FolderList::mouseReleaseEvent(QMouseEvent* event) {
    QTreeWidget::mouseReleaseEvent(event);
    emit MouseUp();
}

} // namespace kelvane::search
