/*
 * Builds the file-browser panel as a hidden plate on the main window and wraps a FileBrowser,
 * whose lists it hands out under its own names. Each control is placed with its design rectangle
 * and font and recorded in layout_, so RegisterLayout can give a scaler the plate and then every
 * control. A type chosen in Combo2 sets File1's pattern and lists the folder again. "Add" copies
 * lstFiles' selected paths to the services' playlist; both "Add" and "EXIT" only hide the plate,
 * so its lists keep their state.
 */
#include "search/browser/file_browser_panel.h"

#include "platform/forms/layout_scaler.h"
#include "platform/forms/list_box.h"
#include "search/panel/panel_look.h"

#include <QListView>

namespace kelvane::search {

namespace {

const QColor kLightYellow(0xFF, 0xFF, 0x80);
const QColor kAmber(255, 176, 40);

} // namespace

FileBrowserPanel::FileBrowserPanel(FileBrowserServices services, QWidget* mainWindow, const QRect& frame5,
                                   QObject* parent)
    : QObject(parent), services_(std::move(services)), frame5_(frame5) {
    // cmdAdd_Click dereferences Playlist, so the services must carry one.
    Q_ASSERT(services_.Playlist && mainWindow);
    Frame5 = new Plate(mainWindow);
    Frame5->setObjectName(QStringLiteral("Frame5"));
    Frame5->setGeometry(frame5);
    Frame5->hide();
    lists_ = new FileBrowser(Frame5, services_.volumes, services_.startFolder);
    // These are the FileBrowser's own controls, made on Frame5; the panel only places and colours
    // them.
    Drive1 = lists_->Drive1;
    Dir1 = lists_->Dir1;
    File1 = lists_->File1;
    lstFiles = lists_->lstFiles;
    FolderError = lists_->FolderError;

    // Every control placed here lands in layout_, which RegisterLayout hands to the scaler; a
    // control set up without place is not rescaled.
    const auto place = [this](QWidget* w, const char* name, const QRect& rect, const QFont& font) {
        w->setObjectName(QLatin1String(name));
        w->setGeometry(rect);
        w->setFont(font);
        layout_.emplace_back(w, rect);
    };
    const auto lettering = [](QWidget* w, const QColor& colour) {
        QPalette palette = w->palette();
        palette.setColor(QPalette::WindowText, colour);
        w->setPalette(palette);
    };
    const auto label = [&](const char* name, const QString& text, const QRect& rect) {
        auto* l = new QLabel(text, Frame5);
        l->setTextFormat(Qt::PlainText);
        place(l, name, rect, DigitalFont(12));
        lettering(l, kAmber);
        return l;
    };
    const auto button = [&](const char* name, const QString& caption, const QRect& rect) {
        auto* b = new QPushButton(caption, Frame5);
        b->setFocusPolicy(Qt::NoFocus);
        place(b, name, rect, DigitalFont(12));
        return b;
    };

    Label17 = label("Label17", QStringLiteral("Look in:"), QRect(12, 12, 80, 24));
    place(Drive1, "Drive1", QRect(92, 12, 262, 24), DigitalFont(12));
    Colour(Drive1, kLightYellow, Qt::black);
    Label9 = label("Label9", QStringLiteral("File Type:"), QRect(364, 12, 96, 24));
    Combo2 = new QComboBox(Frame5);
    Combo2->setEditable(false);
    Combo2->addItems(BrowserFileTypes());
    // Combo2_Click returns on index -1, so File1 keeps its pattern until the user picks a type.
    Combo2->setCurrentIndex(-1); // no type until one is chosen; the pattern is "*.mp3"
    Combo2->setToolTip(QStringLiteral("Choose the file type"));
    place(Combo2, "Combo2", QRect(460, 12, 90, 24), DigitalFont(12));
    Colour(Combo2, kLightYellow, Qt::black);

    QFont folders;
    folders.setPixelSize(12);
    place(Dir1, "Dir1", QRect(12, 44, 240, 300), folders);
    Colour(Dir1, kLightYellow, Qt::black);
    // File1 shares Dir1's rectangle.
    place(File1, "File1", QRect(12, 44, 240, 300), folders);
    Colour(File1, kLightYellow, Qt::black);
    QFont entries; // the lettering of the paths: a bold sans face of 13.5 points
    entries.setPixelSize(18);
    entries.setBold(true);
    place(lstFiles, "lstFiles", QRect(260, 44, 368, 300), entries);

    place(FolderError, "FolderError", QRect(12, 350, 440, 36), DigitalFont(11));
    lettering(FolderError, QColor(0xFF, 0x50, 0x30));
    cmdAdd = button("cmdAdd", QStringLiteral("Add"), QRect(460, 354, 80, 30));
    Command37 = button("Command37", QStringLiteral("EXIT"), QRect(548, 354, 80, 30));

    // activated fires only on a user's choice, not on setCurrentIndex.
    connect(Combo2, &QComboBox::activated, this, &FileBrowserPanel::Combo2_Click);
    // clicked passes a bool, so a lambda calls cmdAdd_Click with its int.
    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(0); });
    connect(Command37, &QPushButton::clicked, this, &FileBrowserPanel::Command37_Click);
}

void FileBrowserPanel::RegisterLayout(forms::LayoutScaler& scaler) {
    scaler.add(Frame5, frame5_);
    for (const auto& [control, rect] : layout_)
        scaler.add(control, rect);
}

void FileBrowserPanel::Show() {
    Frame5->show();
    // raise keeps the plate above the main window's other children.
    Frame5->raise();
}

void FileBrowserPanel::Combo2_Click() {
    if (Combo2->currentIndex() < 0)
        return;
    // A type "mp3" gives the pattern "*.mp3"; Dir1_Change then lists the folder again and refills
    // lstFiles for it.
    File1->setPattern(QStringLiteral("*.") + Combo2->currentText());
    lists_->Dir1_Change();
}

void FileBrowserPanel::cmdAdd_Click(int) {
    lists_->AddSelected(*services_.Playlist);
    // Hidden, not cleared: the next Show finds the same drive, folder, type and selection.
    Frame5->hide();
}

void FileBrowserPanel::Command37_Click() {
    Frame5->hide();
}

} // namespace kelvane::search
