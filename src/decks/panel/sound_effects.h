// The ten sound-effect buttons of the DJ console. Each plays one short file from the program's
// folder through the effects player WindowsMediaPlayer1 (the search preview's player), over
// whatever the decks play: stop the player, give it the file, play. A press therefore cuts off a
// running effect or preview and starts its own from the beginning. A file missing from the
// program folder is reported in a message box and leaves the player alone.
#pragma once

#include "decks/panel/media_controls.h"
#include "platform/forms/message_boxes.h"

#include <QObject>
#include <QString>

#include <array>

class QPushButton;
class QWidget;

namespace kelvane::forms {
class LayoutScaler;
}

namespace kelvane::decks {

struct SoundEffect {
    const char* button;  // the button's name
    const char* caption; // its caption
    const char* file;    // appended unchanged to the program folder's path
};

inline constexpr std::array<SoundEffect, 10> kSoundEffects{{
    {"Command49", "Countdown 5-4-3-2-1", "/Countdown 5 4 3 2 1 - with voice over.mp3"},
    {"Command50", "THX Sound Effect", "/THX Sound Effect.mp3"},
    {"Command52", "Turns Me On", "/Sound Effect -Turns Me On.mp3"},
    {"Command53", "Lightning Storm", "/Lightning Storm Sound Effect.mp3"},
    {"Command54", "Dont Fuck With The dj", "/Dont Fuck With The Dj.mp3"},
    {"Command55", "Thunder", "/Thunder.mp3"},
    {"Command56", "Punching Sound", "/new punching sound effects.mp3"},
    {"Command57", "Fire Truck", "/Fire Truck Siren Sound Effect.mp3"},
    {"Command58", "Spin Back", "/Spin Back.mp3"},
    {"Command59", "I Know Your Gonna Dig This", "/I Know You're Gonna Dig This.mp3"},
}};

class SoundEffects : public QObject {
    Q_OBJECT
public:
    // The buttons are made inside frame9 (the console panel) and placed through scaler. player is
    // WindowsMediaPlayer1; boxes reports a missing file. Either may be null: nothing plays, or
    // nothing is shown. The object belongs to parent (frame9 when null).
    SoundEffects(QWidget* frame9, forms::LayoutScaler& scaler, QString programFolder, MediaControls* player,
                 forms::MessageBoxes* boxes, QObject* parent = nullptr);

    // Button i (0 to 9, in the table's order), or null.
    QPushButton* button(int i) const;
    // The button of that name ("Command49" ...), or null.
    QPushButton* button(const QString& name) const;

    // The file effect i plays: the program folder followed by its file text.
    QString filePath(int i) const;

    // A press of button i: stop, URL, play; a missing file shows its message instead.
    void Play(int i);

private:
    QString programFolder_;
    MediaControls* player_;
    forms::MessageBoxes* boxes_;
    std::array<QPushButton*, 10> buttons_{};
};

} // namespace kelvane::decks
