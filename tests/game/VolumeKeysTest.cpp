// The volume keys of the game window: 9 quieter, 0 louder, a step of the volume's scale each (3 dB),
// at any moment of the game, never a game key; with a modifier they are no volume keys.
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "objects/Fighter.h"
#include "toolkit/KeyEvent.h"
#include "toolkit/SoundBoard.h"
#include "toolkit/VolumeScale.h"

namespace {

constexpr uint16_t kQuieter = KEY_0 + 9;
constexpr uint16_t kLouder = KEY_0;

class VolumeKeysTest : public GameTest {
protected:
    void TearDown() override {
        SoundBoard::SetVolume(100);
        SoundBoard::SetMuted(false);
        GameTest::TearDown();
    }
    void Press(uint16_t nCode) {
        pBackend->QueueKey(nCode);
        pBackend->RunSteps();
    }
};

TEST_F(VolumeKeysTest, StepsDownToOffAndUpToFullInThreeDecibelSteps) {
    // The amplitudes of volume 100, 90, ..., 10, 0: each step 3 dB below the one before.
    const int32_t kDown[] = {71, 50, 35, 25, 18, 13, 9, 6, 4, 0, 0};
    for (int32_t nWant : kDown) {
        Press(kQuieter);
        EXPECT_EQ(SoundBoard::GetVolume(), nWant);
    }
    const int32_t kUp[] = {4, 6, 9, 13, 18, 25, 35, 50, 71, 100, 100};
    for (int32_t nWant : kUp) {
        Press(kLouder);
        EXPECT_EQ(SoundBoard::GetVolume(), nWant);
    }
}

TEST_F(VolumeKeysTest, AVolumeBetweenStepsGoesToTheNextStep) {
    SoundBoard::SetVolume(AmplitudeOfVolume(55));
    Press(kQuieter);
    EXPECT_EQ(SoundBoard::GetVolume(), AmplitudeOfVolume(50));
    SoundBoard::SetVolume(AmplitudeOfVolume(55));
    Press(kLouder);
    EXPECT_EQ(SoundBoard::GetVolume(), AmplitudeOfVolume(60));
}

TEST_F(VolumeKeysTest, WorkWhilePlayingAndMutedAndAreNoGameKeys) {
    StartPlayPastCaption();
    const int32_t x = pWin->pFighter->aPos.X();
    SoundBoard::SetMuted(true);
    Press(kQuieter);
    EXPECT_EQ(SoundBoard::GetVolume(), 71) << "muted, the volume still steps";
    EXPECT_TRUE(SoundBoard::IsMuted()) << "and the sound stays off";
    Press(kLouder);
    EXPECT_EQ(SoundBoard::GetVolume(), 100);
    EXPECT_EQ(pWin->pFighter->aPos.X(), x);
    for (uint16_t nMod : {KEY_SHIFT, KEY_MOD1, KEY_MOD2}) {
        Press(kQuieter | nMod);
        EXPECT_EQ(SoundBoard::GetVolume(), 100) << "with modifier " << nMod;
    }
    for (uint16_t nOther : {uint16_t(KEY_0 + 1), uint16_t(KEY_0 + 8)}) {
        Press(nOther);
        EXPECT_EQ(SoundBoard::GetVolume(), 100) << "key " << nOther;
    }
}

} // namespace
