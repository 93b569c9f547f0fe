// The two dialogs of the deck panel: the open-file dialog DOpen of the "Add file" buttons and the
// folder picker BrowseFolder of the "Add Dir" buttons. Both are Qt's own dialogs, not the desktop's:
// some native dialogs match name filters case-sensitively, and deck files are often named *.MP3.
// The panel reaches them through DeckDialogs so that a test can answer them.
#pragma once

#include <QString>

class QWidget;

namespace kelvane::decks {

// The folder picker: file-system folders only, starting at the home folder. Returns the chosen
// folder's path, or "" when the user cancels.
QString BrowseFolder(QWidget* owner, const QString& title);

// The name filters DOpen offers: mp3 files in every spelling of the extension first, then all files.
QString Mp3NameFilters();

// DOpen for one file, no title of its own. Returns the chosen path, or "" when cancelled.
QString OpenOneFile(QWidget* owner);

class DeckDialogs {
public:
    virtual ~DeckDialogs() = default;
    virtual QString openFile(QWidget* owner) = 0;
    virtual QString browseFolder(QWidget* owner, const QString& title) = 0;
};

// The real dialogs.
class QtDeckDialogs final : public DeckDialogs {
public:
    QString openFile(QWidget* owner) override { return OpenOneFile(owner); }
    QString browseFolder(QWidget* owner, const QString& title) override { return BrowseFolder(owner, title); }
};

} // namespace kelvane::decks
