// The mixer layer: the recording side of a capture device's mixer as lines and controls. A mixer
// has destinations; the recording destination (component type 7) has source lines (microphone,
// line in, ...), a multiplexer control choosing which source records, and a volume control per
// source. Each call returns 0 on success, non-zero otherwise. Names are fixed-size byte fields
// padded with NUL, as the system hands them over.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace kelvane::mixer {

inline constexpr std::uint32_t kComponentDstWaveIn = 7;
inline constexpr std::uint32_t kComponentSrcUndefined = 0x1000;
inline constexpr std::uint32_t kComponentSrcDigital = 0x1001;
inline constexpr std::uint32_t kComponentSrcLine = 0x1002;
inline constexpr std::uint32_t kComponentSrcMicrophone = 0x1003;
inline constexpr std::uint32_t kComponentSrcCompactDisc = 0x1005;
inline constexpr std::uint32_t kComponentSrcAuxiliary = 0x1009;
inline constexpr std::uint32_t kComponentSrcAnalog = 0x100A;
inline constexpr std::uint32_t kControlVolume = 0x50030001;
inline constexpr std::uint32_t kControlMux = 0x70010001;

inline constexpr int kNoError = 0;
inline constexpr int kErrorInvalidLine = 1024;
inline constexpr int kErrorInvalidControl = 1025;
inline constexpr int kErrorInvalidParam = 11;

struct MixerLine {
    std::uint32_t dwDestination = 0;
    std::uint32_t dwSource = 0;
    std::uint32_t dwLineID = 0;
    std::uint32_t dwComponentType = 0;
    std::uint32_t cChannels = 0;
    std::uint32_t cConnections = 0;
    std::uint32_t cControls = 0;
    std::array<char, 64> szName{};
};

struct MixerControl {
    std::uint32_t dwControlID = 0;
    std::uint32_t dwControlType = 0;
    std::uint32_t cMultipleItems = 0;
    std::int32_t lMinimum = 0;
    std::int32_t lMaximum = 0;
    std::array<char, 64> szName{};
};

class Mixer {
public:
    virtual ~Mixer() = default;
    virtual int DestinationCount() = 0;
    virtual int GetDestinationLine(int destination, MixerLine* line) = 0;
    virtual int GetSourceLine(int destination, int source, MixerLine* line) = 0;
    // The first destination of a component type.
    virtual int GetLineByComponentType(std::uint32_t componentType, MixerLine* line) = 0;
    // The line's controls of one type (at most max of them).
    virtual int GetLineControls(std::uint32_t lineId, std::uint32_t controlType, int max,
                                std::vector<MixerControl>* controls) = 0;
    // values holds channels x items values (channels first for a volume, items for a multiplexer).
    virtual int GetControlDetails(std::uint32_t controlId, int channels, int items,
                                  std::span<std::int32_t> values) = 0;
    virtual int SetControlDetails(std::uint32_t controlId, int channels, int items,
                                  std::span<const std::int32_t> values) = 0;
};

class MixerSystem {
public:
    virtual ~MixerSystem() = default;
    // The mixer of capture device index (named deviceName by the capture layer), or nullptr.
    virtual std::unique_ptr<Mixer> Open(int index, const QString& deviceName) = 0;
    // The ALSA mixers, unless a host or test set its own (not owned; nullptr restores ALSA).
    static MixerSystem& System();
    static void SetSystem(MixerSystem* system);
};

// A fixed-size name field as text: up to its first NUL (all of it when there is none).
QString FieldText(std::span<const char> field);
void SetFieldText(std::span<char> field, const QByteArray& text);

// The first control of controlType on the destination of componentType; false when there is none.
bool GetMixerControl(Mixer& mixer, std::uint32_t componentType, std::uint32_t controlType,
                     MixerControl& control);
// Sets one value of a control (one channel, no items); true on success.
bool SetMixerControlValue(Mixer& mixer, const MixerControl& control, std::int32_t value);

} // namespace kelvane::mixer
