// The keyboard's steering keys at the game's pace, on SDL's tick clock handed in: a press goes on at
// once, the desktop's repeats of it are dropped, and the repeats come a step after kRepeatDelayMs, then
// every kRepeatIntervalMs, until the key goes up or the keyboard goes to another program.
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "backend/sdl/SdlPads.h"
#include "toolkit/KeyEvent.h"

namespace {
// The times in [nFrom, nTo) at which Repeat, asked every millisecond, gives a key, and the keys.
struct Steps {
    std::vector<uint64_t> aAt;
    std::vector<uint16_t> aKeys;
};
Steps RepeatsBetween(SdlPads& rPads, uint64_t nFrom, uint64_t nTo) {
    Steps aSteps;
    for (uint64_t t = nFrom; t < nTo; ++t) {
        std::vector<BackendEvent> aEvents;
        rPads.Repeat(aEvents, t);
        for (const BackendEvent& r : aEvents) {
            EXPECT_TRUE(r.bRepeat) << "at " << t;
            aSteps.aAt.push_back(t);
            aSteps.aKeys.push_back(r.nCode);
        }
    }
    return aSteps;
}
} // namespace

TEST(SdlHeldKeys, ASteeringKeyRepeatsAtThePadsPaceWhateverTheDesktopSends) {
    SdlPads aPads;
    EXPECT_EQ(aPads.MsToNextWake(1000), UINT64_MAX) << "nothing held, no controller: no wake";
    EXPECT_TRUE(aPads.KeyDown(SDLK_RIGHT, 1000)) << "the press goes on at once";
    EXPECT_EQ(aPads.MsToNextWake(1000), PadRepeat::kRepeatDelayMs);
    EXPECT_EQ(aPads.MsToNextWake(1249), 1u);
    // The desktop repeats after its own delay and at its own rate: dropped.
    for (uint64_t t : {1030u, 1660u, 1700u})
        EXPECT_FALSE(aPads.KeyDown(SDLK_RIGHT, t)) << "desktop repeat at " << t;

    const Steps aSteps = RepeatsBetween(aPads, 1001, 1500);
    const std::vector<uint64_t> aWant = {1250, 1290, 1330, 1370, 1410, 1450, 1490};
    EXPECT_EQ(aSteps.aAt, aWant);
    EXPECT_EQ(aSteps.aKeys, std::vector<uint16_t>(aWant.size(), KEY_RIGHT));

    aPads.KeyUp(SDLK_RIGHT, 1500);
    EXPECT_EQ(aPads.MsToNextWake(1500), UINT64_MAX);
    EXPECT_TRUE(RepeatsBetween(aPads, 1500, 3000).aAt.empty()) << "released: no repeats";
    EXPECT_TRUE(aPads.KeyDown(SDLK_RIGHT, 3000)) << "a new press after the release goes on";
}

TEST(SdlHeldKeys, OtherKeysKeepTheDesktopsRepeats) {
    SdlPads aPads;
    for (int32_t nKey : {SDLK_UP, SDLK_DOWN, SDLK_SPACE, SDLK_a, SDLK_KP_4}) {
        EXPECT_TRUE(aPads.KeyDown(nKey, 1000)) << "key " << nKey;
        EXPECT_TRUE(aPads.KeyDown(nKey, 1660)) << "the desktop's repeat of key " << nKey;
        EXPECT_EQ(aPads.MsToNextWake(1660), UINT64_MAX) << "key " << nKey;
        aPads.KeyUp(nKey, 1700);
    }
    EXPECT_TRUE(RepeatsBetween(aPads, 1000, 2500).aAt.empty());
}

TEST(SdlHeldKeys, BothSteeringKeysHeldRepeatEachOnItsOwnClock) {
    SdlPads aPads;
    aPads.KeyDown(SDLK_LEFT, 1000);
    aPads.KeyDown(SDLK_RIGHT, 1100);
    const Steps aSteps = RepeatsBetween(aPads, 1001, 1380);
    const std::vector<uint64_t> aWant = {1250, 1290, 1330, 1350, 1370};
    const std::vector<uint16_t> aKeys = {KEY_LEFT, KEY_LEFT, KEY_LEFT, KEY_RIGHT, KEY_LEFT};
    EXPECT_EQ(aSteps.aAt, aWant);
    EXPECT_EQ(aSteps.aKeys, aKeys);
    aPads.KeyUp(SDLK_LEFT, 1380);
    const Steps aAfter = RepeatsBetween(aPads, 1380, 1440);
    EXPECT_EQ(aAfter.aAt, (std::vector<uint64_t>{1390, 1430}));
    EXPECT_EQ(aAfter.aKeys, (std::vector<uint16_t>{KEY_RIGHT, KEY_RIGHT})) << "the other keeps its pace";
}

TEST(SdlHeldKeys, TheKeyboardGoneStopsTheRepeatsAndTheNextPressTakesThemUp) {
    SdlPads aPads;
    aPads.KeyDown(SDLK_LEFT, 1000);
    aPads.KeyboardLost(1100);
    EXPECT_EQ(aPads.MsToNextWake(1100), UINT64_MAX);
    EXPECT_TRUE(RepeatsBetween(aPads, 1100, 2000).aAt.empty()) << "no release will come: no repeats";
    // Back with the key still down: the desktop's next repeat goes on and the pace starts again.
    EXPECT_TRUE(aPads.KeyDown(SDLK_LEFT, 2000));
    EXPECT_FALSE(aPads.KeyDown(SDLK_LEFT, 2040));
    EXPECT_EQ(RepeatsBetween(aPads, 2001, 2300).aAt, (std::vector<uint64_t>{2250, 2290}));
}

TEST(SdlHeldKeys, ALateWakeGivesOneStepNotTheMissedOnes) {
    SdlPads aPads;
    aPads.KeyDown(SDLK_LEFT, 1000);
    std::vector<BackendEvent> aEvents;
    aPads.Repeat(aEvents, 2000); // a second late
    EXPECT_EQ(aEvents.size(), 1u);
    EXPECT_EQ(aPads.MsToNextWake(2000), PadRepeat::kRepeatIntervalMs / 2) << "and not at once again";
}
