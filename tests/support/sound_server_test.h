// The fixture of the tests that run on a PulseAudio server of their own: the server started over a
// temporary folder (the test is skipped where pulseaudio is not installed), this process's audio
// (SDL's pulseaudio driver) pointed at it, and a wait that keeps the test's event loop running, as
// the program's UI thread would while the server does its part.
#pragma once

#include "support/pulse_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>

namespace kelvane::testing {

class SoundServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!PulseServer::installed()) {
            GTEST_SKIP() << "pulseaudio, pactl and parec are not installed (scripts/setup.sh installs them)";
        }
        ASSERT_TRUE(dir.isValid());
        server = std::make_unique<PulseServer>(dir.path());
        QString error;
        ASSERT_TRUE(server->start(&error)) << error.toStdString();
        server->useInThisProcess();
    }

    // How long a test waits for what the server and the device layer must do at their own pace (notice
    // a lost device, open it again, deliver the first buffers): far beyond what it takes on a quiet
    // machine (the tests print those times), so that a loaded one cannot fail them.
    static constexpr int kServerWaitMs = 20000;

    // Runs this thread's events until done() holds or timeoutMs have passed; whether it held.
    template <typename Done> static bool runEventsUntil(Done done, int timeoutMs) {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (clock.elapsed() > timeoutMs) {
                return false;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(2);
        }
        return true;
    }

    QTemporaryDir dir;
    std::unique_ptr<PulseServer> server;
};

} // namespace kelvane::testing
