// The program as the entry builds it: the one audio engine, the decks' library link, the real
// services (message boxes, settings store, CD device and drives, output-device probe, process
// launcher, the VU meter's input) and the main window given them.
#pragma once

#include "audio/engine.h"
#include "capture/warning_box.h"
#include "decks/deck_engine.h"
#include "mainwindow/form1.h"
#include "mainwindow/services.h"
#include "mainwindow/skin.h"
#include "platform/bass/audio_engine_link.h"
#include "platform/cdaudio/cd_device.h"
#include "platform/cdaudio/engine_sink.h"
#include "platform/forms/message_boxes.h"
#include "platform/forms/settings.h"
#include "platform/wavein/engine_wavein.h"

#include <future>
#include <memory>
#include <thread>

namespace kelvane::app {

class Program {
public:
    // What the entry sets on the application before it builds the program: the name, and no
    // quitting when Qt counts no windows left (the window has no taskbar button, a tool window, so
    // the program ends by its own exit paths).
    static void SetUpApplication();

    Program();
    ~Program();
    // Once the output device is open (or could not be), the main window's start-up, then the
    // window shown maximised.
    void start();
    mainwindow::Form1& form() { return *form_; }

private:
    // Declared in the order they are needed; they end in the reverse order, the window first.
    audio::Engine engine_;
    bass::AudioEngineLink engineLink_{engine_};
    wavein::EngineWaveInDriver waveIn_{engine_};
    decks::DeckEngine decks_;
    cdaudio::EngineSink cdSink_{engine_}; // the CD sounds through a stream voice of the engine
    cdaudio::CdDevice cd_{&cdSink_};
    forms::QtMessageBoxes messageBoxes_;
    capture::SyslogAndBoxes meterReports_{messageBoxes_}; // the meter recorder's routing errors
    mainwindow::QtProcessLauncher launcher_;
    forms::SettingsStore settings_;
    mainwindow::Skin skin_;              // drawn for the screen while the window is built
    std::future<QString> engineStarted_; // the output device opened while the window is built: why not
    std::future<void> startUpHelper_;    // the session bus connected, the start-up's heap mapped
    std::unique_ptr<mainwindow::Form1> form_;
    std::thread afterStartUp_; // beside the shown window: FFmpeg loaded, start-up's freed memory returned
    bool starting_ = false;    // inside the main window's start-up, before the event loop runs
};

} // namespace kelvane::app
