// The console's recording buttons and clock; see recording_panel.h.
#include "recording/recording_panel.h"

#include "decks/panel/console_look.h"
#include "platform/forms/layout_scaler.h"

#include <QScreen>

namespace kelvane::recording {

// The clock is made at 1000 ms and the poll at 500 ms. audioCapture1_ calls makeCapture on
// services_ after the move into it, which works only because services_ is declared before
// audioCapture1_ in the class; reordering those members would call it on a moved-from object.
// windowParent_ is frame9's top window, so the recording window becomes a window of the main
// window rather than a child of the strip.
RecordingPanel::RecordingPanel(QWidget* frame9, forms::LayoutScaler& scaler, const QRect& strip,
                               Form100Services services)
    : QWidget(frame9), Timer24(1000, false, this), Timer25(500, true, this), windowParent_(frame9->window()),
      services_(std::move(services)), audioCapture1_(services_.makeCapture()) {
    setObjectName(QStringLiteral("RecordingPanel"));
    scaler.add(this, strip);
    // Each widget is named and its design rectangle handed to the scaler, which places and sizes
    // it with the rest of the console.
    const auto place = [&](QWidget* w, const char* name, const QRect& design, const QFont& font) {
        w->setObjectName(QLatin1String(name));
        scaler.add(w, design, font);
    };
    const auto label = [&](const char* name, const QString& text, const QRect& design, const QFont& font,
                           const QColor& color) {
        auto* l = new QLabel(text, this);
        l->setAlignment(Qt::AlignCenter);
        QPalette palette = l->palette();
        palette.setColor(QPalette::WindowText, color);
        l->setPalette(palette);
        place(l, name, design, font);
        // The lamp and clock labels start hidden and appear only once "Record " is pressed.
        l->hide();
        return l;
    };

    const auto pictureButton = [&](const char* name, decks::look::Glyph glyph, const QString& tip,
                                   const QRect& design) {
        auto* b = new decks::look::GlyphButton(glyph, this);
        b->setToolTip(tip);
        b->setFocusPolicy(Qt::NoFocus);
        place(b, name, design, decks::look::ConsoleFont(11));
        return b;
    };
    Command47 = pictureButton("Command47", decks::look::Glyph::Record, QStringLiteral("Record "),
                              QRect(6, 6, 42, 28));
    Command48 =
        pictureButton("Command48", decks::look::Glyph::Stop, QStringLiteral("Stop "), QRect(52, 6, 42, 28));
    // "Stop " stays disabled until a recording is started.
    Command48->setEnabled(false);

    Label43 = label("Label43", QStringLiteral("RECORDING "), QRect(2, 38, 96, 14),
                    decks::look::ConsoleFont(10, true), decks::look::kRedOrange);
    const QFont digits = decks::look::ReadoutFont(14);
    const QFont caption = decks::look::ConsoleFont(9);
    Label41 = label("Label41", QStringLiteral("00"), QRect(4, 54, 28, 22), digits, decks::look::kAmber);
    Label38 = label("Label38", QStringLiteral("00"), QRect(36, 54, 28, 22), digits, decks::look::kAmber);
    Label39 = label("Label39", QStringLiteral("00"), QRect(68, 54, 28, 22), digits, decks::look::kAmber);
    Label42 =
        label("Label42", QStringLiteral("Hours"), QRect(2, 76, 32, 12), caption, decks::look::kEngraving);
    Label40 =
        label("Label40", QStringLiteral("Mins"), QRect(34, 76, 32, 12), caption, decks::look::kEngraving);
    Label37 =
        label("Label37", QStringLiteral("Secs"), QRect(66, 76, 32, 12), caption, decks::look::kEngraving);

    Command51 = new decks::look::ConsoleButton(QStringLiteral("Recording Properties"), this);
    place(Command51, "Command51", QRect(4, 94, 92, 38), decks::look::ConsoleFont(10, true));

    Timer24.setObjectName(QStringLiteral("Timer24"));
    Timer25.setObjectName(QStringLiteral("Timer25"));
    connect(Command47, &QPushButton::clicked, this, &RecordingPanel::Command47_Click);
    connect(Command48, &QPushButton::clicked, this, &RecordingPanel::Command48_Click);
    connect(Command51, &QPushButton::clicked, this, &RecordingPanel::Command51_Click);
    connect(&Timer24, &forms::Timer::Tick, this, &RecordingPanel::Timer24_Timer);
    connect(&Timer25, &forms::Timer::Tick, this, &RecordingPanel::Timer25_Timer);
}

// Unloading here ends any recording, so its file is completed before the panel goes.
RecordingPanel::~RecordingPanel() {
    UnloadForm100();
}

Form100& RecordingPanel::form100() {
    if (!form100_) {
        form100_ = new Form100(services_, windowParent_);
        Form100* window = form100_;
        connect(window, &Form100::CaptureEnded, this, &RecordingPanel::returnToIdle);
        // Closed with its close box: the next poll loads a new one.
        connect(window, &Form100::Unloaded, this, [this, window] {
            // Only clear the pointer if it still names this window; UnloadForm100 has already
            // cleared it and deletes the window itself.
            if (form100_ == window)
                form100_ = nullptr;
            // The signal comes from inside the window's own code, so it is deleted later rather
            // than mid-call.
            window->deleteLater();
            returnToIdle();
            Timer25.wake();
        });
        // The poll reads the file name, so an edit wakes it to look again.
        connect(window->txtfilename, &QLineEdit::textChanged, this, [this] { Timer25.wake(); });
        window->Load();
    }
    return *form100_;
}

void RecordingPanel::UnloadForm100() {
    if (Form100* window = form100_.data()) {
        // Cleared before Unload because Unload emits Unloaded, and the handler must find form100_
        // no longer naming this window.
        form100_ = nullptr;
        window->Unload();
        delete window;
    }
}

void RecordingPanel::Unload() {
    // The poll stops first, since each poll tick calls form100(), which would load a fresh window
    // once this one is gone.
    Timer25.setEnabled(false);
    Timer24.setEnabled(false);
    UnloadForm100();
}

void RecordingPanel::hideClock() {
    for (QLabel* l : {Label37, Label38, Label39, Label40, Label41, Label42})
        l->hide();
}

void RecordingPanel::Command47_Click() {
    for (QLabel* l : {Label43, Label37, Label38, Label39, Label40, Label41, Label42})
        l->show();
    RecSeconds = 0;
    RecMinutes = 0;
    RecHours = 0;
    // The clock starts from nothing, not from the last recording's time.
    for (QLabel* l : {Label41, Label38, Label39})
        l->setText(QStringLiteral("0"));
    Command47->setEnabled(false);
    Command48->setEnabled(true);
    // Pressing "Start Recording" can open the folder picker and message boxes, and the window may
    // be closed meanwhile; the QPointer then turns null instead of dangling.
    QPointer<Form100> window = &form100();
    window->setCommand1Value(true);
    // Cancelled, refused (the window has said why) or closed meanwhile: nothing records.
    if (!window || !window->Capturing())
        returnToIdle();
    Timer25.wake();
}

void RecordingPanel::Command48_Click() {
    // The main window's control never records, so this only tells it to stop; the real stop is the
    // window's "Stop" below, reached through form100(), which loads a new hidden window first when
    // none is loaded.
    audioCapture1_->StopRecord();
    hideClock();
    Command47->setEnabled(true);
    Command48->setEnabled(false);
    form100().setCommand3Value(true);
    Timer24.setEnabled(false);
    Label43->hide();
}

// Unlike "Stop ", the window's "Stop" is not pressed and AudioCapture1 is not told to stop.
void RecordingPanel::returnToIdle() {
    hideClock();
    Command47->setEnabled(true);
    Command48->setEnabled(false);
    Timer24.setEnabled(false);
    Label43->hide();
}

void RecordingPanel::Command51_Click() {
    Form100& window = form100();
    // Without a window manager nothing maximises a window: it takes the screen's area itself.
    if (QScreen* screen = window.screen())
        window.setGeometry(screen->availableGeometry());
    // Minimised is cleared and any other state bits are kept.
    window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    window.show();
    window.raise();
    window.activateWindow();
}

void RecordingPanel::Timer25_Timer() {
    // The first tick is what loads the recording window, hidden.
    Form100& window = form100();
    // All three must hold: a file name, the clock shown (hideClock hides it, "Record " shows it)
    // and a capture running. After "Record " wakes the poll, its next tick finds all three and
    // starts the clock.
    if (!window.txtfilename->text().isEmpty() && !Label38->isHidden() && window.Capturing())
        Timer24.setEnabled(true);
    // Its next ticks would do the same until the console starts a recording, the file name changes
    // or the window goes (each wakes it).
    Timer25.rest();
}

void RecordingPanel::Timer24_Timer() {
    // A paused recording holds the clock where it is.
    if (form100_ && form100_->Paused())
        return;
    bool minutesChanged = false;
    // At 59 min 59 s a tick makes seconds 60, so 0; minutes become 60, so 0, and hours go up by
    // one. The hours label updates at once, and the minutes and seconds labels then both show 0.
    if (++RecSeconds == 60) {
        RecSeconds = 0;
        minutesChanged = true;
        if (++RecMinutes == 60) {
            RecMinutes = 0;
            ++RecHours;
            Label41->setText(QString::number(RecHours));
        }
    }
    if (minutesChanged)
        Label38->setText(QString::number(RecMinutes));
    Label39->setText(QString::number(RecSeconds));
}

} // namespace kelvane::recording
