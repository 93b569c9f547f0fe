// The deck panel's dialogs; see browse_folder.h.
#include "decks/panel/browse_folder.h"

#include "platform/forms/dialog_look.h"

#include <QDir>
#include <QFileDialog>

namespace kelvane::decks {

namespace {

// The first file or folder chosen, or "" when the dialog is cancelled.
QString Run(QFileDialog& dialog, QWidget* owner) {
    forms::StandardDialog(dialog, owner);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.first();
}

} // namespace

QString BrowseFolder(QWidget* owner, const QString& title) {
    QFileDialog dialog(nullptr, title, QDir::homePath());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setFileMode(QFileDialog::Directory);
    return Run(dialog, owner);
}

void ConfigureOpenDialog(QFileDialog& dialog) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // No filter of its own: the dialog's default lists every file.
}

QString OpenOneFile(QWidget* owner) {
    QFileDialog dialog;
    ConfigureOpenDialog(dialog);
    return Run(dialog, owner);
}

} // namespace kelvane::decks
