// Drive listing and the audio-disc test over libcdio.
#include "platform/cdaudio/cd_drives.h"

#include "platform/cdaudio/cd_source.h"
#include "platform/files/native_path.h"

#include <cdio/cdio.h>

#include <memory>

namespace kelvane::cdaudio {

namespace {

// Deleter for the owning pointer below, so each handle opened in this file is destroyed on every
// return path, including the early ones.
struct CdioCloser {
    void operator()(CdIo_t* p) const { cdio_destroy(p); }
};
using CdioPtr = std::unique_ptr<CdIo_t, CdioCloser>;

// Goes through OpenCdSource, so a refused or unopenable source gives a null pointer rather than an
// open handle.
CdioPtr OpenSource(const QString& source) {
    return CdioPtr(OpenCdSource(files::NativePath(source)));
}

} // namespace

QStringList ListCdDrives() {
    // Listing devices enters libcdio without passing through OpenCdSource, so the log is silenced
    // here first.
    SilenceCdioLog();
    QStringList drives;
    char** list = cdio_get_devices(DRIVER_DEVICE);
    if (!list)
        return drives;
    for (char** it = list; *it; ++it)
        drives << files::PathFromNative(*it);
    cdio_free_device_list(list);
    return drives;
}

bool HoldsAudioDisc(const QString& source) {
    const CdioPtr cdio = OpenSource(source);
    if (!cdio)
        return false;
    const discmode_t mode = cdio_get_discmode(cdio.get());
    // A mixed disc passes this test only when its first track is audio; a mixed disc that starts
    // with a data track gives false.
    if (mode != CDIO_DISC_MODE_CD_DA && mode != CDIO_DISC_MODE_CD_MIXED)
        return false;
    const track_t first = cdio_get_first_track_num(cdio.get());
    return first != CDIO_INVALID_TRACK && cdio_get_track_format(cdio.get(), first) == TRACK_FORMAT_AUDIO;
}

QStringList TrackFileNames(const QString& source) {
    QStringList names;
    const CdioPtr cdio = OpenSource(source);
    if (!cdio)
        return names;
    const track_t first = cdio_get_first_track_num(cdio.get());
    const track_t count = cdio_get_num_tracks(cdio.get());
    if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK)
        return names;
    // Data tracks are skipped but keep their numbers: a disc with data track 1 and audio tracks 2
    // and 3 lists Track02.cda and Track03.cda.
    for (int t = first; t < first + count; ++t) {
        if (cdio_get_track_format(cdio.get(), static_cast<track_t>(t)) == TRACK_FORMAT_AUDIO)
            names << QStringLiteral("Track%1.cda").arg(t, 2, 10, QLatin1Char('0'));
    }
    return names;
}

} // namespace kelvane::cdaudio
