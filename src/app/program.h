// The program as the entry builds it: the real services (message boxes, settings store, CD device
// and drives, output-device probe, process launcher) and the main window given them.
#pragma once

#include "mainwindow/form1.h"
#include "mainwindow/services.h"
#include "platform/cdaudio/cd_device.h"
#include "platform/forms/message_boxes.h"
#include "platform/forms/settings.h"

#include <memory>

namespace kelvane::app {

class Program {
public:
    Program();
    ~Program();
    // The main window's start-up, then the window shown maximised.
    void start();
    mainwindow::Form1& form() { return *form_; }

private:
    // PENDING(audio engine): the one engine every player, deck and the CD play through, and the
    // CD's voice as the CD device's sink.
    cdaudio::CdDevice cd_;
    forms::QtMessageBoxes messageBoxes_;
    mainwindow::QtProcessLauncher launcher_;
    forms::SettingsStore settings_;
    std::unique_ptr<mainwindow::Form1> form_;
};

} // namespace kelvane::app
