// Opening a CD source through libcdio (a drive's device node, or a .cue/.bin/.toc/.nrg image), for
// this folder's own use. libcdio opens an image's files with blocking calls, so a sheet beside a
// named pipe, or naming one (or a terminal), would hang whatever thread opened it: such a source
// is refused before libcdio sees it.
//
// libcdio's log ends the program on a message it calls an assertion (a sheet it cannot make sense
// of gives one), and on any message that comes while another thread's is being written (its guard
// against recursion is one flag for the process): with reader threads beside the UI thread, it is
// kept silent.
#pragma once

#include <QByteArray>

#include <cdio/cdio.h>

namespace kelvane::cdaudio {

// Silences libcdio's log; every entry into libcdio here calls it first.
void SilenceCdioLog();

// The open source, or nullptr when it does not open or is refused; cdio_destroy() ends it.
CdIo_t* OpenCdSource(const QByteArray& source);

// Whether the open source is a file standing in for a disc rather than a drive.
bool IsImageFile(CdIo_t* cdio);

} // namespace kelvane::cdaudio
