// Dialogs outside the dashboard's look; see dialog_look.h.
#include "platform/forms/dialog_look.h"

#include <QAbstractFileIconProvider>
#include <QColorDialog>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QHash>
#include <QHeaderView>
#include <QMimeDatabase>
#include <QMutex>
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

// Qt's file dialog names each entry's type (its Type column) on the UI thread, for every file of a
// folder as its model takes the folder in, through its icon provider: a look-up of the name in the
// MIME database and a stat of the file, each time, which held the window at a folder of thousands
// of songs. This provider, put in front of the dialog's own, names a regular file's type by its
// name's suffix, looked up in the MIME database once per suffix; the rest (folders, special files,
// names without a suffix or whose suffix the database does not know, every icon) is asked of the
// dialog's own provider, as before.
class TypeBySuffix final : public QObject, public QAbstractFileIconProvider {
public:
    TypeBySuffix(QFileDialog& dialog, QAbstractFileIconProvider* own) : QObject(&dialog), own_(own) {}

    QIcon icon(IconType type) const override { return own_->icon(type); }
    QIcon icon(const QFileInfo& info) const override { return own_->icon(info); }
    void setOptions(Options options) override { own_->setOptions(options); }
    Options options() const override { return own_->options(); }

    QString type(const QFileInfo& info) const override {
        const QString suffix = info.suffix();
        if (suffix.isEmpty() || info.fileName().startsWith(QLatin1Char('.')) || !info.isFile())
            return own_->type(info);
        QMutexLocker lock(&mutex_); // the model's own thread may ask too
        auto known = bySuffix_.constFind(suffix);
        if (known == bySuffix_.constEnd()) {
            const QMimeType mime =
                QMimeDatabase().mimeTypeForFile(QStringLiteral("x.") + suffix, QMimeDatabase::MatchExtension);
            known = bySuffix_.insert(suffix, mime.isDefault()           ? QString()
                                             : mime.comment().isEmpty() ? mime.name()
                                                                        : mime.comment());
        }
        return known->isEmpty() ? own_->type(info) : *known; // by its contents, as the dialog would
    }

private:
    QAbstractFileIconProvider* own_; // the dialog's model owns it; the model ends before this
    mutable QMutex mutex_;
    mutable QHash<QString, QString> bySuffix_; // "" where the suffix names no type
};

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
    // Made after the dialog's model, so it ends after it.
    if (QAbstractFileIconProvider* own = dialog.iconProvider())
        dialog.setIconProvider(new TypeBySuffix(dialog, own));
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
