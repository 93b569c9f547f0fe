// The file-browser panel on folders the tests build: which files each type lists and how their
// paths are formed, adding a selection to the playlist (each path once, in list order, names that
// are not UTF-8 whole), drives that have gone, the folder list's way down and up, a folder it may
// not read, the tool-tips and the sideways extent.
#include "platform/files/native_path.h"
#include "platform/forms/list_box.h"
#include "search/browser/browse_paths.h"
#include "search/browser/file_browser_panel.h"
#include "support/as_nobody.h"
#include "support/folder_tree.h"

#include <QDir>
#include <QListView>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvane::search {
namespace {

TEST(BrowsePaths, PatternsAreWildcardsWhateverTheLettersCase) {
    const struct {
        const char* name;
        const char* pattern;
        bool fits;
    } cases[] = {
        {"a.mp3", "*.mp3", true},       {"A.MP3", "*.mp3", true},   {"a.mp3.bak", "*.mp3", false},
        {"xmp3", "*.mp3", false},       {".mp3", "*.mp3", true},    {"a.mid", "*.midi", false},
        {"a.midi", "*.mid", false},     {"a.mpeg", "*.mpg", false}, {"a.mp3", "*.mp3*", true},
        {"a.mp3.part", "*.mp3*", true}, {"a.mp4", "*.mp3*", false}, {"song", "*", true},
        {"ab.wav", "?b.*", true},       {"b.wav", "?b.*", false},   {"\xe9t\xe9.MP3", "*.mp3", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchesFilePattern(c.name, c.pattern), c.fits) << c.name << " " << c.pattern;
    // The root already ends with its separator; every other folder gets one.
    EXPECT_EQ(EntryPath("/", "a.mp3"), "/a.mp3");
    EXPECT_EQ(EntryPath("/music", "a.mp3"), "/music/a.mp3");
    EXPECT_EQ(FolderPathForm("/music/rock/../pop/"), "/music/pop");
    EXPECT_EQ(FolderPathForm("/"), "/");
}

class FileBrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        root = dir.path() + "/drive";
        ASSERT_TRUE(QDir().mkpath(root));
        window.resize(1022, 770);
    }
    void TearDown() override {
        panel.reset();
        std::error_code ignored;
        std::filesystem::remove_all(files::FsPath(dir.path()), ignored);
    }

    // A file given by its own bytes below the drive (folders made as needed).
    QString file(const QByteArray& relative) {
        const QByteArray path = files::NativePath(root) + '/' + relative;
        std::filesystem::create_directories(std::filesystem::path(path.toStdString()).parent_path());
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_GE(fd, 0) << path.constData();
        ::close(fd);
        return files::PathFromNative(path);
    }
    void make(const QString& startFolder = {}) {
        FileBrowserServices s;
        s.Playlist = &playlist;
        s.volumes = [this] {
            std::vector<Volume> drives;
            for (const QString& d : drives_)
                if (auto v = VolumeAt(d, d))
                    drives.push_back(*v);
            return drives;
        };
        s.startFolder = startFolder.isEmpty() ? root : startFolder;
        panel = std::make_unique<FileBrowserPanel>(std::move(s), &window, QRect(16, 314, 640, 396));
    }
    void chooseType(const QString& type) {
        panel->Combo2->setCurrentText(type);
        panel->Combo2_Click();
    }
    // Opens a folder of Dir1 by name, as a double-click on it does.
    void open(const QString& shown) {
        const auto found = panel->Dir1->findItems(shown, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1) << shown.toStdString();
        emit panel->Dir1->itemActivated(found[0], 0);
    }

    QTemporaryDir dir;
    QString root;
    QStringList drives_;
    QWidget window;
    forms::ListBox playlist;
    std::unique_ptr<FileBrowserPanel> panel;
};

TEST_F(FileBrowserTest, StartsHiddenAtItsFolderWithNoTypeAndAnEmptyList) {
    file("a.mp3");
    make();
    EXPECT_TRUE(panel->Frame5->isHidden());
    EXPECT_EQ(panel->Label17->text(), "Look in:");
    EXPECT_EQ(panel->Label9->text(), "File Type:");
    EXPECT_EQ(panel->cmdAdd->text(), "Add");
    EXPECT_EQ(panel->Command37->text(), "EXIT");
    EXPECT_EQ(panel->Combo2->currentIndex(), -1);
    EXPECT_FALSE(panel->Combo2->isEditable());
    EXPECT_EQ(panel->Combo2->toolTip(), "Choose the file type");
    QStringList types;
    for (int i = 0; i < panel->Combo2->count(); ++i)
        types << panel->Combo2->itemText(i);
    EXPECT_EQ(types,
              QStringList({"mp3", "avi", "asf", "mpeg", "mpg", "wav", "wmv", "wma", "cda", "mid", "midi"}));
    EXPECT_EQ(panel->Dir1->Path(), root);
    EXPECT_TRUE(panel->File1->isHidden());
    EXPECT_EQ(panel->File1->Pattern(), "*.mp3");
    EXPECT_TRUE(panel->lstFiles->MultiSelect());
    EXPECT_EQ(panel->lstFiles->ListCount(), 0); // until a folder, drive or type is chosen
    EXPECT_TRUE(panel->FolderError->text().isEmpty());
    panel->Show();
    EXPECT_FALSE(panel->Frame5->isHidden());
    panel->Command37_Click();
    EXPECT_TRUE(panel->Frame5->isHidden());
}

TEST_F(FileBrowserTest, EachTypeListsItsFilesAsFullPathsAtOnce) {
    for (const char* name : {"b.mp3", "A.MP3", "c.wav", "d.mid", "e.midi", "f.mpeg", "g.mpg", "xmp3",
                             "h.mp3.bak", "i.wma", "j.wmv", "k.avi", "l.asf", "Track01.cda"})
        file(name);
    file("sub/inner.mp3"); // a sub-folder's files are not the folder's
    make();
    const struct {
        const char* type;
        QStringList names;
    } cases[] = {
        {"mp3", {"A.MP3", "b.mp3"}}, {"wav", {"c.wav"}}, {"mid", {"d.mid"}},       {"midi", {"e.midi"}},
        {"mpeg", {"f.mpeg"}},        {"mpg", {"g.mpg"}}, {"wma", {"i.wma"}},       {"wmv", {"j.wmv"}},
        {"avi", {"k.avi"}},          {"asf", {"l.asf"}}, {"cda", {"Track01.cda"}},
    };
    for (const auto& c : cases) {
        chooseType(c.type);
        EXPECT_EQ(panel->File1->Pattern(), QStringLiteral("*.") + c.type);
        QStringList expected;
        for (const QString& n : c.names)
            expected << root + "/" + n;
        EXPECT_EQ(panel->lstFiles->items(), expected) << c.type;
    }
    // In the root the folder already ends with its separator.
    FolderList top;
    ASSERT_TRUE(top.setPath("/"));
    EXPECT_EQ(top.Path(), "/");
    EXPECT_EQ(top.topLevelItem(0)->text(0), "/");
}

TEST_F(FileBrowserTest, AddAppendsTheSelectedPathsInListOrderEachOnceAndHidesThePanel) {
    const QString a = file("a.mp3"), b = file("b.mp3"), c = file("c.mp3");
    const QString odd = file("\xe9t\xe9.mp3"); // Windows-1252, not UTF-8
    make();
    chooseType("mp3");
    ASSERT_EQ(panel->lstFiles->items(), QStringList({a, b, c, odd}));
    playlist.AddItem("/elsewhere/x.mp3");
    playlist.AddItem(b);
    panel->Show();
    for (int i : {3, 0, 1})
        panel->lstFiles->setSelected(i, true);
    panel->cmdAdd_Click(0);
    EXPECT_TRUE(panel->Frame5->isHidden());
    EXPECT_EQ(playlist.items(), QStringList({"/elsewhere/x.mp3", b, a, odd}));
    EXPECT_EQ(files::NativePath(playlist.List(3)), files::NativePath(root) + "/\xe9t\xe9.mp3");
    // Again: nothing is added twice. The selection stays for the next time.
    panel->Show();
    panel->cmdAdd_Click(0);
    EXPECT_EQ(playlist.items(), QStringList({"/elsewhere/x.mp3", b, a, odd}));
    EXPECT_TRUE(panel->lstFiles->Selected(0));
    // Nothing selected: nothing added, the panel hidden all the same.
    for (int i = 0; i < panel->lstFiles->ListCount(); ++i)
        panel->lstFiles->setSelected(i, false);
    panel->Show();
    panel->cmdAdd->click();
    EXPECT_EQ(playlist.ListCount(), 4);
    EXPECT_TRUE(panel->Frame5->isHidden());
}

TEST_F(FileBrowserTest, DrivesAndFoldersLeadTheListsAndADriveThatHasGoneChangesNothing) {
    const QString other = dir.path() + "/stick";
    file("music/rock/r.mp3");
    file("music/m.mp3");
    QDir().mkpath(other);
    QFile(other + "/s.mp3").open(QIODevice::WriteOnly);
    drives_ = {root, other};
    make(root + "/music");
    EXPECT_EQ(panel->Drive1->currentText(), root); // the drive that holds the start folder
    // The way down from the root, then the folder's own sub-folders.
    QStringList way;
    for (QTreeWidgetItem* item = panel->Dir1->topLevelItem(0); item; item = item->child(0))
        way << item->text(0);
    const QStringList expectedWay = (root + "/music/rock").split('/', Qt::SkipEmptyParts);
    EXPECT_EQ(way, QStringList{"/"} + expectedWay);
    // The folders' icons: none while the panel has never been shown, then an open folder on the way
    // down and a closed one on each sub-folder.
    const auto icons = [this] {
        const auto picture = [](const QIcon& icon) {
            return icon.isNull() ? QImage() : icon.pixmap(16).toImage();
        };
        const QImage opened = picture(panel->Dir1->style()->standardIcon(QStyle::SP_DirOpenIcon));
        const QImage closed = picture(panel->Dir1->style()->standardIcon(QStyle::SP_DirClosedIcon));
        QStringList marks;
        for (QTreeWidgetItemIterator it(panel->Dir1); *it; ++it) {
            const QImage shown = picture((*it)->icon(0));
            marks << (shown.isNull()    ? "none"
                      : shown == opened ? "open"
                      : shown == closed ? "closed"
                                        : "other");
        }
        return marks;
    };
    const QStringList opened(way.size() - 1, "open");
    EXPECT_EQ(icons(), QStringList(way.size(), "none"));
    window.show();
    panel->Show();
    EXPECT_EQ(icons(), opened + QStringList{"closed"});

    open("rock");
    EXPECT_EQ(panel->Dir1->Path(), root + "/music/rock");
    EXPECT_EQ(icons(), opened + QStringList{"open"}); // shown: at once
    EXPECT_EQ(panel->lstFiles->items(), QStringList{root + "/music/rock/r.mp3"});
    open("music");
    EXPECT_EQ(panel->lstFiles->items(), QStringList{root + "/music/m.mp3"});

    panel->Drive1->setCurrentIndex(1);
    panel->lists().Drive1_Change();
    EXPECT_EQ(panel->Dir1->Path(), other);
    EXPECT_EQ(panel->lstFiles->items(), QStringList{other + "/s.mp3"});
    // The first drive taken out: the lists stay where they were, without a word.
    std::filesystem::remove_all(files::FsPath(root));
    panel->Drive1->setCurrentIndex(0);
    panel->lists().Drive1_Change();
    EXPECT_EQ(panel->Dir1->Path(), other);
    EXPECT_EQ(panel->lstFiles->items(), QStringList{other + "/s.mp3"});
    EXPECT_TRUE(panel->FolderError->text().isEmpty());
}

// A folder the user may not read says so, and the lists still lead elsewhere. As root nothing is
// unreadable, so the panel then runs in a child process as "nobody".
TEST_F(FileBrowserTest, AFolderItMayNotReadSaysSoAndTheListsGoOn) {
    file("open/a.mp3");
    file("locked/hidden.mp3");
    for (const QString& f : {dir.path(), root, root + "/open"})
        ASSERT_EQ(::chmod(files::NativePath(f).constData(), 0755), 0);
    ASSERT_EQ(::chmod(files::NativePath(root + "/open/a.mp3").constData(), 0644), 0);
    ASSERT_EQ(::chmod(files::NativePath(root + "/locked").constData(), 0), 0);
    const auto report = kelvane::testing::RunAsNobody([this] {
        make();
        chooseType("mp3");
        open("locked");
        QByteArray out = files::NativePath(panel->Dir1->Path()) + "|" + panel->FolderError->text().toUtf8() +
                         "|" + QByteArray::number(panel->lstFiles->ListCount()) + "|" +
                         QByteArray::number(panel->Dir1->topLevelItemCount());
        open("drive");
        open("open");
        out += "|" + panel->FolderError->text().toUtf8() + "|" + files::NativePath(panel->lstFiles->List(0));
        return out;
    });
    ::chmod(files::NativePath(root + "/locked").constData(), 0755);
    if (!report)
        GTEST_SKIP() << "cannot become the unprivileged user 65534 to test permissions";
    EXPECT_EQ(*report, files::NativePath(root) +
                           "/locked|This folder cannot be read: Permission denied|0|1||" +
                           files::NativePath(root) + "/open/a.mp3");
}

// A folder deleted from outside while it is shown: a double-click on its row shows it empty and
// says why, as a type change does, so nothing that has gone can be added; a folder that has gone
// below one that is still there is dropped from the list.
TEST_F(FileBrowserTest, AFolderThatHasGoneIsShownEmptyAndSaysWhy) {
    const QString r = file("music/rock/r.mp3");
    file("music/rock/s.mp3");
    const QString m = file("music/m.mp3");
    file("music/jazz/j.mp3");
    make(root + "/music");
    window.show();
    panel->Show();
    chooseType("mp3");
    open("rock");
    ASSERT_EQ(panel->lstFiles->ListCount(), 2);
    panel->lstFiles->setSelected(0, true);
    ASSERT_EQ(panel->lstFiles->List(0), r);
    const QString gone =
        QStringLiteral("This folder cannot be read: %1").arg(QString::fromLocal8Bit(std::strerror(ENOENT)));

    std::filesystem::remove_all(files::FsPath(root + "/music/rock"));
    open("rock");
    EXPECT_EQ(panel->Dir1->Path(), root + "/music/rock");
    EXPECT_EQ(panel->Dir1->currentItem()->childCount(), 0);
    EXPECT_EQ(panel->lstFiles->ListCount(), 0);
    EXPECT_EQ(panel->FolderError->text(), gone);
    chooseType("wav"); // as a type change says it
    EXPECT_EQ(panel->lstFiles->ListCount(), 0);
    EXPECT_EQ(panel->FolderError->text(), gone);
    chooseType("mp3");
    panel->cmdAdd_Click(0);
    EXPECT_EQ(playlist.ListCount(), 0);

    // Back up: the folder above lists again, without the folder that has gone.
    open("music");
    EXPECT_EQ(panel->lstFiles->items(), QStringList{m});
    EXPECT_TRUE(panel->FolderError->text().isEmpty());
    EXPECT_TRUE(panel->Dir1->findItems("rock", Qt::MatchExactly | Qt::MatchRecursive).isEmpty());
    std::filesystem::remove_all(files::FsPath(root + "/music/jazz"));
    open("jazz");
    EXPECT_EQ(panel->Dir1->Path(), root + "/music");
    EXPECT_TRUE(panel->Dir1->findItems("jazz", Qt::MatchExactly | Qt::MatchRecursive).isEmpty());
    EXPECT_EQ(panel->lstFiles->items(), QStringList{m});
    EXPECT_TRUE(panel->FolderError->text().isEmpty());
}

// A folder whose path is longer than the system opens (PATH_MAX) becomes the current one all the
// same and says why it cannot be read.
TEST_F(FileBrowserTest, AFolderPastTheLongestPathSaysWhyItCannotBeRead) {
    const auto name = [](int level) {
        return QByteArray(247, 'f') + QByteArray::number(100 + level);
    };
    kelvane::testing::FolderClimber way(files::NativePath(root));
    QByteArray shallow; // the deepest folder a path still opens
    while (way.path().size() < PATH_MAX) {
        shallow = way.path();
        ASSERT_TRUE(way.down(name(way.depth())));
    }
    ASSERT_TRUE(way.down(name(way.depth())));
    ASSERT_TRUE(way.file("a.mp3"));
    make(files::PathFromNative(shallow));
    chooseType("mp3");
    ASSERT_EQ(files::NativePath(panel->Dir1->Path()), shallow);
    ASSERT_TRUE(panel->FolderError->text().isEmpty());
    open(QString::fromLatin1(name(way.depth() - 2)));
    EXPECT_EQ(files::NativePath(panel->Dir1->Path()), shallow + '/' + name(way.depth() - 2));
    EXPECT_EQ(panel->lstFiles->ListCount(), 0);
    EXPECT_EQ(panel->FolderError->text(), QStringLiteral("This folder cannot be read: %1")
                                              .arg(QString::fromLocal8Bit(std::strerror(ENAMETOOLONG))));
}

TEST_F(FileBrowserTest, ToolTipsShowTheEntryWithTheFocusAndAMouseDownSetsTheExtent) {
    file("a.mp3");
    file("a much longer name than the first one.mp3");
    make();
    window.show();
    panel->Show();
    QListView* view = panel->lstFiles->view();
    // An empty list scrolls nowhere.
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(panel->lstFiles->HorizontalExtent(), 0);
    chooseType("mp3");
    ASSERT_EQ(panel->lstFiles->ListCount(), 2);
    const QPoint second = view->visualRect(view->model()->index(1, 0)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, second);
    EXPECT_EQ(panel->lstFiles->toolTip(), panel->lstFiles->List(1));
    const QFontMetrics metrics(view->font());
    const int bar = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
    const QString widest = panel->lstFiles->List(0); // " " sorts before "."
    ASSERT_TRUE(widest.contains("longer"));
    EXPECT_EQ(panel->lstFiles->HorizontalExtent(), metrics.horizontalAdvance(widest) + bar);
    // The folder list's own tip: its folder, after a mouse up.
    QTest::mouseClick(panel->Dir1->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(panel->Dir1->toolTip(), root);
}

} // namespace
} // namespace kelvane::search
