// Fuzz target: the settings store's writer against QSettings' reader. The input is a settings file
// that was there and the values of section "list1": two bytes (little-endian) give the file's
// length, the file follows, then the values of song0, song1, ... as paths' bytes, each ended by a
// NUL (a path holds none). The section is written into the file; read back through QSettings, the
// section's keys must read as QSettings reads the same values written into a file of their own
// (exactly the values, for names that are UTF-8), and every other key as QSettings read it from the
// file before.
#include "platform/files/file_io.h"
#include "platform/files/native_path.h"
#include "platform/forms/settings.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMap>
#include <QSettings>
#include <QTemporaryDir>
#include <QVariant>

#include <cstdint>
#include <cstdlib>

namespace {

using kelvane::forms::SettingsStore;

constexpr int kMaxValues = 64;

// QSettings' reading of a value "@Variant(...)" may make a picture, which needs a GUI application.
void NeedApplication() {
    if (QCoreApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_settings_writer";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
}

// In memory where there is a place for it: the store syncs every file it writes.
const QTemporaryDir& Folder() {
    static const QTemporaryDir folder(
        (QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath()) +
        QStringLiteral("/kelvane-fuzz-XXXXXX"));
    return folder;
}

// A key as QSettings looks it up: without empty parts ("a//b/" is "a/b"). A key read from the file
// that is not so ("song0/" in [list1]) reads as the key it looks like.
QString LookedUp(const QString& key) {
    return key.split(u'/', Qt::SkipEmptyParts).join(u'/');
}

// Every key as QSettings looks it up and its value as QSettings reads the bytes. Each read is of a
// file of its own name: QSettings keeps what it read of a file and may not see it rewritten at the
// same size and time.
QMap<QString, QVariant> ReadThroughQSettings(const QByteArray& bytes) {
    static std::uint64_t reads = 0;
    const QString path = Folder().filePath(QStringLiteral("read%1.ini").arg(++reads));
    if (!kelvane::files::WriteAtomically(path, bytes))
        std::abort();
    QMap<QString, QVariant> keys;
    {
        QSettings ini(path, QSettings::IniFormat);
        for (const QString& key : ini.allKeys()) {
            const QString lookedUp = LookedUp(key);
            if (!lookedUp.isEmpty()) // otherwise no lookup reaches it
                keys.insert(lookedUp, ini.value(lookedUp));
        }
    }
    QFile::remove(path);
    return keys;
}

// The same keys with the same values: compared as QDataStream writes them, since a value QSettings
// reads may be of a type QVariant cannot compare (or a NaN).
bool Same(const QMap<QString, QVariant>& a, const QMap<QString, QVariant>& b) {
    const auto bytes = [](const QVariant& value) {
        QByteArray out;
        QDataStream stream(&out, QIODevice::WriteOnly);
        stream << value;
        return out;
    };
    if (a.keys() != b.keys())
        return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
        if (bytes(i.value()) != bytes(j.value()))
            return false;
    }
    return true;
}

// The store's file after writing the values into a file that held before.
QByteArray Written(const QString& folder, const QByteArray& before,
                   const QList<QPair<QString, QString>>& values) {
    const SettingsStore store(folder);
    const QString file = store.fileName(QStringLiteral("Kelvane"));
    QByteArray written;
    if (!QDir(folder).mkpath(QStringLiteral("Kelvane")) || !kelvane::files::WriteAtomically(file, before) ||
        !store.SaveSettings(QStringLiteral("Kelvane"), QStringLiteral("list1"), values) ||
        !kelvane::files::ReadRegularFile(file, &written, qint64(1) << 30, nullptr))
        std::abort();
    return written;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    NeedApplication();
    const QByteArrayView input(reinterpret_cast<const char*>(data), qsizetype(size));
    if (input.size() < 2)
        return 0;
    const qsizetype length = std::min(input.size() - 2, qsizetype(data[0] | (data[1] << 8)));
    const QByteArray before = input.sliced(2, length).toByteArray();
    QList<QPair<QString, QString>> values;
    for (QByteArrayView rest = input.sliced(2 + length); !rest.isEmpty() && values.size() < kMaxValues;) {
        const qsizetype nul = rest.indexOf('\0');
        const QByteArrayView path = nul < 0 ? rest : rest.first(nul);
        values.append({QStringLiteral("song%1").arg(values.size()), kelvane::files::PathFromNative(path)});
        rest = nul < 0 ? QByteArrayView() : rest.sliced(nul + 1);
    }

    const QMap<QString, QVariant> meant =
        ReadThroughQSettings(Written(Folder().filePath("clean"), {}, values));
    QMap<QString, QVariant> expected = ReadThroughQSettings(before);
    for (const auto& [key, value] : values) {
        const QString full = QStringLiteral("list1/") + key;
        const QVariant read = meant.value(full);
        if (kelvane::files::NativePath(value).isValidUtf8() &&
            (read.userType() != QMetaType::QString || read.toString() != value))
            std::abort(); // text that QSettings can hold reads back exactly
        expected.insert(full, read);
    }
    if (!Same(ReadThroughQSettings(Written(Folder().filePath("awkward"), before, values)), expected))
        std::abort();
    return 0;
}
