// The two outside programs the DJ panel starts: a CD burner and the volume mixer. Each is the
// first of a short list of programs found on the path, started detached from its argument list,
// never through a shell; when none is there, or the one found will not start, the user is told.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kelvane::forms {
class MessageBoxes;
}

namespace kelvane::mainwindow {

class ProcessLauncher;

struct OutsideProgram {
    QString name; // looked up on the path
    QStringList arguments;
};

// In the order they are tried: xfburn, brasero, k3b.
QList<OutsideProgram> CdBurners();
// pavucontrol, then the mixers the desktops bring: pavucontrol-qt (LXQt), mate-volume-control
// (MATE), the sound page of gnome-control-center (GNOME), kmix (KDE).
QList<OutsideProgram> VolumeMixers();

inline constexpr const char* kNoCdBurner = "No CD burner found. Please install xfburn, brasero or k3b";
inline constexpr const char* kNoVolumeMixer = "No volume mixer found. Please install pavucontrol";

// Starts the first of the programs that the launcher finds on the path. When none is found the box
// says notFound; when the one found does not start, it says so by name. True when one started.
bool StartFirstFound(ProcessLauncher& launcher, forms::MessageBoxes* boxes,
                     const QList<OutsideProgram>& programs, const QString& notFound);

} // namespace kelvane::mainwindow
