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

namespace {

// Every key of an INI file and its value as QSettings reads it. Each read is of a file of its own
// name: QSettings keeps what it read of a file in the process and would not see it rewritten
// within the same millisecond at the same size.
QMap<QString, QVariant> ReadThroughQSettings(const QByteArray& bytes) {
    static int reads = 0;
    static QTemporaryDir dir;
    const QString path = dir.filePath(QString("read%1.ini").arg(++reads));
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QMap<QString, QVariant> keys;
    QSettings ini(path, QSettings::IniFormat);
    for (const QString& key : ini.allKeys())
        keys.insert(key, ini.value(key));
    return keys;
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

} // namespace

// Whatever the file held before (cut short, edited by hand, written by another program), the
// section written reads back through QSettings with its values, and every other key reads as it
// did. A line left open at the end is closed so that it reads the same.
TEST(Settings, AwkwardFilesKeepTheirKeysAndReadTheSectionBack) {
    const struct {
        const char* what;
        QByteArray before;
        QByteArray after; // when given: the file written, where the values go as "<list1>"
    } files[] = {
        {"an unterminated quote", "[other]\nk=\"\n", "[other]\nk=\"\n\"\n\n[list1]\n<list1>"},
        {"an unterminated quote at the end", "[other]\nk=\"open", "[other]\nk=\"open\"\n\n[list1]\n<list1>"},
        {"a section without its ]", "[list1]\nsong0=a\n[otherY\nsong0=b\nk=c\n",
         "[list1]\n<list1>[otherY\nsong0=b\nk=c\n"},
        {"a trailing backslash", "[other]\nk=a\\", "[other]\nk=a\\\n\n[list1]\n<list1>"},
        {"a backslash before the last line end", "[other]\nk=a\\\n", "[other]\nk=a\\\n\n[list1]\n<list1>"},
        {"a backslash before the last CR", "[other]\nk=a\\\r", "[other]\nk=a\\\r\n\n[list1]\n<list1>"},
        {"a backslash in an open quote", "[other]\nk=\"a\\", "[other]\nk=\"a\\\n\"\n\n[list1]\n<list1>"},
        {"an escaped backslash in an open quote", "[other]\nk=\"a\\\\",
         "[other]\nk=\"a\\\\\"\n\n[list1]\n<list1>"},
        {"CR line ends", "[other]\rk=1\r[list1]\rsong0=old\rsong9=kept\r",
         "[other]\rk=1\r[list1]\r<list1>song9=kept\r"},
        {"CR LF line ends", "[list1]\r\nsong0=old\r\nsong9=kept\r\n", "[list1]\r\n<list1>song9=kept\r\n"},
        {"a second [list1]", "[list1]\nsong0=a\n[other]\nk=1\n[list1]\nsong1=b\nsong9=c\n",
         "[list1]\n<list1>[other]\nk=1\n[list1]\nsong9=c\n"},
        {"[list1] inside a continuation", "[other]\nk=a\\\n[list1]\nsong0=old\n", {}},
        {"[list1] inside a quote", "[other]\nk=\"a\n[list1]\nsong0=old\n\"\n", {}},
        {"a key continued over lines", "[list1]\nsong0=a\\\nb\nsong9=\"c\nd\"\n",
         "[list1]\n<list1>song9=\"c\nd\"\n"},
        {"%-escapes in names", "[%6Cist1]\n%73ong0=old\nsong%31=old\nsong\\2=root\n[oth%65r]\nk%41=1\n", {}},
        {"an empty file", "", "[list1]\n<list1>"},
        {"no final line end", "[other]\nk=1", "[other]\nk=1\n\n[list1]\n<list1>"},
        {"a byte-order mark at the start", "\xEF\xBB\xBF[list1]\nsong0=old\n[other]\nk=1\n",
         "\xEF\xBB\xBF[list1]\n<list1>[other]\nk=1\n"},
        {"comments", "; [list1]\n[list1] ; c\nsong0=old ; c\n# k=1\n[other]\nk=1;c\n",
         "; [list1]\n[list1] ; c\n<list1>; c\n# k=1\n[other]\nk=1;c\n"},
        {"a comment at the end", "[other]\nk=1\n;c", "[other]\nk=1\n;c\n\n[list1]\n<list1>"},
        {"the header at the very end", "[other]\nk=1\n[list1]", "[other]\nk=1\n[list1]\n<list1>"},
        {"the header in an open quote at the end", "[other]\nk=1\n[list1]\"x",
         "[other]\nk=1\n[list1]\"x\"\n<list1>"},
        {"the root's keys", "list1\\song0=root\nk=1\n", {}},
        {"sections named like the root", "[general]\nk=1\n[%General]\nk=2\n", {}},
        {"binary bytes", QByteArrayLiteral("[other]\nk=\0\xff\"\n[list1]\x01\nsong0=\xfe"), {}},
    };
    const QList<QPair<QString, QString>> values = {
        {"song0", "/m/a.mp3"},
        {"song1", "/m/; = \"odd\" \\ ,#[x].mp3"},
        {"song2", QString(QChar(0xFEFF))}, // a name of just a byte-order mark
        {"song3", QChar(0xFEFF) + QString("song.mp3")},
        {"song4", kelvane::files::PathFromNative("/m/latin1-\xe9\xe8.mp3")},
    };
    // What QSettings reads of the values in a file of their own: a name that is not UTF-8 is stored
    // as its own bytes, which QSettings cannot read as they are.
    QTemporaryDir clean;
    ASSERT_TRUE(SettingsStore(clean.path()).SaveSettings("Kelvane", "list1", values));
    const QByteArray section = ReadFile(SettingsStore(clean.path()).fileName("Kelvane"));
    const QMap<QString, QVariant> meant = ReadThroughQSettings(section);
    ASSERT_EQ(meant.size(), values.size());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(meant.value("list1/" + values[i].first), values[i].second) << i;

    for (const auto& f : files) {
        SCOPED_TRACE(f.what);
        QTemporaryDir dir;
        const SettingsStore store(dir.path());
        ASSERT_TRUE(QDir(dir.path()).mkpath("Kelvane"));
        {
            QFile file(store.fileName("Kelvane"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(f.before);
        }
        QMap<QString, QVariant> expected = ReadThroughQSettings(f.before);
        for (const auto& [key, value] : values)
            expected.insert("list1/" + key, meant.value("list1/" + key));
        ASSERT_TRUE(store.SaveSettings("Kelvane", "list1", values));
        const QByteArray written = ReadFile(store.fileName("Kelvane"));
        EXPECT_EQ(ReadThroughQSettings(written), expected) << written.toStdString();
        for (const auto& [key, value] : values)
            EXPECT_EQ(store.GetSetting("Kelvane", "list1", key), meant.value("list1/" + key).toString())
                << key.toStdString();
        if (!f.after.isNull()) {
            QByteArray after = f.after;
            after.replace("<list1>", section.sliced(section.indexOf('\n') + 1));
            EXPECT_EQ(written, after);
        }
    }
}
