// The CD drives of this computer and what they hold. A "drive" is any source libcdio opens: a
// device node such as /dev/sr0, or a .cue/.bin image that stands in for a disc.
#pragma once

#include <QString>
#include <QStringList>

namespace kelvane::cdaudio {

// The CD drives libcdio finds, in its order (the first is the default drive).
QStringList ListCdDrives();

// Whether the source holds a disc whose first track is audio, so that it lists as "Track01.cda".
bool HoldsAudioDisc(const QString& source);

// The track file names the disc in the source lists ("Track01.cda", "Track02.cda", ...), one per
// audio track; empty when the source holds no readable disc.
QStringList TrackFileNames(const QString& source);

} // namespace kelvane::cdaudio
