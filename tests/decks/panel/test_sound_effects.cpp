// The ten sound-effect buttons: their names, captions and files, what each press tells the effects
// player, and a file missing from the program folder.
#include "decks/panel/sound_effects.h"
#include "panel_fixture.h"

#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>

using namespace kelvane;
using namespace kelvane::testing;

namespace {

// Each of the ten buttons is found by object name. For each one the test checks the caption, that
// the file exists in the program folder, and that a single press sends exactly stop, then the
// file's URL, then play to the effects player.
TEST(SoundEffects, EachButtonPlaysItsFileFromTheProgramFolder) {
    struct Row {
        const char* button;
        const char* caption;
        const char* file;
    };
    // The captions and file names differ, and some file names have odd spacing and punctuation.
    // The path is built from the file column alone, so a button must never derive its file from
    // its caption.
    const Row table[] = {
        {"Command49", "Countdown 5-4-3-2-1", "Countdown 5 4 3 2 1 - with voice over.mp3"},
        {"Command50", "THX Sound Effect", "THX Sound Effect.mp3"},
        {"Command52", "Turns Me On", "Sound Effect -Turns Me On.mp3"},
        {"Command53", "Lightning Storm", "Lightning Storm Sound Effect.mp3"},
        {"Command54", "Dont Fuck With The dj", "Dont Fuck With The Dj.mp3"},
        {"Command55", "Thunder", "Thunder.mp3"},
        {"Command56", "Punching Sound", "new punching sound effects.mp3"},
        {"Command57", "Fire Truck", "Fire Truck Siren Sound Effect.mp3"},
        {"Command58", "Spin Back", "Spin Back.mp3"},
        {"Command59", "I Know Your Gonna Dig This", "I Know You're Gonna Dig This.mp3"},
    };
    ConsoleWindow console;
    RecordingPlayer player;
    forms::TestMessageBoxes boxes;
    const QString folder = QStringLiteral(KELVANE_TEST_PROGRAM_DIR);
    decks::SoundEffects effects(console.frame9, console.scaler, folder, &player, &boxes);
    for (const Row& row : table) {
        SCOPED_TRACE(row.button);
        QPushButton* button = effects.button(QLatin1String(row.button));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QString::fromUtf8(row.caption));
        const QString path = folder + "/" + QString::fromUtf8(row.file);
        EXPECT_TRUE(QFileInfo(path).isFile());
        // Cleared before each press, so the comparison sees only that button's three calls.
        player.calls.clear();
        button->click();
        EXPECT_EQ(player.calls, (QStringList{"stop", "URL " + path, "play"}));
    }
    // The same button twice restarts the effect: stopped and started again.
    player.calls.clear();
    // The index form of button() is used here. Index 5 is the sixth row, Thunder, so both presses
    // send the same URL.
    effects.button(5)->click();
    effects.button(5)->click();
    EXPECT_EQ(player.calls.size(), 6);
    // The second press repeats the first three calls exactly, so a second press restarts the
    // effect rather than toggling it off.
    EXPECT_EQ(player.calls.mid(3), player.calls.mid(0, 3));
    EXPECT_TRUE(boxes.shown().isEmpty());
}

// With the file absent, one press shows a single exclamation box naming the full path and the
// quoted effect name, and sends the player nothing, not even stop.
TEST(SoundEffects, AMissingFileIsReportedAndLeavesThePlayerAlone) {
    QTemporaryDir emptyFolder;
    ConsoleWindow console;
    RecordingPlayer player;
    forms::TestMessageBoxes boxes;
    decks::SoundEffects effects(console.frame9, console.scaler, emptyFolder.path(), &player, &boxes);
    effects.button(QStringLiteral("Command55"))->click();
    EXPECT_TRUE(player.calls.isEmpty());
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_TRUE(boxes.shown()[0].text.contains(emptyFolder.path() + "/Thunder.mp3"));
    EXPECT_TRUE(boxes.shown()[0].text.contains(QLatin1String("\"Thunder\"")));
    EXPECT_EQ(boxes.shown()[0].icon, forms::MsgIcon::Exclamation);

    // Without a player or a message service nothing breaks.
    decks::SoundEffects bare(console.frame9, console.scaler, emptyFolder.path(), nullptr, nullptr);
    // Both services are null here; the test passes as long as the press returns without crashing.
    bare.button(0)->click();
}

} // namespace
