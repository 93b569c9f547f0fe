// The ALSA stand-in for a capture device's mixer. The card's capture source enumeration ("Capture
// Source", "Input Source", ...) is the recording destination's multiplexer; its items, last first,
// are the source lines (so that line k is item count - 1 - k), and each line's volume is the
// capture volume of the element of the same name, or of the card's "Capture" element, scaled to
// 0..65535. A card without a capture source enumeration lists its capture-volume elements as
// lines and has no multiplexer. The mixer of a capture device is the card whose name the device's
// name carries.
#include "platform/mixer/mixer.h"

#include <QByteArray>

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cmath>

namespace kelvane::mixer {
namespace {

// The destination's line id. It stays apart from the source line ids, which are the source indices
// 0..n-1, so GetLineControls can tell a destination request from a source request by this value
// alone.
constexpr std::uint32_t kDestinationLineId = 0xFFFF0000;
// The multiplexer's control id. It lies below kVolumeControlBase, so volumeRange never takes it
// for a volume control.
constexpr std::uint32_t kMuxControlId = 1;
// A volume control's id is this base plus its source index: source 2 gets 0x102, and volumeRange
// subtracts the base to find the source again.
constexpr std::uint32_t kVolumeControlBase = 0x100;
// Every volume control reports 0..kVolumeMax, whatever the element's own capture range is;
// GetControlDetails and SetControlDetails map linearly between the two ranges.
constexpr std::int32_t kVolumeMax = 65535;

// Picks a source component type from words in the line name, ignoring case, and the first test
// that matches wins: "Mic Line" is a microphone, "CD Line" is a line, and a name holding none of
// the words is analog.
std::uint32_t GuessType(const QString& name) {
    const QString n = name.toLower();
    if (n.contains(QLatin1String("mic")))
        return kComponentSrcMicrophone;
    if (n.contains(QLatin1String("line")))
        return kComponentSrcLine;
    if (n.contains(QLatin1String("cd")))
        return kComponentSrcCompactDisc;
    if (n.contains(QLatin1String("aux")))
        return kComponentSrcAuxiliary;
    if (n.contains(QLatin1String("digital")) || n.contains(QLatin1String("spdif")) ||
        n.contains(QLatin1String("iec958")))
        return kComponentSrcDigital;
    return kComponentSrcAnalog;
}

// A Mixer over one ALSA card's simple elements. It takes ownership of the opened handle and closes
// it when destroyed. scan() fixes the source list and the multiplexer once, at construction.
class AlsaMixer final : public Mixer {
public:
    explicit AlsaMixer(snd_mixer_t* handle) : handle_(handle) { scan(); }
    ~AlsaMixer() override { snd_mixer_close(handle_); }

    int DestinationCount() override { return 1; }

    // Only destination 0 exists. Its connections are the scanned sources, and it carries one
    // control, the multiplexer, when the card has one.
    int GetDestinationLine(int destination, MixerLine* line) override {
        if (destination != 0 || !line)
            return kErrorInvalidLine;
        *line = {};
        line->dwDestination = 0;
        line->dwLineID = kDestinationLineId;
        line->dwComponentType = kComponentDstWaveIn;
        line->cChannels = 2;
        line->cConnections = std::uint32_t(sources_.size());
        line->cControls = mux_ ? 1 : 0;
        SetFieldText(line->szName, "Recording Control");
        return kNoError;
    }

    // A source's line id equals its index, so GetLineControls can index sources_ with the line id
    // directly. A source without a matching volume element reports one channel and no controls.
    int GetSourceLine(int destination, int source, MixerLine* line) override {
        if (destination != 0 || source < 0 || source >= int(sources_.size()) || !line)
            return kErrorInvalidLine;
        const Source& s = sources_[std::size_t(source)];
        *line = {};
        line->dwDestination = 0;
        line->dwSource = std::uint32_t(source);
        line->dwLineID = std::uint32_t(source);
        line->dwComponentType = GuessType(s.name);
        line->cChannels = s.volume ? (snd_mixer_selem_is_capture_mono(s.volume) ? 1 : 2) : 1;
        line->cControls = s.volume ? 1 : 0;
        SetFieldText(line->szName, s.name.toLocal8Bit());
        return kNoError;
    }

    // Only the recording destination is known; any other component type fails as an invalid line.
    int GetLineByComponentType(std::uint32_t componentType, MixerLine* line) override {
        if (componentType != kComponentDstWaveIn)
            return kErrorInvalidLine;
        return GetDestinationLine(0, line);
    }

    // Returns at most one control: the multiplexer for the destination line, or the volume control
    // for a source line, so any max of at least 1 suffices. The list is cleared before the lookup,
    // so a failed lookup leaves it empty.
    int GetLineControls(std::uint32_t lineId, std::uint32_t controlType, int max,
                        std::vector<MixerControl>* controls) override {
        if (!controls || max < 1)
            return kErrorInvalidParam;
        controls->clear();
        MixerControl c;
        if (lineId == kDestinationLineId && controlType == kControlMux && mux_) {
            c.dwControlID = kMuxControlId;
            c.dwControlType = kControlMux;
            // A negative item count from ALSA becomes 0 instead of wrapping to a huge unsigned
            // value.
            c.cMultipleItems = std::uint32_t(std::max(0, snd_mixer_selem_get_enum_items(mux_)));
            c.lMaximum = 1;
            SetFieldText(c.szName, snd_mixer_selem_get_name(mux_));
        } else if (lineId < sources_.size() && controlType == kControlVolume && sources_[lineId].volume) {
            c.dwControlID = kVolumeControlBase + lineId;
            c.dwControlType = kControlVolume;
            c.lMaximum = kVolumeMax;
            SetFieldText(c.szName, "Volume");
        } else {
            return kErrorInvalidControl;
        }
        controls->push_back(c);
        return kNoError;
    }

    // For the multiplexer, it writes 1 at the selected item's index and 0 at every other index, up
    // to items values. For a volume, it writes one scaled value per channel. Writing stops at the
    // end of values either way, so a short span is never written past.
    int GetControlDetails(std::uint32_t controlId, int channels, int items,
                          std::span<std::int32_t> values) override {
        if (controlId == kMuxControlId && mux_) {
            unsigned int selected = 0;
            snd_mixer_selem_get_enum_item(mux_, SND_MIXER_SCHN_FRONT_LEFT, &selected);
            for (int i = 0; i < items && i < int(values.size()); ++i)
                values[std::size_t(i)] = unsigned(i) == selected ? 1 : 0;
            return kNoError;
        }
        const VolumeRange r = volumeRange(controlId);
        if (!r.element)
            return kErrorInvalidControl;
        for (int ch = 0; ch < channels && ch < int(values.size()); ++ch) {
            long v = 0;
            snd_mixer_selem_get_capture_volume(r.element, channel(r.element, ch), &v);
            // Maps the element's range onto 0..kVolumeMax. With a range of 0..31, a raw 16 gives
            // 16 * 65535 / 31 ≈ 33825. A range whose high is not above its low reads as 0.
            values[std::size_t(ch)] =
                r.high > r.low
                    ? std::int32_t(std::nearbyint(double(v - r.low) * kVolumeMax / double(r.high - r.low)))
                    : 0;
        }
        return kNoError;
    }

    // The multiplexer selects the index of the first non-zero value; all zeros changes nothing and
    // still succeeds. A volume value is mapped back onto the element's own range, channel by
    // channel.
    int SetControlDetails(std::uint32_t controlId, int channels, int items,
                          std::span<const std::int32_t> values) override {
        if (controlId == kMuxControlId && mux_) {
            for (int i = 0; i < items && i < int(values.size()); ++i)
                if (values[std::size_t(i)] != 0)
                    return snd_mixer_selem_set_enum_item(mux_, SND_MIXER_SCHN_MONO, unsigned(i)) == 0
                               ? kNoError
                               : kErrorInvalidParam;
            return kNoError;
        }
        const VolumeRange r = volumeRange(controlId);
        if (!r.element)
            return kErrorInvalidControl;
        for (int ch = 0; ch < channels && ch < int(values.size()); ++ch) {
            // Out-of-range values are clamped first. For example, 32768 on a range of 0..31 gives
            // a fraction of about 0.5, and 0.50001 * 31 = 15.5002 rounds to a raw 16.
            const double fraction = std::clamp(double(values[std::size_t(ch)]) / kVolumeMax, 0.0, 1.0);
            snd_mixer_selem_set_capture_volume(r.element, channel(r.element, ch),
                                               r.low +
                                                   long(std::nearbyint(fraction * double(r.high - r.low))));
        }
        return kNoError;
    }

private:
    // One source line: its display name, and the capture-volume element that serves it, or nullptr
    // when none matched.
    struct Source {
        QString name;
        snd_mixer_elem_t* volume = nullptr;
    };

    // A mono element is addressed through its mono channel whatever ch is. Otherwise channel 0 is
    // front left and any other channel is front right.
    static snd_mixer_selem_channel_id_t channel(snd_mixer_elem_t* e, int ch) {
        if (snd_mixer_selem_is_capture_mono(e))
            return SND_MIXER_SCHN_MONO;
        return ch == 0 ? SND_MIXER_SCHN_FRONT_LEFT : SND_MIXER_SCHN_FRONT_RIGHT;
    }

    // A volume control's element and its capture range; no element for an unknown control.
    struct VolumeRange {
        snd_mixer_elem_t* element = nullptr;
        long low = 0, high = 0;
    };
    // Turns a control id back into a source index. An id below the base, past the last source, or
    // for a source with no volume element yields no element, which callers report as an invalid
    // control. The range is checked first, so the unsigned subtraction cannot wrap.
    VolumeRange volumeRange(std::uint32_t controlId) const {
        VolumeRange r;
        if (controlId < kVolumeControlBase || controlId - kVolumeControlBase >= sources_.size())
            return r;
        r.element = sources_[controlId - kVolumeControlBase].volume;
        if (r.element)
            snd_mixer_selem_get_capture_volume_range(r.element, &r.low, &r.high);
        return r;
    }

    // Walks the card's active elements once. The first capture enumeration becomes the
    // multiplexer, every element with a capture volume becomes a candidate, and the one named
    // exactly "Capture" becomes the fallback.
    void scan() {
        snd_mixer_elem_t* captureMaster = nullptr;
        std::vector<snd_mixer_elem_t*> volumes;
        for (snd_mixer_elem_t* e = snd_mixer_first_elem(handle_); e; e = snd_mixer_elem_next(e)) {
            if (!snd_mixer_selem_is_active(e))
                continue;
            if (!mux_ && snd_mixer_selem_is_enum_capture(e))
                mux_ = e;
            if (snd_mixer_selem_has_capture_volume(e)) {
                volumes.push_back(e);
                if (QLatin1String(snd_mixer_selem_get_name(e)) == QLatin1String("Capture"))
                    captureMaster = e;
            }
        }
        // Finds the volume element named like a multiplexer item, ignoring case. Failing that, it
        // returns the "Capture" element, or nullptr when the card has none.
        auto byName = [&](const QString& name) -> snd_mixer_elem_t* {
            for (snd_mixer_elem_t* e : volumes)
                if (QString::fromLocal8Bit(snd_mixer_selem_get_name(e)).compare(name, Qt::CaseInsensitive) ==
                    0)
                    return e;
            return captureMaster;
        };
        if (mux_) {
            const int items = snd_mixer_selem_get_enum_items(mux_);
            // Items are taken last first: with 3 items, item 2 becomes source 0 and item 0 becomes
            // source 2.
            for (int i = items - 1; i >= 0; --i) {
                char name[64] = {};
                // Long names are cut to 63 bytes, and the zeroed buffer keeps the result
                // NUL-terminated.
                snd_mixer_selem_get_enum_item_name(mux_, unsigned(i), sizeof name - 1, name);
                const QString text = QString::fromLocal8Bit(name);
                sources_.push_back({text, byName(text)});
            }
        } else {
            // Without a multiplexer, each capture-volume element is its own source line, in the
            // card's element order.
            for (snd_mixer_elem_t* e : volumes)
                sources_.push_back({QString::fromLocal8Bit(snd_mixer_selem_get_name(e)), e});
        }
    }

    snd_mixer_t* handle_;
    // Stays null when the card has no capture enumeration, and every multiplexer path checks it
    // before use.
    snd_mixer_elem_t* mux_ = nullptr;
    std::vector<Source> sources_;
};

// Opens the simple-element mixer of card number card, named "hw:0" for card 0. A failure at any
// step closes the handle and returns nullptr; on success the AlsaMixer owns the handle.
std::unique_ptr<Mixer> OpenCard(int card) {
    snd_mixer_t* handle = nullptr;
    if (snd_mixer_open(&handle, 0) < 0)
        return nullptr;
    const QByteArray name = "hw:" + QByteArray::number(card);
    if (snd_mixer_attach(handle, name.constData()) < 0 ||
        snd_mixer_selem_register(handle, nullptr, nullptr) < 0 || snd_mixer_load(handle) < 0) {
        snd_mixer_close(handle);
        return nullptr;
    }
    return std::make_unique<AlsaMixer>(handle);
}

class AlsaMixers final : public MixerSystem {
public:
    // The index is ignored. The first card whose short or long name appears in deviceName,
    // ignoring case, is opened; an empty card name never counts as a match.
    std::unique_ptr<Mixer> Open(int, const QString& deviceName) override {
        // A monitor of an output records what plays, not a card's inputs: it has no capture mixer.
        if (deviceName.isEmpty() ||
            deviceName.startsWith(QLatin1String("Monitor of "), Qt::CaseInsensitive) ||
            deviceName.endsWith(QLatin1String(".monitor"), Qt::CaseInsensitive))
            return nullptr;
        // Starting from -1, snd_card_next yields each card number in turn, then sets card to -1
        // after the last one, which ends the loop.
        for (int card = -1; snd_card_next(&card) == 0 && card >= 0;) {
            char* shortName = nullptr;
            char* longName = nullptr;
            snd_card_get_name(card, &shortName);
            snd_card_get_longname(card, &longName);
            const QString s = QString::fromLocal8Bit(shortName ? shortName : "");
            const QString l = QString::fromLocal8Bit(longName ? longName : "");
            // ALSA allocates both name strings, so they are freed here once copied into QStrings.
            free(shortName);
            free(longName);
            if ((!s.isEmpty() && deviceName.contains(s, Qt::CaseInsensitive)) ||
                (!l.isEmpty() && deviceName.contains(l, Qt::CaseInsensitive)))
                return OpenCard(card);
        }
        return nullptr;
    }
};

// The override installed by SetSystem. It is not owned here.
MixerSystem* g_hostMixers = nullptr;

} // namespace

// The ALSA system is a function-local static, built on the first call. It is kept while an
// override is set, so clearing the override returns to it.
MixerSystem& MixerSystem::System() {
    static AlsaMixers alsa;
    return g_hostMixers ? *g_hostMixers : alsa;
}

void MixerSystem::SetSystem(MixerSystem* system) {
    g_hostMixers = system;
}

} // namespace kelvane::mixer
