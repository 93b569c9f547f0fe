// The sector reader; see cd_sectors.h.
#include "platform/cdaudio/cd_sectors.h"

#include "platform/cdaudio/cd_source.h"

#include <utility>

namespace kelvane::cdaudio {

namespace {

// 1176 samples of two bytes fill one 2352-byte raw sector, so a single-sector read fills out
// exactly.
static_assert(kSamplesPerSector * 2 == CDIO_CD_FRAMESIZE_RAW);

constexpr int kDriveTries = 3; // reads of one drive sector before it is silence

class PlainSectors final : public SectorReader {
public:
    PlainSectors(CdIo_t* cdio, int tries, StopQuery stopped)
        : cdio_(cdio), tries_(tries), stopped_(std::move(stopped)) {}
    // The reader owns the handle and destroys it; copying is deleted so that it is destroyed only
    // once.
    ~PlainSectors() override { cdio_destroy(cdio_); }
    PlainSectors(const PlainSectors&) = delete;
    PlainSectors& operator=(const PlainSectors&) = delete;

    bool read(std::int32_t lsn, std::span<std::int16_t, kSamplesPerSector> out) override {
        // The stop query is asked before each try, so a stopped reader makes no new attempt once
        // the current read returns.
        for (int i = 0; i < tries_ && !stopped_(); ++i) {
            if (cdio_read_audio_sectors(cdio_, out.data(), lsn, 1) == DRIVER_OP_SUCCESS)
                return true;
        }
        // Reached after every try fails or after a stop; the caller plays silence for this sector.
        return false;
    }

private:
    CdIo_t* cdio_;
    int tries_;
    StopQuery stopped_;
};

} // namespace

std::unique_ptr<SectorReader> OpenSectorReader(const QByteArray& source, StopQuery stopped) {
    CdIo_t* cdio = OpenCdSource(source);
    if (!cdio)
        return nullptr;
    // An image gets one try per sector and a drive gets kDriveTries (3).
    return std::make_unique<PlainSectors>(cdio, IsImageFile(cdio) ? 1 : kDriveTries, std::move(stopped));
}

} // namespace kelvane::cdaudio
