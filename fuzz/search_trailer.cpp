// Fuzz target: what the music search reads from outside, a file's last bytes and its name. The
// input's first byte is the file's length L, the next L bytes its contents (a trailer when 128 or
// more) and the rest its name's bytes ("/" and NUL, which no name holds, become other bytes; "mp3"
// is added to a name that does not end so). The file is made alone in a folder and searched for as
// the panel searches, its trailer read through io_uring and again with plain calls. Whatever the
// bytes, both find the file once, under its own name's bytes, with its size and the title and
// artist the trailer rules give, and its path is the record's one line unless it breaks a line.
#include "platform/files/native_path.h"
#include "platform/files/windows1252.h"
#include "search/core/music_search.h"
#include "support/folder_tree.h"

#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

using kelvane::search::SearchOutcome;

// The text the result list shows for a title or artist field of a trailer.
QString Shown(QByteArrayView field) {
    if (std::all_of(field.begin(), field.end(), [](char c) { return c == ' '; }))
        return QStringLiteral("Unknown");
    const qsizetype end = field.indexOf('\0');
    const QByteArrayView text = end < 0 ? field : field.first(end);
    return kelvane::files::DecodeWindows1252(text.data(), int(text.size()));
}

void Check(bool holds) {
    if (!holds)
        std::abort();
}

SearchOutcome Search(const QString& folder, bool plainReads) {
    if (plainReads)
        ::setenv("KELVANE_NO_IO_URING", "1", 1);
    SearchOutcome found = kelvane::search::RunSearch(folder, QStringLiteral("mp3"), nullptr, 1);
    ::unsetenv("KELVANE_NO_IO_URING");
    return found;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir folder(kelvane::testing::InMemoryTemplate(QStringLiteral("kelvane-search")));
    if (!folder.isValid())
        return 0;
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype length = input.isEmpty() ? 0 : std::min<qsizetype>(quint8(input[0]), input.size() - 1);
    const QByteArray contents = input.mid(1, length);
    QByteArray name = input.mid(1 + length).left(252);
    for (char& c : name)
        if (c == '/' || c == '\0')
            c = char(c ^ 0x80);
    if (!name.endsWith("mp3"))
        name += "mp3";

    const QByteArray native = kelvane::files::NativePath(folder.path()) + '/';
    const int dirfd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    Check(dirfd >= 0);
    const int fd = ::openat(dirfd, name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    Check(fd >= 0 && ::write(fd, contents.constData(), std::size_t(contents.size())) == contents.size());
    ::close(fd);

    QString title = QStringLiteral("Unknown"), artist = title;
    if (contents.size() >= 128) {
        const QByteArray trailer = contents.right(128);
        if (trailer.startsWith("TAG")) {
            title = Shown(QByteArrayView(trailer).sliced(3, 30));
            artist = Shown(QByteArrayView(trailer).sliced(33, 30));
        }
    }
    const QByteArray line = native + name + "\r\n";
    const bool breaks = name.contains('\n') || name.contains('\r');
    for (const bool plain : {false, true}) {
        const SearchOutcome found = Search(folder.path(), plain);
        Check(found.end == kelvane::search::WalkEnd::Done);
        Check(found.FoundNames.size() == 1 && found.SearchResults.size() == 1);
        Check(kelvane::files::NativePath(found.FoundNames[0]) == name);
        const kelvane::search::SearchResult& result = found.SearchResults[0];
        Check(kelvane::files::NativePath(result.FolderPath) == native);
        Check(result.Size == contents.size());
        Check(result.Title == title && result.Artist == artist);
        Check(kelvane::search::SearchRecordBytes(found) == (breaks ? QByteArray() : line));
    }
    ::unlinkat(dirfd, name.constData(), 0);
    ::close(dirfd);
    return 0;
}
