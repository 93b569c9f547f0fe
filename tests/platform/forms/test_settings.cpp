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

TEST(Settings, BadNamesAndUnwritableStoresFail) {
    QTemporaryDir dir;
    const SettingsStore store(dir.path());
    for (const auto& [app, section, key] :
         {std::tuple{"", "s", "k"}, {"a", "", "k"}, {"a", "s", ""}, {"a", "s/t", "k"}, {"a/b", "s", "k"}})
        EXPECT_FALSE(store.SaveSetting(app, section, key, "v")) << app << section << key;

    // A file where the store's folder should be.
    QFile blocker(dir.filePath("Kelvane"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(store.SaveSetting("Kelvane", "list1", "song0", "x"));
}
