// The deck panel's dialogs; see browse_folder.h.
#include "decks/browse_folder.h"

#include <QDir>
#include <QFileDialog>

namespace kelvane::decks {

QString BrowseFolder(QWidget* owner, const QString& title) {
    return QFileDialog::getExistingDirectory(owner, title, QDir::homePath(),
                                             QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
}

QString Mp3NameFilters() {
    // Qt's own dialog already matches without regard to case; the spellings are listed for any dialog
    // that does not.
    return QStringLiteral("MP3 files (*.mp3 *.MP3 *.Mp3 *.mP3);;All files (*)");
}

QString OpenOneFile(QWidget* owner) {
    return QFileDialog::getOpenFileName(owner, QString(), QString(), Mp3NameFilters(), nullptr,
                                        QFileDialog::DontUseNativeDialog);
}

} // namespace kelvane::decks
