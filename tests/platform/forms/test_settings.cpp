#include "platform/forms/settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using kelvane::forms::SettingsStore;

TEST(Settings, SavedValuesReadBackFromTheFolder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const SettingsStore store(dir.path());
    EXPECT_TRUE(store.SaveSetting("Kelvane", "list1", "song0", "/music/a b/Ünïcødé.mp3"));
    EXPECT_TRUE(store.SaveSetting("Kelvane", "list1", "song10", "=;#[x]"));
    EXPECT_TRUE(store.SaveSetting("Kelvane", "list1", "song0", "/music/second.mp3")); // overwrites
    EXPECT_TRUE(QFile::exists(store.fileName("Kelvane")));
    EXPECT_TRUE(store.fileName("Kelvane").startsWith(dir.path()));

    const SettingsStore again(dir.path());
    EXPECT_EQ(again.GetSetting("Kelvane", "list1", "song0"), "/music/second.mp3");
    EXPECT_EQ(again.GetSetting("Kelvane", "list1", "song10"), "=;#[x]");
    EXPECT_EQ(again.GetSetting("Kelvane", "list1", "song2", "none"), "none");
    EXPECT_EQ(again.GetSetting("Kelvane", "other", "song0"), "");
    EXPECT_EQ(again.GetSetting("Other", "list1", "song0"), "");
}

TEST(Settings, ASectionWrittenInOnePassReadsBackAndKeepsOtherKeys) {
    QTemporaryDir dir;
    const SettingsStore store(dir.path());
    ASSERT_TRUE(store.SaveSetting("Kelvane", "list1", "song5", "/old/five.mp3"));
    ASSERT_TRUE(store.SaveSetting("Kelvane", "other", "song0", "/other.mp3"));
    QList<QPair<QString, QString>> values;
    for (int i = 0; i < 3000; ++i)
        values.append({QString("song%1").arg(i), QString("/music/%1 = #;[x].mp3").arg(i)});
    values[5].second = "/music/Ünïcødé.mp3";
    ASSERT_TRUE(store.SaveSettings("Kelvane", "list1", values));

    const SettingsStore again(dir.path());
    for (int i : {0, 5, 1234, 2999})
        EXPECT_EQ(again.GetSetting("Kelvane", "list1", QString("song%1").arg(i)), values[i].second) << i;
    EXPECT_EQ(again.GetSetting("Kelvane", "other", "song0"), "/other.mp3");
}

TEST(Settings, BadNamesAndUnwritableStoresFail) {
    QTemporaryDir dir;
    const SettingsStore store(dir.path());
    for (const auto& [app, section, key] :
         {std::tuple{"", "s", "k"}, {"a", "", "k"}, {"a", "s", ""}, {"a", "s/t", "k"}, {"a/b", "s", "k"}})
        EXPECT_FALSE(store.SaveSetting(app, section, key, "v")) << app << section << key;
    // One bad key in a section's list: nothing of the list is written.
    EXPECT_FALSE(store.SaveSettings("a", "s", {{"song0", "x"}, {"", "y"}}));
    EXPECT_FALSE(store.SaveSettings("a", "s", {{"song0", "x"}, {"so/ng1", "y"}}));
    EXPECT_FALSE(QFile::exists(store.fileName("a")));
    EXPECT_EQ(store.GetSetting("a", "s", "song0", "none"), "none");

    // A file where the store's folder should be.
    QFile blocker(dir.filePath("Kelvane"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(store.SaveSetting("Kelvane", "list1", "song0", "x"));
    EXPECT_FALSE(store.SaveSettings("Kelvane", "list1", {{"song0", "x"}}));
}
