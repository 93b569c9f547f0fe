// The jukebox built inside stand-in containers of the main window, playing through the program's
// media player on an audio engine that renders offline when the test says, with message boxes and
// file dialogs the test answers, and counters for the calls into the rest of the window.
#pragma once

#include "audio/engine.h"
#include "mainwindow/jukebox/jukebox_panel.h"
#include "platform/forms/message_boxes.h"
#include "platform/mediaplayer/media_player.h"
#include "support/audio_fixtures.h"

#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace kelvane::testing {

class JukeboxTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Run again by table tests for a fresh jukebox: everything starts over.
        panel.reset();
        media.setURL(QString());
        media.settings.setVolume(50);
        media.settings.setBalance(0);
        media.setEnabled(true);
        boxes.clearShown();
        requests.clear();
        cdOpened = cdClosed = previewStopped = browserShown = keypadShown = mainHidden = mainMaximised = 0;
        form.resize(1022, 770);
        auto make = [this](const char* name, QRect rect) {
            auto* w = new QWidget(&form);
            w->setObjectName(QLatin1String(name));
            w->setGeometry(rect);
            return w;
        };
        c.mainWindow = &form;
        c.Frame2 = make("Frame2", {672, 52, 334, 250});
        c.Frame3 = make("Frame3", {672, 310, 334, 52});
        c.Picture10 = make("Picture10", {672, 370, 334, 74});
        c.Picture14 = make("Picture14", {672, 452, 334, 150});
        c.Frame8 = make("Frame8", {672, 610, 334, 100});
        c.Picture8 = make("Picture8", {0, 718, 1022, 52});
        c.Frame9 = make("Frame9", {16, 314, 640, 396});
        c.MorphDisplay10 = make("MorphDisplay10", {556, 110, 72, 44});

        mainwindow::JukeboxServices s;
        s.media = &media;
        s.messageBoxes = &boxes;
        s.programFolder = dir.filePath(QStringLiteral("program"));
        s.fileDialogs.open = [this](const mainwindow::FileDialogRequest& r) {
            requests.push_back(r);
            return openAnswer;
        };
        s.fileDialogs.save = [this](const mainwindow::FileDialogRequest& r) {
            requests.push_back(r);
            return saveAnswer;
        };
        s.hooks.openCdAudio = [this] {
            ++cdOpened;
        };
        s.hooks.closeCdControl = [this] {
            ++cdClosed;
        };
        s.hooks.stopSearchPreview = [this] {
            ++previewStopped;
        };
        s.hooks.showFileBrowser = [this] {
            ++browserShown;
        };
        s.hooks.refreshKeypad = [this] {
            ++keypadShown;
        };
        s.hooks.hideMainWindow = [this] {
            ++mainHidden;
        };
        s.hooks.showMainWindowMaximized = [this] {
            ++mainMaximised;
        };
        panel = std::make_unique<mainwindow::JukeboxPanel>(std::move(s), c);
    }

    // A song of the given length in the test's folder (or a sub-folder of it): a quiet mono tone.
    QString song(const QString& name, double seconds = 5) {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(writeSineWav(path, {.seconds = seconds, .sampleRate = 8000, .channels = 1}))
            << path.toStdString();
        return path;
    }
    // Lets the engine play the given seconds; returns the level of what it played.
    double render(double seconds) {
        std::vector<float> out(2 * static_cast<std::size_t>(std::llround(seconds * audio::kSampleRate)));
        engine.render(out);
        double sum = 0;
        for (float v : out)
            sum += double(v) * v;
        return out.empty() ? 0 : std::sqrt(sum / double(out.size()));
    }
    // Switches on one mode alone (both are on from start-up, and the first press turns both off).
    static void onlyMode(QPushButton* button) {
        button->click();
        button->click();
    }
    void addSongs(const QStringList& paths) {
        for (const QString& p : paths)
            panel->Playlist->AddItem(p);
    }
    // Selects an entry and double-clicks it, as the user does.
    void doubleClick(int index) {
        panel->Playlist->setListIndex(index);
        panel->Playlist_DblClick();
    }

    QTemporaryDir dir;
    QWidget form;
    mainwindow::JukeboxContainers c;
    audio::Engine engine{audio::Engine::Options{.openDevice = false}};
    mediaplayer::MediaPlayer media{engine, QStringLiteral("Media")};
    forms::TestMessageBoxes boxes;
    std::vector<mainwindow::FileDialogRequest> requests;
    QString openAnswer, saveAnswer;
    int cdOpened = 0, cdClosed = 0, previewStopped = 0, browserShown = 0, keypadShown = 0, mainHidden = 0,
        mainMaximised = 0;
    std::unique_ptr<mainwindow::JukeboxPanel> panel;
};

} // namespace kelvane::testing
