// The services the main window is given rather than reaching for: the program's folder, the
// clock, message boxes, the audio engine, the CD device and its drives, outside programs, the
// per-user settings store and the way the program ends. The program's entry builds the real ones;
// a test builds the whole window on the offscreen platform with its own.
#pragma once

#include "capture/wavein_recorder.h"
#include "mainwindow/jukebox/jukebox_services.h"
#include "recording/form100.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

namespace kelvane::audio {
class Engine;
}
namespace kelvane::bass {
class EngineLink;
}
namespace kelvane::cdaudio {
class CdDevice;
}
namespace kelvane::decks {
class DeckEngine;
}
namespace kelvane::forms {
class MessageBoxes;
class SettingsStore;
} // namespace kelvane::forms

namespace kelvane::mainwindow {

class Skin;

// Finds outside programs on the path and starts them detached with an argument list, never
// through a shell.
class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    // The program's full path when the path holds it, else "".
    virtual QString findExecutable(const QString& name) const = 0;
    // Starts the program on its own; false when it could not be started.
    virtual bool start(const QString& program, const QStringList& arguments) = 0;
};

class QtProcessLauncher final : public ProcessLauncher {
public:
    QString findExecutable(const QString& name) const override;
    bool start(const QString& program, const QStringList& arguments) override;
};

struct Form1Services {
    QString programFolder;            // the executable's folder: sounds, pictures, "Registry.dat"
    QString dataFolder;               // the per-user data folder, where the program's folder is read-only
    std::function<QDateTime()> clock; // the present time
    forms::MessageBoxes* messageBoxes = nullptr;
    audio::Engine* engine = nullptr;        // every player's voices
    decks::DeckEngine* decks = nullptr;     // the DJ decks' library, started at start-up
    bass::EngineLink* engineLink = nullptr; // the engine as the decks' library reaches it
    cdaudio::CdDevice* cd = nullptr;
    std::function<QStringList()> cdDrives;   // the CD drives, in order
    std::function<bool()> outputDeviceProbe; // whether the audio system can open an output device
    ProcessLauncher* launcher = nullptr;
    forms::SettingsStore* settings = nullptr;
    wavein::WaveInDriver* waveIn = nullptr;         // the capture devices the VU meter records from
    capture::WaveInRecorder::Services meterCapture; // the VU meter recorder's mixers and reports
    std::function<void()> endProgram;               // leaves the event loop; the process then ends
    FileDialogs fileDialogs; // the song-list dialogs; empty: Qt's own, on the main window
    Skin* skin = nullptr;    // the dashboard, already drawing for the screen; null: the window's own
    // The recording window's services; empty members: the window's message boxes, the engine's
    // capture control, Qt's folder and colour dialogs, the real folder check.
    recording::Form100Services recording;
};

} // namespace kelvane::mainwindow
