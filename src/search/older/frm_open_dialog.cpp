/*
 * Builds the open-file window around a FileBrowser, lays out that browser's drive, folder and file
 * lists in a grid with a type box and two buttons, and ends both buttons in close(). closeEvent
 * then announces the window's end through Unloaded. Load places the window at the bottom-right of
 * the screen, and if it is still hidden then, showEvent places it once more when it first shows.
 * "Add" hands the browser the playlist from the services before closing.
 */
#include "search/older/frm_open_dialog.h"

#include "platform/forms/list_box.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QShowEvent>

namespace kelvane::search {

frm_Open_Dialog::frm_Open_Dialog(FileBrowserServices services, QWidget* owner)
    : QWidget(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                         Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      services_(std::move(services)) {
    // Playlist must be set, since cmdAdd_Click dereferences it without a check.
    Q_ASSERT(services_.Playlist);
    setObjectName(QStringLiteral("frm_Open_Dialog"));
    setWindowTitle(QStringLiteral("Open Media File"));
    // The browser panel made here owns the lists; the fields below only alias its widgets so the
    // grid can place them in this window.
    lists_ = new FileBrowser(this, services_.volumes, services_.startFolder);
    Drive1 = lists_->Drive1;
    Dir1 = lists_->Dir1;
    lstFiles = lists_->lstFiles;
    File1 = lists_->File1; // its pattern stays "*.mp3"
    FolderError = lists_->FolderError;
    Label1 = new QLabel(QStringLiteral("Look in:"), this);
    Label2 = new QLabel(QStringLiteral("File Type"), this);
    Combo1 = new QComboBox(this);
    Combo1->setEditable(false);
    Combo1->addItems(BrowserFileTypes());
    // Index -1 leaves the box blank, so no type shows as chosen until one is picked.
    Combo1->setCurrentIndex(-1);
    cmdAdd = new QPushButton(QStringLiteral("Add"), this);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Drive1, 0, 1);
    grid->addWidget(Label2, 0, 2);
    grid->addWidget(Combo1, 0, 3);
    grid->addWidget(Dir1, 1, 0, 1, 2);
    grid->addWidget(lstFiles, 1, 2, 1, 2);
    grid->addWidget(FolderError, 2, 0, 1, 4);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdAdd);
    buttons->addWidget(CancelButton);
    grid->addLayout(buttons, 3, 0, 1, 4);
    // Row 1, with the folder and file lists, takes the spare height and column 3 the spare width,
    // within the fixed size set next.
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(3, 1);
    setFixedSize(560, 380);

    connect(cmdAdd, &QPushButton::clicked, this, &frm_Open_Dialog::cmdAdd_Click);
    connect(CancelButton, &QPushButton::clicked, this, &frm_Open_Dialog::CancelButton_Click);
}

void frm_Open_Dialog::Load() {
    lstFiles->update();
    placeBottomRight();
    // A window already showing has its real frame, so the placing just done stands; a hidden one
    // is placed again in showEvent.
    placeWhenShown_ = isHidden();
}

void frm_Open_Dialog::placeBottomRight() {
    // Falls back to the primary screen when the widget has none yet; with no screen at all the
    // window stays where it is.
    if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
        const QRect area = s->geometry();
        const QSize frame = frameGeometry().size();
        // Uses the whole screen geometry, not the available area: on a 1920x1080 screen at the
        // origin with a 570x410 frame, the window moves to (1350, 670).
        move(area.x() + area.width() - frame.width(), area.y() + area.height() - frame.height());
    }
}

void frm_Open_Dialog::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The window's frame is known once it is shown: the corner is taken again with it.
    if (placeWhenShown_) {
        placeWhenShown_ = false;
        placeBottomRight();
    }
}

void frm_Open_Dialog::Unload() {
    close();
}

void frm_Open_Dialog::closeEvent(QCloseEvent* event) {
    // Unloaded is emitted on every close, whether it comes from a button, Unload or the title
    // bar's close button.
    event->accept();
    emit Unloaded();
}

void frm_Open_Dialog::cmdAdd_Click() {
    // The selection is added before closing, while the lists still hold it.
    lists_->AddSelected(*services_.Playlist);
    Unload();
}

void frm_Open_Dialog::CancelButton_Click() {
    Unload();
}

} // namespace kelvane::search
