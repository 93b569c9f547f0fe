// A mixer the test fills: destination 0 plays, destination 1 records, with a multiplexer over its
// source lines and a volume per line; and a mixer system that hands out such mixers by device index.
#pragma once

#include "platform/mixer/mixer.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace kelvane::testing {

using namespace kelvane::mixer;

// One source line of the recording destination; volume needs at least channels entries, since
// volume writes copy into it by channel.
struct FakeLine {
    QByteArray name;
    std::uint32_t type;
    std::uint32_t channels;
    std::vector<std::int32_t> volume;
};

class FakeMixer final : public Mixer {
public:
    std::vector<FakeLine> sources;
    // Its size is the item count the multiplexer control reports.
    std::vector<std::int32_t> mux; // one value per item
    // The channel count of each volume write, in order.
    std::vector<int> setVolumeChannels;
    int DestinationCount() override { return 2; }
    int GetDestinationLine(int d, MixerLine* line) override {
        if (d < 0 || d > 1)
            return kErrorInvalidLine;
        *line = {};
        line->dwDestination = std::uint32_t(d);
        // Destination IDs are offset from source IDs, which are plain source indexes, so the
        // recording destination is 0xFFFF0001, the ID GetLineControls expects for the multiplexer.
        line->dwLineID = 0xFFFF0000u + std::uint32_t(d);
        line->dwComponentType = d == 1 ? kComponentDstWaveIn : 4;
        // Only destination 1 connects the source lines and has a control.
        line->cConnections = d == 1 ? std::uint32_t(sources.size()) : 0;
        line->cControls = d == 1 ? 1 : 0;
        return kNoError;
    }
    int GetSourceLine(int d, int s, MixerLine* line) override {
        if (d != 1 || s < 0 || s >= int(sources.size()))
            return kErrorInvalidLine;
        *line = {};
        line->dwDestination = 1;
        line->dwSource = std::uint32_t(s);
        line->dwLineID = std::uint32_t(s);
        line->dwComponentType = sources[std::size_t(s)].type;
        line->cChannels = sources[std::size_t(s)].channels;
        // szName is cleared above, and at most 64 bytes of the name are copied in.
        std::memcpy(line->szName.data(), sources[std::size_t(s)].name.constData(),
                    std::min<std::size_t>(64, std::size_t(sources[std::size_t(s)].name.size())));
        return kNoError;
    }
    int GetLineByComponentType(std::uint32_t type, MixerLine* line) override {
        return type == kComponentDstWaveIn ? GetDestinationLine(1, line) : kErrorInvalidLine;
    }
    // Control IDs are 1 for the multiplexer and 100 plus the source index for a source's volume;
    // the detail calls map an ID back to its line through id - 100.
    int GetLineControls(std::uint32_t lineId, std::uint32_t type, int,
                        std::vector<MixerControl>* controls) override {
        controls->clear();
        MixerControl c;
        if (lineId == 0xFFFF0001u && type == kControlMux) {
            c.dwControlID = 1;
            c.dwControlType = kControlMux;
            c.cMultipleItems = std::uint32_t(mux.size());
        } else if (lineId < sources.size() && type == kControlVolume) {
            c.dwControlID = 100 + lineId;
            c.dwControlType = kControlVolume;
        } else {
            return kErrorInvalidControl;
        }
        controls->push_back(c);
        return kNoError;
    }
    int GetControlDetails(std::uint32_t id, int channels, int items,
                          std::span<std::int32_t> values) override {
        if (id == 1) {
            for (int i = 0; i < items; ++i)
                values[std::size_t(i)] = mux[std::size_t(i)];
            return kNoError;
        }
        const auto& v = sources[id - 100].volume;
        for (int ch = 0; ch < channels; ++ch)
            values[std::size_t(ch)] = v[std::size_t(ch)];
        return kNoError;
    }
    int SetControlDetails(std::uint32_t id, int channels, int items,
                          std::span<const std::int32_t> values) override {
        if (id == 1) {
            // The multiplexer is replaced by the first items values, so its size can change.
            mux.assign(values.begin(), values.begin() + items);
            return kNoError;
        }
        // A write for more channels than the line has fails; fewer succeed and change only the
        // first channels.
        if (channels > int(sources[id - 100].channels))
            return kErrorInvalidParam; // a record larger than the line
        setVolumeChannels.push_back(channels);
        std::copy(values.begin(), values.begin() + channels, sources[id - 100].volume.begin());
        return kNoError;
    }
};

class FakeMixers final : public MixerSystem {
public:
    std::map<int, std::unique_ptr<FakeMixer>> mixers; // by device index; handed over when opened
    // A mixer is moved out on its first Open; its slot then holds an empty pointer, so opening
    // that index again returns nullptr.
    std::unique_ptr<Mixer> Open(int index, const QString&) override {
        const auto it = mixers.find(index);
        if (it == mixers.end() || !it->second)
            return nullptr;
        return std::move(it->second);
    }
};

} // namespace kelvane::testing
