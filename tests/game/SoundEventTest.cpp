// Each event of play starts its sound, once, where it happens; a game whose pack has no sounds starts
// none and plays as before.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "objects/Bombe.h"
#include "objects/Fighter.h"
#include "objects/Gegner.h"
#include "objects/Munition.h"
#include "objects/SoundIds.h"
#include "objects/Wall.h"
#include "toolkit/KeyEvent.h"
#include "toolkit/SoundBoard.h"

namespace {

Rectangle At(int32_t x, int32_t y) {
    return Rectangle(Point(x, y), Point(x, y));
}

class SoundEventTest : public GameTest {
public:
    using GameTest::pWin;

    void SetUp() override {
        GameTest::SetUp();
        // A sound for every id the game plays, so that each start is seen.
        std::map<uint16_t, Sound> aSounds;
        for (uint16_t nId : snd::ALL)
            aSounds[nId].aSamples = {1};
        std::string aWhy;
        ASSERT_TRUE(SoundBoard::SetSounds(aSounds, aWhy)) << aWhy;
    }
    void TearDown() override {
        // The next test of this program starts without sounds, unmuted, as a game without them does.
        std::string aWhy;
        SoundBoard::SetMuted(false);
        SoundBoard::SetSounds({}, aWhy);
        GameTest::TearDown();
    }
    void PastCaptionOnAnEmptyField() {
        StartPlayPastCaption();
        EmptyField();
        pWin->pWall->ClearAll();
        Wait(200); // past the restart gap of every sound so far
        aRecorder.aSounds.clear();
        aRecorder.aBoxes.clear();
    }
    // An enemy of nKind one hit short of nHitsLeft, whose hit rectangle holds (210, 210).
    void Enemy(uint16_t nKind, int32_t nHitsLeft) {
        pWin->pGegner->InsertGegner(nKind, 100, 100);
        GegnerEntry* p = pWin->pGegner->GetEntry(pWin->pGegner->Count() - 1);
        p->aHitRect = Rectangle(200, 200, 230, 220);
        p->nHits = p->nHitsNeeded - nHitsLeft;
    }
    void RocketAt(int32_t x, int32_t y) {
        pWin->pMunition->Start(Point(x, y));
        pWin->pMunition->GetEntry(pWin->pMunition->Count() - 1)->aKoll = At(x, y);
    }
};

TEST_F(SoundEventTest, IntroAndCaptionPlayTheirSoundsAtTheirSteps) {
    StartPlay();
    // Picking a pilot, the click that starts play, and the caption's first step in its first frame.
    EXPECT_EQ(aRecorder.aSounds, (std::vector<uint16_t>{snd::PILOT_PICKED, snd::START, snd::CAPTION_STEP}));
    Wait(1000);
    Wait(1000);
    EXPECT_EQ(aRecorder.aSounds, (std::vector<uint16_t>{snd::PILOT_PICKED, snd::START, snd::CAPTION_STEP,
                                                        snd::CAPTION_STEP + 1, snd::CAPTION_STEP + 2}));
    Wait(1000); // the caption's silent last step
    EXPECT_EQ(aRecorder.aSounds.size(), 5u);
}

TEST_F(SoundEventTest, EachHitOfTheCollisionPassPlaysItsSound) {
    struct Case {
        const char* pName;
        std::function<void(SoundEventTest&)> aPlace;
        std::vector<uint16_t> aSounds; // started by the pass
    };
    const Case aCases[] = {
        {"rocket in an enemy that takes more hits",
         [](SoundEventTest& t) { t.Enemy(3, 2), t.RocketAt(210, 210); },
         {snd::ENEMY_HIT}},
        {"rocket destroying kind 0",
         [](SoundEventTest& t) { t.Enemy(0, 1), t.RocketAt(210, 210); },
         {snd::ENEMY_DESTROYED}},
        {"rocket destroying kind 1",
         [](SoundEventTest& t) { t.Enemy(1, 1), t.RocketAt(210, 210); },
         {snd::ENEMY_DESTROYED + 1}},
        {"rocket destroying kind 2",
         [](SoundEventTest& t) { t.Enemy(2, 1), t.RocketAt(210, 210); },
         {snd::ENEMY_DESTROYED + 2}},
        {"rocket destroying kind 3",
         [](SoundEventTest& t) { t.Enemy(3, 1), t.RocketAt(210, 210); },
         {snd::ENEMY_DESTROYED + 3}},
        {"rocket destroying kind 4",
         [](SoundEventTest& t) { t.Enemy(4, 1), t.RocketAt(210, 210); },
         {snd::ENEMY_DESTROYED + 4}},
        {"rocket in a wall block",
         [](SoundEventTest& t) {
             t.pWin->pWall->InsertWall(Point(64, 0)); // hit box x 64 to 96, y 392 to 408
             t.RocketAt(70, 400);
         },
         {snd::WALL_HIT}},
        {"bomb in the ship",
         [](SoundEventTest& t) {
             t.pWin->pBombe->InsertBombe(Point(306, 440));
             t.pWin->pBombe->GetEntry(t.pWin->pBombe->Count() - 1)->aKoll = At(310, 450);
         },
         {snd::SHIP_HIT}},
        {"two bombs in the ship at once: one explosion",
         [](SoundEventTest& t) {
             for (int32_t x : {310, 320}) {
                 t.pWin->pBombe->InsertBombe(Point(x - 4, 440));
                 t.pWin->pBombe->GetEntry(t.pWin->pBombe->Count() - 1)->aKoll = At(x, 450);
             }
         },
         {snd::SHIP_HIT}},
        {"rocket that hits nothing", [](SoundEventTest& t) { t.RocketAt(600, 300); }, {}},
    };
    for (const Case& r : aCases) {
        SCOPED_TRACE(r.pName);
        TearDown();
        SetUp();
        PastCaptionOnAnEmptyField();
        r.aPlace(*this);
        // A rocket placed by the test was fired, with its sound; only the pass's sounds count here.
        Wait(SoundBoard::RESTART_GAP_MS);
        aRecorder.aSounds.clear();
        pWin->Kollision();
        EXPECT_EQ(aRecorder.aSounds, r.aSounds);
    }
}

TEST_F(SoundEventTest, FiringPausingAndTheCannonsSequence) {
    PastCaptionOnAnEmptyField();
    pWin->KeyInput(KeyEvent(KEY_SPACE));
    EXPECT_EQ(aRecorder.aSounds, (std::vector<uint16_t>{snd::ROCKET_FIRED}));
    Wait(100);
    pWin->KeyInput(KeyEvent(KEY_P));
    pWin->KeyInput(KeyEvent(KEY_P));
    EXPECT_EQ(aRecorder.aSounds, (std::vector<uint16_t>{snd::ROCKET_FIRED, snd::PAUSE, snd::RESUME}));

    // A cannon enemy far from the ship that always starts its sequence: it charges, and fires at the
    // end of its third step of three frames, seven frames later (a step counts its first frame too).
    pWin->pMunition->ClearAll();
    pWin->pGegner->ClearAll();
    pWin->pGegner->InsertGegner(4, 10, 0);
    pWin->pGegner->nBombThreshold = 32768;
    aRecorder.aSounds.clear();
    const uint32_t nFrame = uint32_t(pWin->nFrameTimeout);
    Wait(nFrame);
    EXPECT_EQ(aRecorder.aSounds, (std::vector<uint16_t>{snd::CANNON_CHARGE}));
    Wait(6 * nFrame);
    EXPECT_EQ(aRecorder.aSounds, (std::vector<uint16_t>{snd::CANNON_CHARGE}))
        << "no shot before the third step ends";
    Wait(nFrame);
    EXPECT_EQ(aRecorder.aSounds, (std::vector<uint16_t>{snd::CANNON_CHARGE, snd::CANNON_SHOT}));
}

TEST_F(SoundEventTest, ClearedLevelPlaysBeforeItsBoxAndMStopsEverySound) {
    PastCaptionOnAnEmptyField();
    pWin->pGegner->ClearAll();
    WaitAnsweringBoxes(200);
    ASSERT_EQ(aRecorder.aBoxes.size(), 1u);
    ASSERT_GE(aRecorder.aSounds.size(), 1u);
    EXPECT_EQ(aRecorder.aSounds[0], snd::LEVEL_CLEARED);

    Wait(3000); // level 2's caption runs out
    aRecorder.aSounds.clear();
    pWin->KeyInput(KeyEvent(KEY_M));
    EXPECT_TRUE(SoundBoard::IsMuted());
    pWin->KeyInput(KeyEvent(KEY_SPACE));
    EXPECT_TRUE(aRecorder.aSounds.empty());
    EXPECT_EQ(pWin->pMunition->Count(), 1u) << "muted, the rocket still flies";
    pWin->KeyInput(KeyEvent(KEY_M));
    Wait(100);
    pWin->KeyInput(KeyEvent(KEY_SPACE));
    EXPECT_EQ(aRecorder.aSounds, (std::vector<uint16_t>{snd::ROCKET_FIRED}));
}

} // namespace
