// Paths keep a file name's own bytes: every byte string comes back whole through the pair, valid
// UTF-8 reads as its text, and a kept byte shows as its Windows-1252 character.
#include "platform/files/native_path.h"
#include "platform/files/windows1252.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <random>
#include <unistd.h>

using namespace kelvane::files;

TEST(NativePath, TextAndKeptBytesByCase) {
    const struct {
        QByteArray bytes;
        QString text;  // what PathFromNative makes of them
        QString shown; // DisplayPath of that
    } cases[] = {
        {"/music/a.mp3", "/music/a.mp3", "/music/a.mp3"},
        {"/m/\xc3\xa9t\xc3\xa9.mp3", QString::fromUtf8("/m/\xc3\xa9t\xc3\xa9.mp3"),
         QString::fromUtf8("/m/\xc3\xa9t\xc3\xa9.mp3")},
        {"latin1-\xe9\xe8.mp3", QString("latin1-") + QChar(0xDCE9) + QChar(0xDCE8) + ".mp3",
         QString::fromUtf8("latin1-\xc3\xa9\xc3\xa8.mp3")},
        {"\x80\x9f", QString(QChar(0xDC80)) + QChar(0xDC9F), QString(QChar(0x20AC)) + QChar(0x0178)},
        // overlong "/", an encoded surrogate, a truncated sequence: each byte kept on its own
        {"\xc0\xaf", QString(QChar(0xDCC0)) + QChar(0xDCAF), QString::fromUtf8("\xc3\x80\xc2\xaf")},
        {"\xed\xb2\x80", QString(QChar(0xDCED)) + QChar(0xDCB2) + QChar(0xDC80), {}},
        {"a\xe2\x82", QString("a") + QChar(0xDCE2) + QChar(0xDC82), {}},
        {"\xf0\x9f\x8e\xb5.mp3", QString::fromUtf8("\xf0\x9f\x8e\xb5.mp3"),
         QString::fromUtf8("\xf0\x9f\x8e\xb5.mp3")},
        // A byte-order mark is part of the name wherever it stands (a UTF-8 decoder drops one at
        // the start), and so are noncharacters.
        {"\xef\xbb\xbfsong.mp3", QChar(0xFEFF) + QString("song.mp3"), QChar(0xFEFF) + QString("song.mp3")},
        {"\xef\xbb\xbf", QString(QChar(0xFEFF)), QString(QChar(0xFEFF))},
        {"\xef\xbb\xbf\xef\xbb\xbf", QString(2, QChar(0xFEFF)), {}},
        {"a\xef\xbb\xbf.mp3", "a" + QString(QChar(0xFEFF)) + ".mp3", {}},
        {"\xef\xbb\xbf\xff", QString(QChar(0xFEFF)) + QChar(0xDCFF), QString(QChar(0xFEFF)) + QChar(0xFF)},
        {"\xef\xbf\xbe\xef\xbf\xbf", QString(QChar(0xFFFE)) + QChar(0xFFFF), {}},
        // An encoded surrogate, an overlong NUL, a lone continuation byte, a byte no UTF-8 holds.
        {"\xed\xa0\x80", QString(QChar(0xDCED)) + QChar(0xDCA0) + QChar(0xDC80), {}},
        {"\xc0\x80", QString(QChar(0xDCC0)) + QChar(0xDC80), {}},
        {"\x80", QString(QChar(0xDC80)), QString(QChar(0x20AC))},
        {"\xff", QString(QChar(0xDCFF)), QString(QChar(0xFF))},
    };
    for (const auto& c : cases) {
        const QString path = PathFromNative(c.bytes);
        EXPECT_EQ(path, c.text) << c.bytes.toHex().constData();
        EXPECT_EQ(NativePath(path), c.bytes) << c.bytes.toHex().constData();
        if (!c.shown.isNull()) {
            EXPECT_EQ(DisplayPath(path), c.shown) << c.bytes.toHex().constData();
        }
    }
}

TEST(NativePath, EveryByteStringComesBackWhole) {
    std::mt19937 random(7);
    for (int n = 0; n < 20000; ++n) {
        QByteArray bytes(int(random() % 12) + 1, '\0');
        for (auto& b : bytes)
            b = char(random() % 255 + 1); // a name holds no NUL
        ASSERT_EQ(NativePath(PathFromNative(bytes)), bytes) << bytes.toHex().constData();
    }
    // Text from elsewhere (a dialog, the keyboard) is written as UTF-8.
    EXPECT_EQ(NativePath(QString::fromUtf8("caf\xc3\xa9")), QByteArray("caf\xc3\xa9"));
}

TEST(NativePath, OpensAndListsTheFileByItsOwnName) {
    for (const QByteArray& name : {QByteArray("latin1-\xe9\xe8.mp3"), QByteArray("\xef\xbb\xbfsong.mp3")}) {
        SCOPED_TRACE(name.toHex().constData());
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QByteArray native = QFile::encodeName(dir.path()) + "/" + name;
        const int fd = ::open(native.constData(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
        const QString path = PathFromNative(native);
        EXPECT_TRUE(std::filesystem::is_regular_file(FsPath(path)));
        bool listed = false;
        for (const auto& entry :
             std::filesystem::directory_iterator(FsPath(PathFromNative(QFile::encodeName(dir.path()))))) {
            listed = listed || PathFromFs(entry.path()) == path;
            EXPECT_EQ(NativePath(PathFromFs(entry.path().filename())), name); // a name on its own
        }
        EXPECT_TRUE(listed);
    }
}

TEST(Windows1252, HighControlsAndLatinOne) {
    const char bytes[] = "\x80\x81\x9f\xa0\xe9";
    EXPECT_EQ(DecodeWindows1252(bytes, 5),
              QString(QChar(0x20AC)) + QChar(0x81) + QChar(0x178) + QChar(0xA0) + QChar(0xE9));
}
