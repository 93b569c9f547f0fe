// A file list (File1, juke): the names of a folder's files that fit its pattern, in the order of
// the search's listing (by their bytes), each as the program carries names. Like every list box it
// shows them readably.
#pragma once

#include "platform/forms/list_box.h"

#include <QString>

namespace kelvane::search {

class FileList : public forms::ListBox {
    Q_OBJECT
public:
    explicit FileList(QWidget* parent = nullptr);

    // The folder listed (see browse_paths.h for its form); "" until one is set.
    QString Path() const { return path_; }
    // Lists folder. False when it cannot be read: the list is then empty and ReadError says why.
    bool setPath(const QString& folder);
    QString Pattern() const { return pattern_; }
    // Sets the pattern and lists the folder again.
    void setPattern(const QString& pattern);
    // The system's error code when the folder could not be read, else 0.
    int ReadError() const { return readError_; }
    // False when the folder's listing stopped part-way.
    bool Complete() const { return complete_; }

private:
    bool list();

    QString path_;
    QString pattern_ = QStringLiteral("*.*");
    int readError_ = 0;
    bool complete_ = true;
};

} // namespace kelvane::search
