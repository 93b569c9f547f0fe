// The ALSA mixers: a capture device whose name names no card has no mixer; where the machine has
// cards, each one's recording destination is consistent with its source lines and multiplexer.
#include "platform/mixer/mixer.h"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

using namespace kelvane::mixer;

TEST(AlsaMixer, NoMixerForAnUnknownDevice) {
    EXPECT_EQ(MixerSystem::System().Open(0, QString()), nullptr);
    EXPECT_EQ(MixerSystem::System().Open(0, QStringLiteral("Monitor of nothing at all 0x5e1f")), nullptr);
}

TEST(AlsaMixer, CardsOfThisMachineAreConsistent) {
    int cards = 0;
    for (int card = -1; snd_card_next(&card) == 0 && card >= 0;) {
        char* name = nullptr;
        if (snd_card_get_name(card, &name) != 0)
            continue;
        const QString device = QStringLiteral("Capture on ") + QString::fromLocal8Bit(name);
        free(name);
        auto mixer = MixerSystem::System().Open(card, device);
        if (!mixer)
            continue;
        ++cards;
        MixerLine destination;
        ASSERT_EQ(mixer->GetLineByComponentType(kComponentDstWaveIn, &destination), kNoError);
        EXPECT_EQ(destination.dwComponentType, kComponentDstWaveIn);
        for (std::uint32_t s = 0; s < destination.cConnections; ++s) {
            MixerLine line;
            ASSERT_EQ(mixer->GetSourceLine(int(destination.dwDestination), int(s), &line), kNoError);
            EXPECT_FALSE(FieldText(line.szName).isEmpty());
        }
        MixerControl mux;
        if (GetMixerControl(*mixer, kComponentDstWaveIn, kControlMux, mux)) {
            EXPECT_EQ(mux.cMultipleItems, destination.cConnections);
        }
    }
    if (cards == 0)
        GTEST_SKIP() << "no sound card with a mixer on this machine";
}
