// The outside-program launchers: the first program of each list that the path holds is started,
// with its own arguments; none found, or one that will not start, is said in a box; and the real
// launcher hands its arguments to the program untouched, with no shell between.
#include "mainwindow/launchers.h"
#include "mainwindow/services.h"
#include "platform/files/native_path.h"
#include "platform/forms/message_boxes.h"
#include "support/fake_launcher.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace kelvane::mainwindow {
namespace {

using kelvane::testing::FakeLauncher;

// The expected starts fix the order in which each list is tried: with k3b, brasero and xfburn all
// on the path xfburn starts, and with only k3b and brasero brasero does, so xfburn comes before
// brasero and brasero before k3b; among mixers, pavucontrol and gnome-control-center each win over
// kmix.
TEST(Launchers, TheFirstProgramFoundIsStartedAndTheUserIsToldOtherwise) {
    // The lists live in locals because each case binds `programs` by reference, so they must
    // outlive the table.
    const QList<OutsideProgram> burners = CdBurners(), mixers = VolumeMixers();
    const struct {
        const char* what;
        const QList<OutsideProgram>& programs;
        const char* notFound;
        QStringList onPath;
        bool starts;
        QString program; // "" when nothing may start
        QStringList arguments;
        QString box; // "" when no box
    } cases[] = {
        {"all three burners",
         burners,
         kNoCdBurner,
         {"k3b", "brasero", "xfburn"},
         true,
         "/usr/bin/xfburn",
         {},
         ""},
        {"brasero before k3b", burners, kNoCdBurner, {"k3b", "brasero"}, true, "/usr/bin/brasero", {}, ""},
        {"k3b alone", burners, kNoCdBurner, {"k3b", "pavucontrol"}, true, "/usr/bin/k3b", {}, ""},
        {"no burner", burners, kNoCdBurner, {"pavucontrol"}, true, "", {}, kNoCdBurner},
        {"a burner that will not start",
         burners,
         kNoCdBurner,
         {"xfburn", "k3b"},
         false,
         "/usr/bin/xfburn",
         {},
         "xfburn could not be started."},
        {"pavucontrol first",
         mixers,
         kNoVolumeMixer,
         {"kmix", "pavucontrol"},
         true,
         "/usr/bin/pavucontrol",
         {},
         ""},
        {"GNOME's sound page",
         mixers,
         kNoVolumeMixer,
         {"gnome-control-center", "kmix"},
         true,
         "/usr/bin/gnome-control-center",
         {"sound"},
         ""},
        {"no mixer", mixers, kNoVolumeMixer, {"xfburn"}, true, "", {}, kNoVolumeMixer},
        {"a mixer that will not start",
         mixers,
         kNoVolumeMixer,
         {"pavucontrol"},
         false,
         "/usr/bin/pavucontrol",
         {},
         "pavucontrol could not be started."},
    };
    // Each case gets a fresh FakeLauncher and TestMessageBoxes, so start attempts and box texts
    // never carry over from one case to the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeLauncher launcher;
        launcher.onPath = c.onPath;
        launcher.starts = c.starts;
        forms::TestMessageBoxes boxes;
        const bool started = StartFirstFound(launcher, &boxes, c.programs, QLatin1String(c.notFound));
        // Success needs both a match and a start: "no burner" has starts true but an empty
        // program, so false is expected; "a burner that will not start" records one attempt yet
        // also expects false.
        EXPECT_EQ(started, c.starts && !c.program.isEmpty());
        // One attempt at most, at the found program's own path: never a shell with a command line.
        if (c.program.isEmpty()) {
            EXPECT_TRUE(launcher.started.isEmpty());
        } else {
            // ASSERT ends the case before `started[0]` is read when no attempt was recorded.
            ASSERT_EQ(launcher.started.size(), 1);
            EXPECT_EQ(launcher.started[0].first, c.program);
            EXPECT_EQ(launcher.started[0].second, c.arguments);
        }
        // At most one box: the not-found text itself, or "<name> could not be started." naming the
        // program that failed.
        EXPECT_EQ(boxes.shownTexts(), c.box.isEmpty() ? QStringList() : QStringList{c.box});
    }
}

// The script on a temporary PATH entry lets findExecutable be checked for a full path, and its
// output shows exactly which arguments reached the program.
TEST(Launchers, TheRealLauncherPassesArgumentsWithoutAShell) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A program on the path that writes its arguments, one a line, and then says it is done.
    const QString out = dir.path() + "/arguments.txt";
    const QString program = dir.path() + "/kelvane-test-echo";
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(
        QString("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1.part' && mv '%1.part' '%1'\n").arg(out).toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray oldPath = qgetenv("PATH");
    // The directory is put ahead of the old PATH so this script is the one found.
    qputenv("PATH", files::NativePath(dir.path()) + ":" + oldPath);

    QtProcessLauncher launcher;
    const QString found = launcher.findExecutable("kelvane-test-echo");
    // PATH is restored straight after the lookup, before the ASSERT on start, so a failing check
    // cannot leave the process's PATH changed.
    qputenv("PATH", oldPath);
    EXPECT_EQ(found, program);
    EXPECT_TRUE(launcher.findExecutable("kelvane-no-such-program").isEmpty());

    // Each entry would run touch, split or expand if a shell parsed it: "two words" would become
    // two lines and "*" a file listing.
    const QStringList arguments = {"; touch " + dir.path() + "/semicolon",
                                   "$(touch " + dir.path() + "/dollar)",
                                   "`touch " + dir.path() + "/backtick`", "two words", "*"};
    ASSERT_TRUE(launcher.start(found, arguments));
    // The start does not wait for the program, so the file is polled every 5 ms for up to 20 s.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!QFile::exists(out) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    QFile written(out);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(written.readAll()), arguments.join('\n') + '\n');
    // No marker file means no touch ran.
    for (const char* name : {"semicolon", "dollar", "backtick"})
        EXPECT_FALSE(QFile::exists(dir.path() + "/" + name)) << name;
}

} // namespace
} // namespace kelvane::mainwindow
