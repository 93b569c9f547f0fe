// Both decks playing; see both_decks.h.
#include "bench/support/both_decks.h"

#include "support/audio_fixtures.h"

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace kelvane::bench {

// Stops at the first failure, returning false after one line on stdout. The songs are written
// first, so a failed encoding leaves the engine and the deck library unstarted.
bool BothDecks::start(const QDir& work, const QString& programFolder) {
    const QString a = work.filePath("Deck One - Song.mp3"), b = work.filePath("Deck Two - Song.mp3");
    if (!testing::encodeMp3(a, {.seconds = 60, .frequency = 440, .amplitude = 0.3, .noiseFrom = 10},
                            testing::Mp3Mode::Cbr128) ||
        !testing::encodeMp3(b, {.seconds = 60, .frequency = 330, .amplitude = 0.3, .noiseFrom = 20},
                            testing::Mp3Mode::VbrWithoutXing)) {
        std::printf("cannot write the mp3 files\n");
        return false;
    }
    QString error;
    // Only the device-backed engine is started here; the offline one advances only through the
    // render calls at the end.
    if (device && !engine.start(&error)) {
        std::printf("the output device does not open: %s\n", qPrintable(error));
        return false;
    }
    decks::BassStartup startup;
    startup.programFolder = programFolder;
    startup.engine = &link;
    startup.boxes = &boxes;
    // The deck library reaches the engine through link, so the engine must be running, when it has
    // a device, before this call.
    if (!deck.InitBass(startup)) {
        std::printf("the deck library does not start\n");
        return false;
    }
    // frame9 is given to the scaler at its design rectangle before the console is built inside it.
    window.resize(1920, 1080);
    auto* frame9 = new QWidget(&window);
    scaler.add(frame9, QRect(16, 314, 640, 396));
    decks::DjConsoleServices services;
    services.engine = &deck;
    console = std::make_unique<decks::DjConsole>(frame9, scaler, services);
    decks::DeckPanel& panel = console->panel();
    panel.AddtoList(1, a);
    panel.AddtoList(2, b);
    // Decks are numbered 1 and 2; each selects the first item of its list, its only song, before
    // Play is clicked.
    for (int d = 1; d <= 2; ++d) {
        panel.List1(d)->setCurrentItem(panel.List1(d)->topLevelItem(0));
        panel.cmdPlay1(d)->click();
    }
    console->SFader().setValue(-20);
    // With a device, one second of real playback lets the decoders fill their rings.
    if (device) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        return true;
    }
    // Offline, 100 periods are rendered by hand, each an interleaved stereo buffer of two floats
    // per frame.
    std::vector<float> period(2 * audio::kPeriodFrames);
    for (int i = 0; i < 100; ++i)
        engine.render(period);
    return true;
}

} // namespace kelvane::bench
