// The sector reader on cue/bin images: it gives every sector exactly, reports a sector past the
// end of a .bin cut short after opening as unreadable, and tries no more once told to stop.
#include "platform/cdaudio/cd_image.h"
#include "platform/cdaudio/cd_sectors.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <atomic>

namespace kelvane::cdaudio {
namespace {

using kelvane::testing::CdSample;
using kelvane::testing::kCdSectorBytes;
using kelvane::testing::MakeCdImage;

TEST(CdSectors, ReadsEverySectorAndReportsWhatItCannotRead) {
    QTemporaryDir dir;
    const QByteArray source = QFile::encodeName(MakeCdImage(dir.path(), "disc", {200}));
    std::atomic<bool> stop{false};
    auto reader = OpenSectorReader(source, [&stop] { return stop.load(); });
    ASSERT_NE(reader, nullptr);
    // The .bin loses its last half once the disc is open, as a file cut short under a player.
    ASSERT_TRUE(QFile::resize(dir.path() + "/disc.bin", 100 * kCdSectorBytes));

    std::array<std::int16_t, kSamplesPerSector> sector{};
    for (std::int32_t lsn = 0; lsn < 200; ++lsn) {
        const bool read = reader->read(lsn, sector);
        ASSERT_EQ(read, lsn < 100) << "sector " << lsn;
        for (std::size_t i = 0; read && i < sector.size(); ++i)
            ASSERT_EQ(sector[i], CdSample(1, lsn * kSamplesPerSector + static_cast<std::int64_t>(i)))
                << "sector " << lsn << " sample " << i;
    }
    stop = true;
    EXPECT_FALSE(reader->read(0, sector));
    EXPECT_EQ(OpenSectorReader(QFile::encodeName(dir.path() + "/missing.cue"), [] { return false; }),
              nullptr);
}

} // namespace
} // namespace kelvane::cdaudio
