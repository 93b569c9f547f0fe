/*
 * Lists the files of path_ that match pattern_, the pattern converted to the system's name bytes.
 * setPath takes a folder into the form of browse_paths.h and lists it; setPattern lists again only
 * once a folder is set. Each listing records the read error and whether it finished.
 */
#include "search/browser/file_list.h"

#include "platform/files/native_path.h"
#include "search/browser/browse_paths.h"
#include "search/core/folder_walk.h"

#include <QStringList>

namespace kelvane::search {

FileList::FileList(QWidget* parent) : forms::ListBox(parent) {}

bool FileList::setPath(const QString& folder) {
    path_ = FolderPathForm(folder);
    return list();
}

void FileList::setPattern(const QString& pattern) {
    pattern_ = pattern;
    if (!path_.isEmpty())
        list();
}

bool FileList::list() {
    // Cleared first, so a folder that cannot be read leaves the list empty.
    Clear();
    const QByteArray pattern = files::NativePath(pattern_);
    int error = 0;
    const auto entries = ListFolder(
        path_, [&pattern](QByteArrayView name) { return MatchesFilePattern(name, pattern); }, &error);
    readError_ = entries ? 0 : error;
    // An unreadable folder counts as complete; Complete is false only for a listing that stopped
    // part-way.
    complete_ = !entries || entries->complete;
    if (!entries)
        return false;
    QStringList names;
    names.reserve(qsizetype(entries->files.size()));
    for (const QByteArray& name : entries->files)
        names.append(files::PathFromNative(name));
    AddItems(names);
    return true;
}

} // namespace kelvane::search
