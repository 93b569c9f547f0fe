// The guard before libcdio opens a source; see cd_source.h.
#include "platform/cdaudio/cd_source.h"

#include <cdio/logging.h>

#include <QByteArrayList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvane::cdaudio {

namespace {

// A name libcdio may open and read without blocking: absent (the open then fails at once), a
// regular file or a folder. A pipe, a socket or a device node could block the reading thread.
bool HarmlessName(const QByteArray& name) {
    struct stat st {};
    if (name.isEmpty() || ::stat(name.constData(), &st) != 0)
        return true;
    return S_ISREG(st.st_mode) || S_ISDIR(st.st_mode);
}

// An image's sheet is small; one far larger is no sheet libcdio would take either.
constexpr qsizetype kLargestSheet = 1 << 20;

// Reads a regular file's start without blocking; empty when it is not one.
QByteArray ReadSheet(const QByteArray& name) {
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return {};
    QByteArray text;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        text.resize(std::min<qsizetype>(st.st_size, kLargestSheet));
        const ssize_t got = ::pread(fd, text.data(), static_cast<size_t>(text.size()), 0);
        text.resize(got > 0 ? got : 0);
    }
    ::close(fd);
    return text;
}

// libcdio's image drivers open the sheet's companion named after it (x.cue with x.bin, and the
// other way round) and, for a cdrdao .toc, every quoted file name in it, as the sheet spells it.
bool ImageOpensSafely(const QByteArray& source) {
    const QByteArray lower = source.toLower();
    if (lower.endsWith(".cue") || lower.endsWith(".bin")) {
        const QByteArray base = source.left(source.size() - 4);
        for (const char* ext : {".cue", ".bin", ".CUE", ".BIN"}) {
            if (!HarmlessName(base + ext))
                return false;
        }
    }
    if (lower.endsWith(".toc")) {
        const QByteArrayList parts = ReadSheet(source).split('"');
        for (qsizetype i = 1; i < parts.size(); i += 2) {
            if (!HarmlessName(parts[i]))
                return false;
        }
    }
    return true;
}

} // namespace

void SilenceCdioLog() {
    // Set once, before any reader thread starts; a message below this level returns before the
    // recursion flag is looked at.
    static const bool once = [] {
        cdio_loglevel_default = static_cast<cdio_log_level_t>(CDIO_LOG_ASSERT + 1);
        return true;
    }();
    (void)once;
}

CdIo_t* OpenCdSource(const QByteArray& source) {
    SilenceCdioLog();
    if (source.isEmpty() || source.contains('\0'))
        return nullptr;
    struct stat st {};
    if (::stat(source.constData(), &st) != 0)
        return nullptr;
    const bool drive = S_ISBLK(st.st_mode) || S_ISCHR(st.st_mode);
    if (!drive && !(S_ISREG(st.st_mode) && ImageOpensSafely(source)))
        return nullptr;
    return cdio_open(source.constData(), DRIVER_UNKNOWN);
}

bool IsImageFile(CdIo_t* cdio) {
    cdio_drive_read_cap_t readCaps = 0;
    cdio_drive_write_cap_t writeCaps = 0;
    cdio_drive_misc_cap_t miscCaps = 0;
    cdio_get_drive_cap(cdio, &readCaps, &writeCaps, &miscCaps);
    return (miscCaps & CDIO_DRIVE_CAP_MISC_FILE) != 0;
}

} // namespace kelvane::cdaudio
