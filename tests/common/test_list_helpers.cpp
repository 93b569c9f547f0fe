/*
 * Checks that RemoveDuplicates drops every later copy of a text from a ListBox, keeping the first
 * copy of each in its original order. It also checks that a selected entry keeps its selection as
 * entries before it are removed, and that no Click is emitted.
 */
#include "common/list_helpers.h"
#include "platform/forms/list_box.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using kelvane::RemoveDuplicates;
using kelvane::forms::ListBox;

TEST(RemoveDuplicates, KeepsTheFirstOfEachTextInOrder) {
    struct Case {
        QStringList before;
        QStringList after;
    };
    // Texts are compared exactly, so case, a trailing space and the empty string all count as
    // distinct texts.
    const Case cases[] = {
        {{"A", "B", "A", "A", "C", "B"}, {"A", "B", "C"}},
        {{"X", "x"}, {"X", "x"}}, // case-sensitive
        {{}, {}},
        {{"A", "A", "A"}, {"A"}}, // the entry moved into a freed place is compared too
        {{"", "a", ""}, {"", "a"}},
        {{"/m/a.mp3", "/m/b.mp3", "/m/a.mp3 "}, {"/m/a.mp3", "/m/b.mp3", "/m/a.mp3 "}},
    };
    for (const Case& c : cases) {
        ListBox list;
        for (const QString& text : c.before)
            list.AddItem(text);
        RemoveDuplicates(list);
        EXPECT_EQ(list.items(), c.after) << c.before.join(',').toStdString();
    }
}

TEST(RemoveDuplicates, TheSelectionFollowsItsEntryAndRaisesNoClick) {
    ListBox list;
    for (const char* text : {"A", "B", "A", "A", "C", "B"})
        list.AddItem(text);
    // C starts at index 4. The A at 2 and the A at 3 are removed ahead of it, so it ends at index
    // 2.
    list.setListIndex(4); // C
    QSignalSpy clicks(&list, &ListBox::Click);
    RemoveDuplicates(list);
    EXPECT_EQ(list.ListIndex(), 2);
    EXPECT_EQ(clicks.count(), 0);

    list.AddItem("C");
    // Index 3 is the appended C, a repeat of the C at 2, so it is removed; the selection goes with
    // it, leaving -1 and three entries.
    list.setListIndex(3); // the new copy goes, and with it the selection
    RemoveDuplicates(list);
    EXPECT_EQ(list.ListIndex(), -1);
    EXPECT_EQ(list.ListCount(), 3);
}
