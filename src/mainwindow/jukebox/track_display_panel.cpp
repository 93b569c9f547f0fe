// The track display's timers and wiring; the arithmetic is in track_display.cpp.
#include "mainwindow/jukebox/track_display_panel.h"

#include "controls/slider_skins.h"
#include "platform/files/native_path.h"
#include "platform/forms/layout_scaler.h"
#include "platform/mediaplayer/media_player.h"

#include <QFont>

namespace kelvane::mainwindow {

QFont DigitalFont(int pixelSize) {
    QFont font;
    // Qt tries the families in this order and uses the first one it finds.
    font.setFamilies(
        {QStringLiteral("DSEG7 Classic"), QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Monospace")});
    font.setStyleHint(QFont::Monospace);
    font.setItalic(true); // the readouts' slanted segments
    font.setPixelSize(pixelSize);
    return font;
}

namespace {

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QRect& rect,
                  const QFont& font, const QColor& colour) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText); // a path is never read as markup
    label->setText(text);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(rect);
    label->setFont(font);
    // QLabel draws its text in WindowText; starting from the label's own palette keeps every other
    // role as it was.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

QFont PlainFont(int pixelSize) {
    QFont font;
    font.setPixelSize(pixelSize);
    return font;
}

} // namespace

TrackDisplayPanel::TrackDisplayPanel(mediaplayer::MediaPlayer& media, QWidget* frame2, QWidget* picture10,
                                     QWidget* picture8, QObject* parent)
    : QObject(parent), Timer11(25, false, this), Timer16(800, false, this), media_(media) {
    Timer11.setObjectName(QStringLiteral("Timer11"));
    Timer16.setObjectName(QStringLiteral("Timer16"));

    const QColor green(80, 255, 120), amber(255, 176, 40), dim(200, 200, 200);
    // On the playlist's glass, above the list: the row above holds the "JUKEBOX" name plate.
    lbltitle = MakeLabel(frame2, "lbltitle", QStringLiteral("               Rizazeva Vizez Azidezad "),
                         QRect(10, 28, 314, 20), PlainFont(13), amber);
    // Right alignment matches the marquee's slide-in frames until Timer16 first sets the
    // alignment.
    lbltitle->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    TimeSlider = new controls::Slider(picture10);
    TimeSlider->setObjectName(QStringLiteral("TimeSlider"));
    TimeSlider->ReadProperties(controls::TimeSliderProperties());
    TimeSlider->setGeometry(8, 6, 163, 8);
    Slider1 = new controls::Slider(picture10);
    Slider1->setObjectName(QStringLiteral("Slider1"));
    Slider1->ReadProperties(controls::Slider1Properties());
    Slider1->setGeometry(245, 6, 81, 8);

    // The large readouts keep these initial texts until CopyReadouts first copies the hidden
    // labels into them.
    Label4 = MakeLabel(picture10, "Label4", QStringLiteral("00:00"), QRect(8, 22, 104, 44), DigitalFont(26),
                       green);
    Label19 = MakeLabel(picture10, "Label19", QStringLiteral("\\00:00"), QRect(114, 22, 124, 44),
                        DigitalFont(26), green);
    Label20 = MakeLabel(picture10, "Label20", QString(), QRect(240, 22, 86, 44), DigitalFont(20), green);

    Label11 =
        MakeLabel(picture8, "Label11", QStringLiteral("00:00"), QRect(830, 4, 40, 14), PlainFont(10), dim);
    Label10 =
        MakeLabel(picture8, "Label10", QStringLiteral("\\00:00"), QRect(830, 18, 40, 14), PlainFont(10), dim);
    lblVolume = MakeLabel(picture8, "lblVolume", QString(), QRect(830, 32, 40, 14), PlainFont(10), dim);
    // The hidden labels hold the current values; CopyReadouts shows them in the large copies on
    // each Timer16 tick.
    Label11->hide();
    Label10->hide();
    lblVolume->hide();
    Label13 = MakeLabel(picture8, "Label13", QString(), QRect(16, 14, 200, 24), PlainFont(12), dim);

    // The rectangles are taken right after setGeometry, so RegisterLayout always gives the scaler
    // the design geometry, whenever it is called.
    for (QWidget* w : std::initializer_list<QWidget*>{lbltitle, TimeSlider, Slider1, Label4, Label19, Label20,
                                                      Label11, Label10, lblVolume, Label13})
        layout_.emplace_back(w, w->geometry());

    connect(&Timer11, &forms::Timer::Tick, this, &TrackDisplayPanel::Timer11_Timer);
    // Any command clears the count of unchanged ticks and wakes Timer11 if it rested, so a seek or
    // play shows up at once.
    connect(&media_, &mediaplayer::MediaPlayer::commanded, this, [this] {
        standingTicks_ = 0;
        Timer11.wake();
    });
    connect(&Timer16, &forms::Timer::Tick, this, &TrackDisplayPanel::Timer16_Timer);
    connect(TimeSlider, &controls::Slider::Change, this, &TrackDisplayPanel::TimeSlider_Change);
    connect(TimeSlider, &controls::Slider::MouseMove, this, [this] { TimeSlider_MouseMove(); });
    connect(Slider1, &controls::Slider::Change, this, &TrackDisplayPanel::Slider1_Change);
}

void TrackDisplayPanel::RegisterLayout(forms::LayoutScaler& scaler) const {
    for (const auto& [control, rect] : layout_)
        scaler.add(control, rect);
}

void TrackDisplayPanel::Timer11_Timer() {
    // A second of ticks; the ticks of a standing player after it show nothing new.
    constexpr int kStandingTicks = 40;
    const Reading reading{media_.controls.currentPosition(), media_.currentMedia.duration(),
                          media_.URL().isEmpty()};
    const bool standing =
        media_.playState() != mediaplayer::MediaPlayer::PlayingState && media_.currentMedia.durationKnown();
    // For a player paused at 12 s of a 180 s song, each tick reads the same and the count goes 1,
    // 2 … 40; at 25 ms per tick that is one second, and then the timer rests. Any change, or a
    // playing player, resets the count to 0.
    standingTicks_ = standing && reading == shown_ ? standingTicks_ + 1 : 0;
    shown_ = reading;
    // The tick that reaches the limit still shows its reading before the timer rests.
    ShowPosition(media_);
    if (standingTicks_ >= kStandingTicks) {
        standingTicks_ = 0;
        Timer11.rest();
    }
}

void TrackDisplayPanel::ShowPosition(mediaplayer::MediaPlayer& player) {
    const double position = player.controls.currentPosition();
    // Value before Max: a first position beyond the previous song's length shows a tick later.
    TimeSlider->setValue(SliderSeconds(position).value_or(0));
    if (player.URL().isEmpty())
        return; // no current media: Max and the labels stay
    const double duration = player.currentMedia.duration();
    // A duration of 0 (length not known yet) sets Max to 0, while TrackTimeLabels gives nothing,
    // so the labels keep their last texts.
    if (const auto max = SliderSeconds(duration))
        TimeSlider->setMax(*max);
    const auto times = TrackTimeLabels(position, duration);
    if (!times)
        return;
    if (times->elapsed)
        Label11->setText(*times->elapsed);
    Label10->setText(times->total);
}

void TrackDisplayPanel::Timer16_Timer() {
    // The path as it reads: a name that is not UTF-8 shows its Windows-1252 letters.
    const TitleMarquee::Frame frame = marquee_.Tick(files::DisplayPath(media_.URL()));
    // The frame carries only the horizontal alignment, so vertical centring is added back each
    // tick.
    lbltitle->setAlignment(frame.alignment | Qt::AlignVCenter);
    lbltitle->setText(frame.text);
    // The large readouts are refreshed only at the marquee's 800 ms rate, so they can trail the
    // hidden labels by up to one tick.
    CopyReadouts();
}

void TrackDisplayPanel::CopyReadouts() {
    Label4->setText(Label11->text());
    Label19->setText(Label10->text());
    // lblVolume is written by the slideshow's second tick, so Label20 stays empty until that tick
    // has run and a Timer16 tick follows.
    Label20->setText(lblVolume->text());
}

void TrackDisplayPanel::TimeSlider_Change(int value) {
    media_.controls.setCurrentPosition(value);
}

void TrackDisplayPanel::TimeSlider_MouseMove() {
    // The address stays shown; nothing here clears it.
    Label13->setText(kWebAddress);
}

void TrackDisplayPanel::Slider1_Change(int value) {
    // The slider's middle value, 50, centres the balance.
    media_.settings.setBalance(BalanceFromSlider(value));
}

} // namespace kelvane::mainwindow
