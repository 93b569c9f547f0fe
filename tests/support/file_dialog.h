// Showing one of Qt's own file dialogs at a folder in a test. The dialog's model lists folders on
// its own thread, the dialog's first folder among them: the test waits until it has listed this
// one (for the listing, not for a timer).
#pragma once

#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QSignalSpy>

namespace kelvane::testing {

// Shows dialog at folder; true once its model has listed folder, false when it never does.
inline bool ShowListed(QFileDialog& dialog, const QString& folder) {
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (model == nullptr)
        return false;
    QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
    dialog.setDirectory(folder);
    dialog.show();
    const QString wanted = QFileInfo(folder).canonicalFilePath();
    const auto listed = [&] {
        for (const QList<QVariant>& args : loaded)
            if (QFileInfo(args.at(0).toString()).canonicalFilePath() == wanted)
                return true;
        return false;
    };
    while (!listed() && loaded.wait(10000)) {
    }
    return listed();
}

} // namespace kelvane::testing
