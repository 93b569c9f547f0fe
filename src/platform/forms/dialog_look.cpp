// Dialogs outside the dashboard's look; see dialog_look.h.
#include "platform/forms/dialog_look.h"

#include <QColorDialog>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTreeView>
#include <QWindow>

#include <algorithm>

namespace kelvane::forms {

namespace {

// Room for a file's name beside its size, type and date.
constexpr int kFileDialogWidth = 860;
constexpr int kFileDialogHeight = 520;
constexpr int kSideBarWidth = 150;

} // namespace

void StandardDialog(QDialog& dialog, QWidget* owner) {
    // Out of the owner's tree: neither its style sheet nor its palette reaches the dialog.
    dialog.setParent(nullptr, dialog.windowFlags() | Qt::Dialog);
    dialog.setPalette(dialog.style()->standardPalette());
    dialog.setWindowModality(Qt::ApplicationModal);
    if (owner == nullptr)
        return;
    QWidget* window = owner->window();
    dialog.setScreen(window->screen());
    dialog.winId(); // the dialog's window, to be made transient for the owner's
    if (QWindow* ownerWindow = window->windowHandle())
        dialog.windowHandle()->setTransientParent(ownerWindow);
}

void StandardDialog(QFileDialog& dialog, QWidget* owner) {
    StandardDialog(static_cast<QDialog&>(dialog), owner);
    QSize size(kFileDialogWidth, kFileDialogHeight);
    if (const QScreen* screen = dialog.screen())
        size = size.boundedTo(screen->availableSize());
    size = size.expandedTo(dialog.minimumSizeHint());
    dialog.resize(size);
    // The side bar wide enough for "Computer" and a home folder's name.
    if (auto* split = dialog.findChild<QSplitter*>())
        split->setSizes({kSideBarWidth, std::max(0, size.width() - kSideBarWidth)});
    // The detail view: the name takes what the size, type and date leave, and those three are as
    // wide as their longest entry, so that "336 bytes" is never cut to "336...tes".
    if (auto* files = dialog.findChild<QTreeView*>()) {
        QHeaderView* header = files->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
    }
}

QString RunFileDialog(QFileDialog& dialog, QWidget* owner) {
    StandardDialog(dialog, owner);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.first();
}

QString PickFolder(QWidget* owner, const QString& title) {
    QFileDialog dialog(nullptr, title, QDir::homePath());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setFileMode(QFileDialog::Directory);
    return RunFileDialog(dialog, owner);
}

QColor PickColor(QWidget* owner, const QColor& initial) {
    QColorDialog dialog(initial);
    StandardDialog(dialog, owner);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedColor() : QColor();
}

} // namespace kelvane::forms
