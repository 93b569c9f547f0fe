// The deck panel's dialogs; see browse_folder.h.
#include "decks/panel/browse_folder.h"

#include "platform/forms/dialog_look.h"

#include <QFileDialog>

namespace kelvane::decks {

QString BrowseFolder(QWidget* owner, const QString& title) {
    return forms::PickFolder(owner, title);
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
    return forms::RunFileDialog(dialog, owner);
}

} // namespace kelvane::decks
