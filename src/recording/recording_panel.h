// The console's recording buttons and clock, in the recording column of the DJ console beside the
// needle meter: "Record " (Command47), "Stop " (Command48), "Recording Properties" (Command51),
// the "RECORDING " lamp and a clock of hours, minutes and seconds. The panel loads the recording
// window Form100 (hidden, on the first tick of its poll Timer25, again after the window was
// closed), presses that window's hidden "Start Recording" and "Stop", and runs the clock Timer24
// while the window's capture control really records; a paused recording holds the clock. It also
// holds the main window's own capture control AudioCapture1, which never records and is only told
// to stop. A start that the window cancels, refuses or cannot make, a recording that ends by
// itself and a window closed mid-recording all bring the console back to idle. Between the things
// that can change what it finds (a recording started from the console, the window's file name, the
// window closed) the poll rests.
#pragma once

#include "platform/forms/timer.h"
#include "recording/form100.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRect>
#include <QWidget>

#include <cstdint>
#include <memory>

namespace kelvane::forms {
class LayoutScaler;
}

namespace kelvane::recording {

class RecordingPanel : public QWidget {
    Q_OBJECT
public:
    // Made inside frame9 at strip (design pixels of frame9), placed through scaler. The recording
    // window is a window of frame9's window; services make it (and AudioCapture1).
    RecordingPanel(QWidget* frame9, forms::LayoutScaler& scaler, const QRect& strip,
                   Form100Services services);
    ~RecordingPanel() override;

    // The recording window, loaded (hidden) first when it is not.
    Form100& form100();
    Form100* loadedForm100() const { return form100_.data(); }
    // Unloads the recording window (a recording's file is completed).
    void UnloadForm100();
    // The main window's shut-down: the poll and the clock stop, and the recording window unloads.
    void Unload();

    audiocapture::AudioCaptureControl& AudioCapture1() { return *audioCapture1_; }

    void Command47_Click(); // "Record "
    void Command48_Click(); // "Stop "
    void Command51_Click(); // "Recording Properties"

    QPushButton* Command47;
    QPushButton* Command48;
    QPushButton* Command51;
    QLabel* Label43;      // "RECORDING "
    QLabel* Label41;      // hours
    QLabel* Label42;      // "Hours"
    QLabel* Label38;      // minutes
    QLabel* Label40;      // "Mins"
    QLabel* Label39;      // seconds
    QLabel* Label37;      // "Secs"
    forms::Timer Timer24; // the clock, every second
    forms::Timer Timer25; // the poll, every 500 ms from start-up
    std::int16_t RecSeconds = 0;
    std::int16_t RecMinutes = 0;
    std::int16_t RecHours = 0;

private:
    void Timer24_Timer();
    void Timer25_Timer();
    // The console as "Stop " leaves it, without pressing the window's "Stop".
    void returnToIdle();
    void hideClock();

    QWidget* windowParent_;
    Form100Services services_;
    std::unique_ptr<audiocapture::AudioCaptureControl> audioCapture1_;
    QPointer<Form100> form100_;
};

} // namespace kelvane::recording
