// The deck engine over the deck library; see deck_engine.h.
#include "decks/deck_engine.h"

#include "platform/files/native_path.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace kelvane::decks {

// The error_code overload keeps a failed lookup from throwing. is_regular_file then returns false,
// so an unreadable path counts the same as a missing file.
bool FileExists(const QString& path) {
    std::error_code unknown;
    return std::filesystem::is_regular_file(files::FsPath(path), unknown);
}

// Example: 262145 / 65536 is 4, and its low 16 bits are 4. LowWord of the same value gives 1,
// which BassVersionText turns into "1.4".
std::int32_t HighWord(std::int32_t value) {
    return (value / 65536) & 0xFFFF;
}

std::int32_t LowWord(std::int32_t value) {
    return value & 0xFFFF;
}

// The box is shown only when boxes is set. The false return is reached only when a supplied
// endProgram returns, and InitBass passes it on as its own result.
bool DeckEngine::fail(const BassStartup& startup, const QString& text, const QString& title) {
    if (startup.boxes)
        startup.boxes->show(text, forms::MsgButtons::OK, forms::MsgIcon::Critical, title);
    if (startup.endProgram)
        startup.endProgram();
    else
        std::_Exit(EXIT_FAILURE);
    return false;
}

bool DeckEngine::InitBass(const BassStartup& startup) {
    std::error_code unknown; // a folder that is not there is said below: the library is not in it
    // The error is ignored on purpose: if the folder cannot be entered, the file check that
    // follows reports the missing library.
    std::filesystem::current_path(files::FsPath(startup.programFolder), unknown);

    // The library is the file beside the executable, never one found elsewhere on the system.
    const QString file = startup.programFolder + QLatin1Char('/') + QLatin1String(bass::kBassLibraryFileName);
    if (!FileExists(file))
        return fail(startup, QStringLiteral("BASS.DLL not exists"), QStringLiteral("BASS.DLL"));

    // A file that will not load, or lacks a call, is as unusable as one of another version.
    library_ = bass::BassLibrary::open(file);
    // ready_ becomes true only after the open, the version check and resolveAll have all passed.
    // Until then every deck operation below returns early or does nothing.
    ready_ = false;
    // A failed open short-circuits here, before any version is read, since BassVersionText needs
    // library_.
    if (!library_ || BassVersionText() != QLatin1String("1.4") || !library_->resolveAll()) {
        library_.reset();
        return fail(startup, QStringLiteral("BASS version 1.4 was not loaded"), QStringLiteral("Bass.Dll"));
    }
    ready_ = true;

    const bass::BassCalls& c = library_->calls();
    // The engine is linked before Init, and FreeBass unlinks it as its last step.
    c.KelvaneSetEngine(startup.engine);
    const BASS_BOOL answer = c.Init(-1, 44100, 0, startup.mainWindow);
    // Only the low 16 bits of Init's answer are tested. Any nonzero value there counts as success.
    if (LowWord(answer) != 0) {
        c.Start();
        return true;
    }
    return fail(startup, QStringLiteral("Error: Couldn't Initialize Digital Output"),
                QStringLiteral("Digital output"));
}

void DeckEngine::FreeBass() {
    if (!ready_)
        return;
    const bass::BassCalls& c = library_->calls();
    c.Stop();
    // A deck that never loaded still has Handle 0, and that 0 is passed as it stands.
    c.StreamFree(Decks[1].Handle);
    c.StreamFree(Decks[2].Handle);
    c.Free();
    // The engine may end after this; the library must not hold on to it.
    c.KelvaneSetEngine(nullptr);
}

QString DeckEngine::BassVersionText() {
    if (!library_)
        return QString();
    const auto& c = library_->calls();
    const std::int32_t major = LowWord(static_cast<std::int32_t>(c.GetVersion()));
    const std::int32_t minor = HighWord(static_cast<std::int32_t>(c.GetVersion()));
    return QString::number(major) + QLatin1Char('.') + QString::number(minor);
}

std::uint32_t DeckEngine::LoadDeck(std::int16_t deck, const QString& path) {
    if (!ready_)
        return 0;
    const auto& c = library_->calls();
    DeckChannel& d = Decks[deck];
    // The old stream is freed before the new file is tried. A failed load leaves the deck with the
    // new, failed handle, not the old stream.
    c.StreamFree(d.Handle);
    const QByteArray name = files::NativePath(path);
    d.Handle = c.StreamCreateFile(0, name.constData(), 0, 0, 0);
    // actVol_ runs after every load so the cross-fader's volumes reach the newly created stream.
    if (actVol_)
        actVol_();
    if (deckStirred_)
        deckStirred_();
    return d.Handle;
}

void DeckEngine::PlayDeck(std::int16_t deck) {
    DeckChannel& d = Decks[deck];
    // Any answer other than 1, including when the library is not ready, leaves the deck at State
    // 2. Only a real start notifies deckStirred_.
    const BASS_BOOL answer = ready_ ? library_->calls().StreamPlay(d.Handle, 0, BASS_SAMPLE_LOOP) : 0;
    d.State = answer == 1 ? 1 : 2;
    if (d.State == 1 && deckStirred_)
        deckStirred_();
}

void DeckEngine::PauseDeck(std::int16_t deck) {
    if (ready_)
        library_->calls().ChannelPause(Decks[deck].Handle);
    Decks[deck].State = 0;
}

// Makes the same call as PauseDeck. Only the State it records differs: 2 instead of 0.
void DeckEngine::StopDeck(std::int16_t deck) {
    if (ready_)
        library_->calls().ChannelPause(Decks[deck].Handle);
    Decks[deck].State = 2;
}

void DeckEngine::ResumeDeck(std::int16_t deck) {
    if (ready_)
        library_->calls().ChannelResume(Decks[deck].Handle);
    Decks[deck].State = 1;
    if (deckStirred_)
        deckStirred_();
}

void DeckEngine::SetDeckVolume(std::int16_t deck, std::int16_t volume) {
    if (ready_)
        library_->calls().ChannelSetAttributes(Decks[deck].Handle, 0, volume, -101);
}

std::int32_t DeckEngine::rounded(float seconds) const {
    // Under the default rounding mode, 2.5 becomes 2 and 3.5 becomes 4. A NaN or out-of-range
    // value fails the range test below and gives -1, which keeps the cast defined.
    const double whole = std::nearbyint(static_cast<double>(seconds));
    if (!(whole >= -2147483648.0 && whole <= 2147483647.0))
        return -1;
    return static_cast<std::int32_t>(whole);
}

std::int32_t DeckEngine::DeckPosition(std::int16_t deck) {
    if (!ready_)
        return -1;
    const auto& c = library_->calls();
    const std::uint32_t h = Decks[deck].Handle;
    return rounded(c.ChannelBytes2Seconds(h, c.ChannelGetPosition(h)));
}

std::int32_t DeckEngine::DeckLength(std::int16_t deck) {
    if (!ready_)
        return -1;
    const auto& c = library_->calls();
    const std::uint32_t h = Decks[deck].Handle;
    return rounded(c.ChannelBytes2Seconds(h, c.StreamGetLength(h)));
}

bool DeckEngine::DeckLengthPending(std::int16_t deck) {
    return ready_ && library_->calls().StreamGetLength(Decks[deck].Handle) == 0;
}

std::int32_t DeckEngine::DeckMinutes(std::int16_t deck) {
    // A -1 position gives 0 minutes, since integer division truncates toward zero.
    return DeckPosition(deck) / 60;
}

std::int32_t DeckEngine::DeckSeconds(std::int16_t deck) {
    const std::int32_t position = DeckPosition(deck);
    // Example: a position of 125 gives 125 - 120 = 5.
    return position > -1 ? position - 60 * (position / 60) : 0;
}

void DeckEngine::SeekDeckPercent(std::int16_t deck, std::int16_t percent) {
    if (!ready_)
        return;
    // Example: 25 percent of a 200-second length seeks to 50 seconds. An unknown length of -1
    // rounds to 0 seconds.
    const double seconds = std::nearbyint(percent * static_cast<double>(DeckLength(deck)) / 100.0);
    const auto& c = library_->calls();
    const std::uint32_t h = Decks[deck].Handle;
    c.ChannelSetPosition(h, c.ChannelSeconds2Bytes(h, static_cast<float>(seconds)));
}

void DeckEngine::ReadDeckSpectrum(std::int16_t deck) {
    if (ready_)
        library_->calls().ChannelGetData(Decks[deck].Handle, Decks[deck].Spectrum.data(), BASS_DATA_FFT512);
}

} // namespace kelvane::decks
