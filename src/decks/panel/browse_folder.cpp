// The deck panel's dialogs; see browse_folder.h.
#include "decks/panel/browse_folder.h"

#include <QDir>
#include <QFileDialog>

namespace kelvane::decks {

QString BrowseFolder(QWidget* owner, const QString& title) {
    return QFileDialog::getExistingDirectory(owner, title, QDir::homePath(),
                                             QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
}

void ConfigureOpenDialog(QFileDialog& dialog) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // No filter of its own: the dialog's default lists every file.
}

QString OpenOneFile(QWidget* owner) {
    QFileDialog dialog(owner);
    ConfigureOpenDialog(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.first();
}

} // namespace kelvane::decks
