// Dialogs over a window with the dashboard's kind of style sheet (black lists with orange text,
// dark metal buttons) keep the standard look: the file dialog's side bar is not black, its detail
// columns show their entries whole, and a message box's buttons are the style's own. The file
// dialog is saved as dialog-look.png beside the test for a person to look at.
#include "platform/forms/dialog_look.h"
#include "platform/forms/message_boxes.h"
#include "support/file_dialog.h"

#include <QApplication>
#include <QColorDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTreeView>
#include <QWindow>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace kelvane::forms;

namespace {

// The dashboard's look, as the main window sets it on itself.
class DarkOwner : public QWidget {
public:
    DarkOwner() {
        setStyleSheet(QStringLiteral(
            "QPushButton { color: #f1e7c8; font-weight: bold; border: 1px solid #15171a;"
            " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #8a9099, stop:1 #2c3035); }"
            "QListView { background: #07090a; color: #ffb347; }"));
        QPalette dark = palette();
        dark.setColor(QPalette::Window, Qt::black);
        dark.setColor(QPalette::Base, Qt::black);
        dark.setColor(QPalette::Text, QColor(0xff, 0xb3, 0x47));
        setPalette(dark);
        resize(1022, 770);
        show();
    }
};

QColor StandardBase() {
    return QApplication::style()->standardPalette().color(QPalette::Active, QPalette::Base);
}

} // namespace

TEST(DialogLook, AFileDialogOverTheDashboardIsLegible) {
    QTemporaryDir folder;
    // Entries whose size, type and date texts differ in width.
    const struct {
        const char* name;
        int bytes;
    } entries[] = {{"0.wav", 4000},
                   {"88 miles per hour.mp3", 33229},
                   {"Registry.dat", 336},
                   {"a long song name - its artist.flac", 1234567}};
    for (const auto& e : entries) {
        QFile file(folder.filePath(QLatin1String(e.name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(e.bytes, 'x'));
    }

    DarkOwner owner;
    QFileDialog dialog(&owner);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    StandardDialog(dialog, &owner);
    EXPECT_EQ(dialog.parentWidget(), nullptr);
    EXPECT_EQ(dialog.windowModality(), Qt::ApplicationModal);
    ASSERT_NE(dialog.windowHandle(), nullptr);
    EXPECT_EQ(dialog.windowHandle()->transientParent(), owner.windowHandle());

    ASSERT_TRUE(kelvane::testing::ShowListed(dialog, folder.path()));
    QCoreApplication::processEvents();

    auto* files = dialog.findChild<QTreeView*>();
    ASSERT_NE(files, nullptr);
    const int rows = files->model()->rowCount(files->rootIndex());
    ASSERT_EQ(rows, 4);
    // Names, sizes, types and dates show whole ("336 bytes", not "336...tes"): each column holds
    // the text of every entry and the view's text margins, the name column its icon too.
    const int margins = 2 * (files->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, files) + 1);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex entry = files->model()->index(row, 0, files->rootIndex());
        for (int column = 0; column <= 3; ++column) {
            const QString text = entry.siblingAtColumn(column).data().toString();
            const int icon =
                column == 0 ? files->style()->pixelMetric(QStyle::PM_SmallIconSize) + 2 * margins : 0;
            EXPECT_GE(files->header()->sectionSize(column),
                      files->fontMetrics().horizontalAdvance(text) + margins + icon)
                << text.toStdString();
        }
    }

    const QImage image = dialog.grab().toImage();
    ASSERT_TRUE(image.save(QStringLiteral("dialog-look.png")));
    auto* sideBar = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
    ASSERT_NE(sideBar, nullptr);
    // The side bar's empty lower part shows the standard base colour, not the dashboard's black.
    const QPoint inside = sideBar->viewport()->mapTo(
        &dialog, QPoint(sideBar->viewport()->width() / 2, sideBar->viewport()->height() - 4));
    EXPECT_EQ(image.pixelColor(inside * image.devicePixelRatio()), StandardBase());
}

// The dialog names each entry's type by a faster way than Qt's own (a file's suffix looked up once),
// but with the same words: an upper-case suffix, a suffix the MIME database does not know (named by
// the file's contents), no suffix, a hidden file, a folder and a pipe named like a song.
TEST(DialogLook, AFileDialogNamesEachTypeAsQtsOwnProviderDoes) {
    QTemporaryDir folder;
    const auto write = [&](const char* name, const QByteArray& bytes) {
        QFile file(folder.filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write("a.mp3", QByteArray(400, '\0'));
    write("b.MP3", QByteArray(400, '\0'));
    write("list.Klvn", "\"/music/a.mp3\"\r\n");
    write("notes", "plain words\n");
    write(".hidden.mp3", QByteArray(400, '\0'));
    ASSERT_TRUE(QDir(folder.path()).mkdir("album.mp3"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.filePath("pipe.mp3")).constData(), 0600), 0);

    DarkOwner owner;
    QFileDialog dialog(&owner);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFilter(dialog.filter() | QDir::Hidden | QDir::System);
    StandardDialog(dialog, &owner);
    ASSERT_TRUE(kelvane::testing::ShowListed(dialog, folder.path()));
    auto* model = dialog.findChild<QFileSystemModel*>();
    const QModelIndex root = model->index(folder.path());
    ASSERT_EQ(model->rowCount(root), 7);
    const QFileIconProvider qts;
    for (int row = 0; row < model->rowCount(root); ++row) {
        const QModelIndex entry = model->index(row, 0, root);
        const QFileInfo info = model->fileInfo(entry);
        EXPECT_EQ(model->type(entry), qts.type(info)) << info.fileName().toStdString();
    }
}

TEST(DialogLook, AMessageBoxOverTheDashboardHasTheStylesButtons) {
    DarkOwner owner;
    QtMessageBoxes boxes(&owner);
    QWidget* parent = &owner;
    QColor buttonFace;
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            QMessageBox* box = nullptr;
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* b = qobject_cast<QMessageBox*>(widget); b && b->isVisible())
                    box = b;
            ASSERT_NE(box, nullptr);
            parent = box->parentWidget();
            QAbstractButton* ok = box->button(QMessageBox::Ok);
            const QImage image = ok->grab().toImage();
            buttonFace = image.pixelColor(QPoint(6, image.height() / 2));
            ok->click();
        },
        Qt::QueuedConnection);
    EXPECT_EQ(boxes.show("Mixer can not open."), MsgResult::Ok);
    EXPECT_EQ(parent, nullptr);
    // The style's light button face, not the dashboard's dark metal.
    EXPECT_GT(buttonFace.lightness(), 160) << buttonFace.name().toStdString();
}

TEST(DialogLook, TheColourPickerOverTheDashboardHasTheStandardPalette) {
    DarkOwner owner;
    QWidget* parent = &owner;
    QColor window;
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            QColorDialog* picker = nullptr;
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QColorDialog*>(widget); d && d->isVisible())
                    picker = d;
            ASSERT_NE(picker, nullptr);
            parent = picker->parentWidget();
            window = picker->palette().color(QPalette::Window);
            picker->reject();
        },
        Qt::QueuedConnection);
    EXPECT_FALSE(PickColor(&owner, Qt::red).isValid()); // cancelled
    EXPECT_EQ(parent, nullptr);
    EXPECT_EQ(window, QApplication::style()->standardPalette().color(QPalette::Window));
}
