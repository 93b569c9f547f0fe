/*
 * Places three hidden controls on the main window at the given rectangles and records them in
 * layout_, so RegisterLayout can hand each one with its rectangle to the scaler. Both buttons lead
 * to showJuke, which shows and raises the list and calls hideKeypad when it is given. Command14
 * first asks pickFolder for a folder; when that folder exists, it stores it in Text12 and points
 * juke at it. A double-click builds the chosen entry's path from juke's folder and plays it
 * through wmp1.
 */
#include "search/older/mp3_folder_browser.h"

#include "platform/forms/layout_scaler.h"
#include "platform/mediaplayer/media_player.h"
#include "search/browser/browse_paths.h"

namespace kelvane::search {

Mp3FolderBrowser::Mp3FolderBrowser(Mp3FolderBrowserServices services, QWidget* mainWindow,
                                   const Mp3FolderBrowserPlaces& places, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
    Command14 = new QPushButton(mainWindow);
    Command14->setObjectName(QStringLiteral("Command14"));
    Command14->setGeometry(places.Command14);
    Command14->hide();
    Command15 = new QPushButton(QStringLiteral("Command15"), mainWindow);
    Command15->setObjectName(QStringLiteral("Command15"));
    Command15->setGeometry(places.Command15);
    Command15->hide();
    juke = new FileList(mainWindow);
    juke->setObjectName(QStringLiteral("juke"));
    juke->setGeometry(places.juke);
    juke->setPattern(QStringLiteral("*.mp3*"));
    juke->setStyleSheet(QStringLiteral("QListView { color: #ffff00; background: #000000; }"));
    juke->hide();
    // The design rectangles are kept rather than the current geometry, so scaling always starts
    // from the original places.
    layout_ = {{Command14, places.Command14}, {Command15, places.Command15}, {juke, places.juke}};

    connect(Command14, &QPushButton::clicked, this, &Mp3FolderBrowser::Command14_Click);
    connect(Command15, &QPushButton::clicked, this, &Mp3FolderBrowser::Command15_Click);
    connect(juke, &forms::ListBox::DblClick, this, &Mp3FolderBrowser::juke_DblClick);
}

void Mp3FolderBrowser::RegisterLayout(forms::LayoutScaler& scaler) {
    for (const auto& [control, rect] : layout_)
        scaler.add(control, rect);
}

void Mp3FolderBrowser::showJuke() {
    juke->show();
    // Raising puts juke above any controls that share its place on the main window.
    juke->raise();
    if (services_.hideKeypad)
        services_.hideKeypad();
}

void Mp3FolderBrowser::Command14_Click() {
    showJuke();
    const QString chosen =
        services_.pickFolder ? services_.pickFolder(QStringLiteral("Set Working Folder")) : QString();
    // A cancelled pick ("") or a path that is not a folder leaves Text12 as it was; "/music" is
    // stored as "/music/", and "/music/" as it is.
    if (!chosen.isEmpty() && IsFolder(chosen))
        Text12 = chosen.endsWith(QLatin1Char('/')) ? chosen : chosen + QLatin1Char('/');
    // Until a folder has been chosen there is none to list.
    if (!Text12.isEmpty())
        juke->setPath(Text12);
}

void Mp3FolderBrowser::Command15_Click() {
    showJuke();
}

void Mp3FolderBrowser::juke_DblClick() {
    const QString name = juke->List(juke->ListIndex());
    // An empty name, such as when no entry is at ListIndex, or a missing player leaves playback
    // alone.
    if (name.isEmpty() || !services_.wmp1)
        return;
    services_.wmp1->setURL(EntryPath(juke->Path(), name));
}

} // namespace kelvane::search
