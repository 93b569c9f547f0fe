// The outside programs' lists and the one routine that starts the first found.
#include "mainwindow/launchers.h"

#include "mainwindow/services.h"
#include "platform/forms/message_boxes.h"

namespace kelvane::mainwindow {

QList<OutsideProgram> CdBurners() {
    return {{QStringLiteral("xfburn"), {}}, {QStringLiteral("brasero"), {}}, {QStringLiteral("k3b"), {}}};
}

QList<OutsideProgram> VolumeMixers() {
    return {{QStringLiteral("pavucontrol"), {}},
            {QStringLiteral("pavucontrol-qt"), {}},
            {QStringLiteral("mate-volume-control"), {}},
            {QStringLiteral("gnome-control-center"), {QStringLiteral("sound")}},
            {QStringLiteral("kmix"), {}}};
}

// Acts on the first program, in list order, that the launcher finds on the path. With boxes null,
// the result is the same but nothing is shown. An empty list goes straight to the notFound
// message.
bool StartFirstFound(ProcessLauncher& launcher, forms::MessageBoxes* boxes,
                     const QList<OutsideProgram>& programs, const QString& notFound) {
    for (const OutsideProgram& program : programs) {
        const QString path = launcher.findExecutable(program.name);
        if (path.isEmpty())
            continue;
        if (launcher.start(path, program.arguments))
            return true;
        // A found program that will not start ends the search. Later entries are not tried: a
        // failed xfburn never falls back to brasero, and the box names xfburn.
        if (boxes)
            boxes->show(program.name + QStringLiteral(" could not be started."));
        return false;
    }
    if (boxes)
        boxes->show(notFound);
    return false;
}

} // namespace kelvane::mainwindow
