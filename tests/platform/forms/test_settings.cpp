#include "platform/forms/settings.h"

#include "platform/files/native_path.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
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

// The store writes the INI form QSettings reads back, value for value, however awkward the text.
TEST(Settings, WrittenValuesReadBackThroughQSettings) {
    QTemporaryDir dir;
    const SettingsStore store(dir.path());
    const QStringList values = {" leading and trailing ",
                                "a;b,c=d",
                                "@at the start",
                                "tab\there\x01"
                                "7end",
                                "quote \" and backslash \\",
                                "new\nline\r",
                                "",
                                QString::fromUtf8("Ærø 🎵"),
                                "#not a comment",
                                "[not a section]"};
    QList<QPair<QString, QString>> pairs;
    for (int i = 0; i < values.size(); ++i)
        pairs.append({QString("song%1").arg(i), values[i]});
    ASSERT_TRUE(store.SaveSettings("Kelvane", "list1", pairs));
    QSettings ini(store.fileName("Kelvane"), QSettings::IniFormat);
    ini.beginGroup("list1");
    EXPECT_EQ(ini.childKeys().size(), values.size());
    for (int i = 0; i < values.size(); ++i)
        EXPECT_EQ(ini.value(QString("song%1").arg(i)).toString(), values[i]) << i;
}

TEST(Settings, TheDefaultStoreIsTheFileQSettingsUses) {
    QStandardPaths::setTestModeEnabled(true);
    EXPECT_EQ(SettingsStore().fileName("Kelvane"),
              QSettings(QSettings::IniFormat, QSettings::UserScope, "Kelvane", "Kelvane").fileName());
    QStandardPaths::setTestModeEnabled(false);
}

// Only the section's given keys change: every other line of the file stays as it was, and a path
// that is not UTF-8 is stored as its own bytes.
TEST(Settings, ASectionIsWrittenInPlaceKeepingEveryOtherLine) {
    QTemporaryDir dir;
    const SettingsStore store(dir.path());
    ASSERT_TRUE(QDir(dir.path()).mkpath("Kelvane"));
    {
        QFile file(store.fileName("Kelvane"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[General]\nfoo=bar\n\n[list1]\nsong0=/old/zero.mp3\nsong5=/old/five.mp3\n"
                   "long=first \\\nsecond\n\n[other]\nsong0=/other.mp3\n");
    }
    const QString latin1 = kelvane::files::PathFromNative("/m/latin1-\xe9\xe8.mp3");
    ASSERT_TRUE(store.SaveSettings("Kelvane", "list1", {{"song0", latin1}, {"song1", "/m/b.mp3"}}));
    QFile file(store.fileName("Kelvane"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("[General]\nfoo=bar\n\n[list1]\nsong0=/m/latin1-\xe9\xe8.mp3\n"
                                         "song1=/m/b.mp3\nsong5=/old/five.mp3\nlong=first \\\nsecond\n\n"
                                         "[other]\nsong0=/other.mp3\n"));

    // A new section goes at the end, after a blank line.
    ASSERT_TRUE(store.SaveSetting("Kelvane", "fresh", "k", "v"));
    QFile again(store.fileName("Kelvane"));
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_TRUE(again.readAll().endsWith("[other]\nsong0=/other.mp3\n\n[fresh]\nk=v\n"));
}
