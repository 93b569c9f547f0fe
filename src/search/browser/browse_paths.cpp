/*
 * Implements the browser's path helpers: a case-folding wildcard match over raw name bytes, a
 * relative folder made absolute against the working folder, the joining of a folder and a name,
 * and a stat-based folder test.
 */
#include "search/browser/browse_paths.h"

#include "platform/files/native_path.h"

#include <QDir>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>

namespace kelvane::search {

namespace {

// Only ASCII A to Z fold; every other byte, multibyte UTF-8 included, must match exactly.
char Folded(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

} // namespace

// "Song.MP3" against "*.mp3": the star keeps resume 0, each failure restarts one byte later, and
// from n 4 ".MP3" matches, ending with p 5.
bool MatchesFilePattern(QByteArrayView name, QByteArrayView pattern) {
    // One pass with a return point after the last "*": each later "*" only moves it forward, so no
    // name costs more than its length times the pattern's.
    qsizetype n = 0, p = 0, star = -1, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || Folded(pattern[p]) == Folded(name[n]))) {
            ++p;
            ++n;
        } else if (star >= 0) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    // Trailing stars match an empty tail, so "abc" fits "abc*".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

QString FolderPathForm(const QString& folder) {
    QString path = folder;
    if (!path.startsWith(QLatin1Char('/')))
        path = WorkingFolder() + QLatin1Char('/') + path;
    // cleanPath removes "." and "..", doubled slashes and a final "/".
    return QDir::cleanPath(path);
}

QString EntryPath(const QString& folder, const QString& name) {
    // Only the root ends with "/", so it gets no second one.
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

bool IsFolder(const QString& path, int* error) {
    struct stat info {};
    // stat follows links.
    const bool looked = ::stat(files::NativePath(path).constData(), &info) == 0;
    if (error)
        *error = looked ? 0 : errno;
    return looked && S_ISDIR(info.st_mode);
}

QString WorkingFolder() {
    std::error_code error;
    const std::filesystem::path cwd = std::filesystem::current_path(error);
    return error || cwd.empty() ? QStringLiteral("/") : files::PathFromFs(cwd);
}

} // namespace kelvane::search
