// The two dialogs of the deck panel: the open-file dialog DOpen of the "Add file" buttons and the
// folder picker BrowseFolder of the "Add Dir" buttons. Both are Qt's own dialogs, not the desktop's,
// so they look and behave the same on every desktop. DOpen keeps its default settings: no file-type
// filter (a deck plays any file the engine decodes) and no title of its own. The panel reaches them
// through DeckDialogs so that a test can answer them.
#pragma once

#include <QString>

class QFileDialog;
class QWidget;

namespace kelvane::decks {

// The folder picker: file-system folders only, starting at the home folder. Returns the chosen
// folder's path, or "" when the user cancels.
QString BrowseFolder(QWidget* owner, const QString& title);

// Sets DOpen up for opening one existing file: every file listed, the dialog's own default title.
void ConfigureOpenDialog(QFileDialog& dialog);

// DOpen for one file. Returns the chosen path, or "" when cancelled.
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
