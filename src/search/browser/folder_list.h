// The folder list Dir1: the way from the root down to the current folder, each folder open below
// the one before, and the current folder's sub-folders below it, as the search's listing sees them
// (links to folders are not followed). A double-click or Enter on a folder makes it the current
// one; on a folder that has gone, the current one is read again. A folder that exists but cannot be
// read can still be the current one, and so can the current folder once it has gone: the list then
// shows the way to it and no sub-folders, and ReadError says why.
#pragma once

#include <QString>
#include <QTreeWidget>

namespace kelvane::search {

class FolderList : public QTreeWidget {
    Q_OBJECT
public:
    explicit FolderList(QWidget* parent = nullptr);

    // The current folder (see browse_paths.h for its form); "" until one is set.
    QString Path() const { return path_; }
    // Makes folder the current one and raises Change. False, changing nothing, when there is no such
    // folder (a drive without its medium, a folder that has gone).
    bool setPath(const QString& folder);
    // The system's error code when the current folder could not be read, else 0.
    int ReadError() const { return readError_; }
    // False when the current folder's listing stopped part-way.
    bool Complete() const { return complete_; }

signals:
    void Change(); // a folder has been made the current one
    void MouseUp();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Lists path as the current folder, whatever it now is, and raises Change.
    void readFolder(const QString& path);
    void open(QTreeWidgetItem* item);
    // The folders' icons come from the icon theme, whose look-up is slow: they are given once the
    // list is first shown, not while the window that holds it is built.
    void decorate();

    QString path_;
    bool shown_ = false;
    int readError_ = 0;
    bool complete_ = true;
};

} // namespace kelvane::search
