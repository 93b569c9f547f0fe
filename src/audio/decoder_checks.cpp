#include "audio/decoder_checks.h"

#include "platform/files/native_path.h"

#include <QByteArray>

#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvane::audio {

void setError(QString* error, const QString& text) {
    if (error) {
        *error = text;
    }
}

bool checkFile(const QString& path, QString* error) {
    // By the name's own bytes: a name that is not UTF-8 is found too.
    const QByteArray name = files::NativePath(path);
    struct stat info {};
    if (::stat(name.constData(), &info) != 0) {
        // A music search finds files however deep their folders lie; no single call opens a path
        // past PATH_MAX.
        if (errno == ENAMETOOLONG && name.size() >= PATH_MAX) {
            setError(error,
                     QStringLiteral("its path is longer than the system can open (%1 bytes, at most %2)")
                         .arg(name.size())
                         .arg(PATH_MAX - 1));
        } else {
            setError(error, QStringLiteral("file not found"));
        }
        return false;
    }
    if (!S_ISREG(info.st_mode) || ::access(name.constData(), R_OK) != 0) {
        setError(error, QStringLiteral("not a readable file"));
        return false;
    }
    if (info.st_size == 0) {
        setError(error, QStringLiteral("the file is empty"));
        return false;
    }
    return true;
}

} // namespace kelvane::audio
