#include "platform/forms/list_box.h"

#include <QFontMetrics>
#include <QListView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using kelvane::forms::ListBox;

namespace {

void fill(ListBox& list, const QStringList& texts) {
    for (const QString& text : texts)
        ASSERT_TRUE(list.AddItem(text));
}

QList<int> viewSelection(const ListBox& list) {
    QList<int> rows;
    for (const QModelIndex& index : list.view()->selectionModel()->selectedIndexes())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

QPoint centreOf(const ListBox& list, int row) {
    return list.view()->visualRect(list.view()->model()->index(row, 0)).center();
}

} // namespace

TEST(ListBox, SettingTheSelectedPositionRaisesClickEvenWhenUnchanged) {
    ListBox list;
    fill(list, {"a", "b", "c"});
    QList<int> seen; // ListIndex as each Click handler sees it
    QObject::connect(&list, &ListBox::Click, [&] { seen.append(list.ListIndex()); });

    EXPECT_TRUE(list.setListIndex(1));
    EXPECT_TRUE(list.setListIndex(1));
    EXPECT_TRUE(list.setListIndex(-1));
    EXPECT_EQ(seen, (QList<int>{1, 1, -1}));
    EXPECT_TRUE(viewSelection(list).isEmpty());

    // Out of range fails and raises nothing: NEXT past the last entry relies on it.
    for (int bad : {3, -2, 100})
        EXPECT_FALSE(list.setListIndex(bad)) << bad;
    EXPECT_EQ(seen.size(), 3);
    EXPECT_EQ(list.ListIndex(), -1);

    list.setListIndex(2);
    EXPECT_EQ(viewSelection(list), QList<int>{2});
    EXPECT_TRUE(list.Selected(2));
}

TEST(ListBox, RemovingTheSelectedEntryLeavesNoSelection) {
    ListBox list;
    fill(list, {"a", "b", "c", "d"});
    QSignalSpy clicks(&list, &ListBox::Click);
    list.setListIndex(2);
    ASSERT_EQ(clicks.count(), 1);

    // Entries before and after the selected one move it, not the selection's entry.
    EXPECT_TRUE(list.RemoveItem(0));
    EXPECT_EQ(list.ListIndex(), 1);
    EXPECT_EQ(list.List(list.ListIndex()), "c");
    EXPECT_TRUE(list.AddItem("z", 0));
    EXPECT_EQ(list.ListIndex(), 2);
    EXPECT_TRUE(list.RemoveItem(3));
    EXPECT_EQ(list.List(list.ListIndex()), "c");
    EXPECT_EQ(viewSelection(list), QList<int>{2});

    EXPECT_TRUE(list.RemoveItem(2));
    EXPECT_EQ(list.ListIndex(), -1);
    EXPECT_TRUE(viewSelection(list).isEmpty());
    EXPECT_FALSE(list.view()->selectionModel()->currentIndex().isValid());
    EXPECT_EQ(list.items(), (QStringList{"z", "b"}));
    EXPECT_EQ(clicks.count(), 1); // removals raise no Click

    list.setListIndex(1);
    list.Clear();
    EXPECT_EQ(list.ListCount(), 0);
    EXPECT_EQ(list.ListIndex(), -1);
    EXPECT_EQ(clicks.count(), 2);
}

TEST(ListBox, PositionsOutOfRangeFail) {
    ListBox list;
    fill(list, {"a", "b"});
    EXPECT_FALSE(list.AddItem("x", 3));
    EXPECT_FALSE(list.AddItem("x", -2));
    EXPECT_TRUE(list.AddItem("x", 2)); // at the end
    EXPECT_FALSE(list.RemoveItem(3));
    EXPECT_FALSE(list.RemoveItem(-1));
    EXPECT_EQ(list.List(3), "");
    EXPECT_EQ(list.List(-1), "");
    EXPECT_FALSE(list.setList(3, "q"));
    EXPECT_TRUE(list.setList(0, "A"));
    EXPECT_EQ(list.items(), (QStringList{"A", "b", "x"}));
    EXPECT_EQ(list.ListCount(), 3);
}

TEST(ListBox, MovingAnEntryUpByInsertRemoveSelect) {
    // The move-up routine: a copy at p - 1, the old entry (now at p + 1) removed, p - 1 selected.
    ListBox list;
    fill(list, {"a", "b", "c"});
    list.setListIndex(2);
    ASSERT_TRUE(list.AddItem(list.List(2), 1));
    EXPECT_EQ(list.ListIndex(), 3);
    ASSERT_TRUE(list.RemoveItem(3));
    EXPECT_EQ(list.ListIndex(), -1);
    ASSERT_TRUE(list.setListIndex(1));
    EXPECT_EQ(list.items(), (QStringList{"a", "c", "b"}));
    EXPECT_EQ(viewSelection(list), QList<int>{1});
}

TEST(ListBox, UserClicksRaiseClickAndDoubleClicksDblClick) {
    ListBox list;
    list.resize(200, 200);
    fill(list, {"one", "two", "three"});
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    QSignalSpy clicks(&list, &ListBox::Click);
    QSignalSpy doubles(&list, &ListBox::DblClick);
    QWidget* viewport = list.view()->viewport();

    QTest::mouseClick(viewport, Qt::LeftButton, {}, centreOf(list, 1));
    EXPECT_EQ(list.ListIndex(), 1);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(viewSelection(list), QList<int>{1});

    // Ctrl-click does not deselect the single selection; a click below the entries changes nothing.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, centreOf(list, 1));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(20, 190));
    EXPECT_EQ(list.ListIndex(), 1);
    EXPECT_EQ(viewSelection(list), QList<int>{1});

    QTest::mouseDClick(viewport, Qt::LeftButton, {}, centreOf(list, 2));
    EXPECT_EQ(doubles.count(), 1);
    EXPECT_EQ(list.ListIndex(), 2);

    EXPECT_EQ(clicks.count(), 2); // the double-click's first press selected entry 2

    QTest::keyClick(list.view(), Qt::Key_Up);
    EXPECT_EQ(list.ListIndex(), 1);
    EXPECT_EQ(clicks.count(), 3);
}

TEST(ListBox, MultiSelectKeepsSelectionsAcrossRemovals) {
    ListBox list;
    list.resize(200, 200);
    list.setMultiSelect(true);
    fill(list, {"a", "b", "c", "d"});
    EXPECT_TRUE(list.setSelected(0, true));
    EXPECT_TRUE(list.setSelected(2, true));
    EXPECT_FALSE(list.setSelected(4, true));
    EXPECT_TRUE(list.RemoveItem(1));
    EXPECT_TRUE(list.Selected(0));
    EXPECT_TRUE(list.Selected(1)); // "c"
    EXPECT_FALSE(list.Selected(2));
    EXPECT_TRUE(list.setSelected(0, false));
    EXPECT_FALSE(list.Selected(0));

    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    QSignalSpy clicks(&list, &ListBox::Click);
    QTest::mouseClick(list.view()->viewport(), Qt::LeftButton, Qt::ControlModifier, centreOf(list, 2));
    EXPECT_TRUE(list.Selected(1));
    EXPECT_TRUE(list.Selected(2));
    EXPECT_EQ(list.ListIndex(), 2);
    EXPECT_EQ(clicks.count(), 1);
}

TEST(ListBox, HorizontalExtentSetsTheSidewaysScroll) {
    ListBox list;
    list.resize(200, 150);
    fill(list, {"a rather long entry that is far wider than the list box shows at once"});
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    QScrollBar* bar = list.view()->horizontalScrollBar();
    // No extent: no sideways scroll, however wide the entries.
    EXPECT_EQ(bar->maximum(), 0);

    list.setHorizontalExtent(700);
    EXPECT_EQ(list.HorizontalExtent(), 700);
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->maximum(), 700 - list.view()->viewport()->width());
    EXPECT_TRUE(bar->isVisibleTo(&list));

    list.setHorizontalExtent(50); // narrower than the list
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->maximum(), 0);

    // Enough entries for a vertical scroll bar, with extents about the viewport's width: the view
    // settles with the sideways scroll the extent gives, and no entry is cut short of it.
    QStringList many;
    for (int i = 0; i < 200; ++i)
        many << QStringLiteral("another long entry, number %1, wider than the list").arg(i);
    list.AddItems(many);
    for (int extent : {0, 180, 185, 190, 195, 200, 205, 400}) {
        SCOPED_TRACE(extent);
        list.setHorizontalExtent(extent);
        QCoreApplication::processEvents();
        const int page = list.view()->viewport()->width();
        EXPECT_EQ(bar->maximum(), std::max(0, extent - page));
        EXPECT_EQ(bar->isVisibleTo(&list), extent > page);
        EXPECT_GE(list.view()->visualRect(list.view()->model()->index(100, 0)).width(),
                  std::max(extent, page));
    }
}

// Many entries at once: appended in order as one change, the selection kept and raising no Click.
TEST(ListBox, AddItemsAppendsAllAtOnceAndKeepsTheSelection) {
    ListBox list;
    fill(list, {"a", "b"});
    list.setListIndex(1);
    QSignalSpy clicks(&list, &ListBox::Click);
    QSignalSpy inserted(list.view()->model(), &QAbstractItemModel::rowsInserted);
    QStringList many;
    for (int i = 0; i < 5000; ++i)
        many << QString::number(i);
    list.AddItems(many);
    list.AddItems({});
    EXPECT_EQ(inserted.size(), 1);
    EXPECT_EQ(clicks.size(), 0);
    EXPECT_EQ(list.ListCount(), 5002);
    EXPECT_EQ(list.List(5001), "4999");
    EXPECT_EQ(list.ListIndex(), 1);
    EXPECT_EQ(viewSelection(list), QList<int>{1});

    ListBox empty;
    empty.AddItems({"x", "y"});
    EXPECT_EQ(empty.ListIndex(), -1);
    EXPECT_TRUE(viewSelection(empty).isEmpty());
}

// An entry that is a path carrying a name's own bytes is given back as it was and shown readably.
TEST(ListBox, PathsAreKeptAndShownReadably) {
    ListBox list;
    const QString path = QString("/m/latin1-") + QChar(0xDCE9) + QChar(0xDCE8) + ".mp3";
    list.AddItems({path});
    EXPECT_EQ(list.List(0), path);
    EXPECT_EQ(list.items(), QStringList{path});
    EXPECT_EQ(list.view()->model()->index(0, 0).data().toString(), QString::fromUtf8("/m/latin1-éè.mp3"));
}

// Under a window's style sheet, which keeps fonts from reaching children, the entries are drawn in
// the font the list box is given, before it is shown and after, as a window's scaling gives it.
TEST(ListBox, EntriesAreDrawnInTheListBoxsFontUnderAStyleSheet) {
    QWidget window;
    window.setStyleSheet(QStringLiteral("QListView { color: #ffb347; background: #07090a; }"));
    auto* list = new ListBox(&window);
    list->resize(300, 200);
    fill(*list, {"HELLO"});
    QFont font = list->font();
    font.setPixelSize(12);
    list->setFont(font);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (int pixels : {12, 30}) {
        SCOPED_TRACE(pixels);
        font.setPixelSize(pixels);
        list->setFont(font);
        QCoreApplication::processEvents();
        EXPECT_EQ(list->view()->font().pixelSize(), pixels);
        // The entry's row is as tall as the font makes it.
        EXPECT_GE(list->view()->visualRect(list->view()->model()->index(0, 0)).height(),
                  QFontMetrics(font).height());
    }
}
