// The collision pass: run directly on a prepared field, and through real frames.
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "objects/Bombe.h"
#include "objects/Explosion.h"
#include "objects/Fighter.h"
#include "objects/Gegner.h"
#include "objects/Munition.h"
#include "objects/Wall.h"
#include "status/ScoreWindow.h"
#include "toolkit/KeyEvent.h"

namespace {
Rectangle At(int32_t x, int32_t y) {
    return Rectangle(Point(x, y), Point(x, y));
}
} // namespace

class CollisionTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        StartPlayPastCaption();
        EmptyField();
        pWin->pWall->ClearAll();
        pWin->pScoreWin->nRockets = 9; // a value no pass sets
        aRecorder.aBoxes.clear();
    }
    // A rocket whose collision point is (x, y).
    void Rocket(int32_t x, int32_t y) {
        pWin->pMunition->Start(Point(x, y));
        pWin->pMunition->GetEntry(pWin->pMunition->Count() - 1)->aKoll = At(x, y);
    }
    // An enemy of nKind far from the wall and the ship whose hit rectangle is rHit.
    void Enemy(uint16_t nKind, const Rectangle& rHit) {
        pWin->pGegner->InsertGegner(nKind, 100, 100);
        pWin->pGegner->GetEntry(pWin->pGegner->Count() - 1)->aHitRect = rHit;
    }
};

namespace {

// One row per projectile and what it can hit: the pass must both damage the target and use up the
// projectile. Each row places one projectile and one target on the emptied field.
struct HitCase {
    const char* pName;
    void (*pPlace)(MyWindow& rWin);
    bool (*pTargetHit)(const MyWindow& rWin);
    bool bRocket; // the projectile is a rocket, else a bomb
};

void PrintTo(const HitCase& rCase, std::ostream* pOut) {
    *pOut << rCase.pName;
}

// A rocket whose collision point is (x, y).
void PlaceRocket(MyWindow& rWin, int32_t x, int32_t y) {
    rWin.pMunition->Start(Point(x, y));
    rWin.pMunition->GetEntry(rWin.pMunition->Count() - 1)->aKoll = At(x, y);
}

// A bomb whose collision point is (x, y).
void PlaceBomb(MyWindow& rWin, int32_t x, int32_t y) {
    rWin.pBombe->InsertBombe(Point(x - 4, y - 10));
    rWin.pBombe->GetEntry(rWin.pBombe->Count() - 1)->aKoll = At(x, y);
}

const HitCase kHitCases[] = {
    {"RocketInAnEnemy",
     [](MyWindow& w) {
         w.pGegner->InsertGegner(3, 100, 100); // five hits destroy a kind-3 enemy
         w.pGegner->GetEntry(w.pGegner->Count() - 1)->aHitRect = Rectangle(200, 200, 230, 220);
         PlaceRocket(w, 210, 210);
     },
     [](const MyWindow& w) { return w.pGegner->GetEntry(w.pGegner->Count() - 1)->nHits == 1; }, true},
    {"RocketInAWallBlock",
     [](MyWindow& w) {
         w.pWall->InsertWall(Point(64, 0)); // hit box x 64 to 96, y 392 to 408
         PlaceRocket(w, 70, 400);
     },
     [](const MyWindow& w) { return w.pWall->GetEntry(0)->nStage == 1; }, true},
    {"RocketInABomb",
     [](MyWindow& w) {
         w.pBombe->InsertBombe(Point(405, 205));
         PlaceRocket(w, 410, 210);
     },
     [](const MyWindow& w) { return w.pBombe->Count() == 0 && w.pExplosion->Count() == 1; }, true},
    {"BombInAWallBlock",
     [](MyWindow& w) {
         w.pWall->InsertWall(Point(64, 0));
         PlaceBomb(w, 70, 400);
     },
     [](const MyWindow& w) { return w.pWall->GetEntry(0)->nStage == 1; }, false},
    {"BombInTheShip", [](MyWindow& w) { PlaceBomb(w, 310, 450); }, // the ship stands at (300, 440)
     [](const MyWindow& w) { return w.bFighterHit && w.pFighter->nState == Fighter::STATE_DESTROYED; },
     false},
};

} // namespace

class CollisionPairs : public CollisionTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(CollisionPairs, TargetTakesTheHitAndTheProjectileIsUsedUp) {
    const HitCase& rCase = GetParam();
    rCase.pPlace(*pWin);
    ASSERT_EQ(pWin->pMunition->Count(), rCase.bRocket ? 1u : 0u);
    pWin->Kollision();
    EXPECT_TRUE(rCase.pTargetHit(*pWin)) << "the target was not hit";
    if (rCase.bRocket)
        EXPECT_EQ(pWin->pMunition->Count(), 0u) << "the rocket flies on";
    else
        EXPECT_EQ(pWin->pBombe->Count(), 0u) << "the bomb falls on";
}

INSTANTIATE_TEST_SUITE_P(Pairs, CollisionPairs, ::testing::ValuesIn(kHitCases),
                         [](const ::testing::TestParamInfo<HitCase>& r) {
                             return std::string(r.param.pName);
                         });

TEST_F(CollisionTest, RocketDestroysAnEnemyAndABombInOnePass) {
    Enemy(2, Rectangle(200, 200, 230, 220));
    pWin->pGegner->GetEntry(1)->nHits = 2; // the third hit destroys a kind-2 enemy
    pWin->pBombe->InsertBombe(Point(205, 205));
    Rocket(210, 210);
    pWin->Kollision();
    EXPECT_EQ(pWin->nScore, 150);
    EXPECT_EQ(pWin->pScoreWin->nScore, 150);
    EXPECT_EQ(pWin->pGegner->Count(), 1u) << "only the far enemy is left";
    EXPECT_EQ(pWin->pBombe->Count(), 0u);
    EXPECT_EQ(pWin->pMunition->Count(), 0u);
    EXPECT_EQ(pWin->pExplosion->Count(), 2u);
    EXPECT_FALSE(pWin->bLevelCleared);
}

TEST_F(CollisionTest, HitThatDoesNotDestroySpendsTheRocketButPaysNothing) {
    Enemy(3, Rectangle(200, 200, 230, 220));
    pWin->nScore = 40;
    pWin->pScoreWin->nScore = 7; // untouched unless the pass shows a new score
    Rocket(210, 210);
    pWin->Kollision();
    EXPECT_EQ(pWin->nScore, 40);
    EXPECT_EQ(pWin->pScoreWin->nScore, 7);
    EXPECT_EQ(pWin->pGegner->GetEntry(1)->nHits, 1);
    EXPECT_EQ(pWin->pMunition->Count(), 0u);
    EXPECT_EQ(pWin->pExplosion->Count(), 1u);
}

TEST_F(CollisionTest, RocketGaugeIsComparedWithTheRocketsInFlightAtTheStart) {
    const struct {
        int nInFlight, nSpent;
        int nShown; // 9: SetRockets not called
    } aPasses[] = {
        {0, 0, 5}, // nothing in flight: 5 available against 0
        {3, 1, 9}, // 3 at the start, 2 left: 3 available equals 3
        {2, 0, 3}, // the next pass catches up
        {5, 0, 0}, {4, 4, 5},
    };
    for (const auto& c : aPasses) {
        pWin->pMunition->ClearAll();
        pWin->pScoreWin->nRockets = 9;
        for (int i = 0; i < c.nInFlight; ++i)
            Rocket(20 + 10 * i, 300);
        for (int i = 0; i < c.nSpent; ++i)
            pWin->pMunition->GetEntry(uint32_t(i))->nState = 0;
        pWin->Kollision();
        EXPECT_EQ(pWin->pScoreWin->nRockets, c.nShown)
            << c.nInFlight << " in flight, " << c.nSpent << " spent";
    }
}

TEST_F(CollisionTest, BombInAWallBlockAndInTheShipDoesBoth) {
    pWin->pWall->InsertWall(Point(288, 0));
    pWin->pWall->GetEntry(0)->aPos.Y() = 445; // hit box y 437 to 453, over the ship's box
    pWin->pBombe->InsertBombe(Point(306, 440));
    pWin->pBombe->GetEntry(0)->aKoll = At(310, 450);
    pWin->Kollision();
    EXPECT_EQ(pWin->pWall->GetEntry(0)->nStage, 1);
    EXPECT_TRUE(pWin->bFighterHit);
    EXPECT_EQ(pWin->pFighter->nState, Fighter::STATE_DESTROYED);
    EXPECT_EQ(pWin->pBombe->Count(), 0u);
    EXPECT_EQ(pWin->pGegner->Count(), 0u) << "a hit ship empties the formation";
    EXPECT_FALSE(pWin->bLevelCleared) << "emptied after the formation's removal step";
    pWin->Kollision();
    EXPECT_TRUE(pWin->bLevelCleared) << "the next pass finds the formation empty";
}

TEST_F(CollisionTest, EnemyContactWithTheShipEmptiesEveryListAtOnce) {
    pWin->pGegner->InsertGegner(0, 305, 430); // contact point (320, 450) inside the ship
    pWin->pBombe->InsertBombe(Point(10, 10));
    Rocket(20, 300);
    pWin->Kollision();
    EXPECT_TRUE(pWin->bFighterHit);
    EXPECT_TRUE(pWin->bLevelCleared);
    EXPECT_EQ(pWin->pGegner->Count(), 0u);
    EXPECT_EQ(pWin->pBombe->Count(), 0u);
    EXPECT_EQ(pWin->pMunition->Count(), 0u);
    EXPECT_EQ(pWin->pExplosion->Count(), 1u) << "the ship's explosion";
    EXPECT_FALSE(pWin->aDlgTimer.IsActive()) << "the dialog waits for the explosion";
}

TEST_F(CollisionTest, EnemyThatReachesTheShipsRowBesideItStrikesTheShip) {
    // The ship stands at (300, 440); a kind-0 enemy's contact point is 15 right of and 20 below its
    // top-left corner.
    const struct {
        int32_t x, y;
        bool bHit;
    } aCases[] = {
        {10, 419, false}, // contact point (25, 439): one pixel above the row
        {10, 420, true},  // (25, 440): on the row, far to the left
        {600, 430, true}, // (615, 450): in the row, far to the right
        {10, 470, true},  // (25, 490): already past it
    };
    for (const auto& c : aCases) {
        pWin->pFighter->Init();
        pWin->bFighterHit = false;
        pWin->bLevelCleared = false;
        pWin->pExplosion->ClearAll();
        EmptyField();
        pWin->pGegner->InsertGegner(0, uint16_t(c.x), uint16_t(c.y));
        pWin->pBombe->InsertBombe(Point(10, 10));
        pWin->Kollision();
        EXPECT_EQ(pWin->bFighterHit, c.bHit) << "enemy at (" << c.x << ", " << c.y << ")";
        EXPECT_EQ(pWin->pFighter->nState, c.bHit ? Fighter::STATE_DESTROYED : Fighter::STATE_STRAIGHT);
        EXPECT_EQ(pWin->pGegner->Count(), c.bHit ? 0u : 2u);
        EXPECT_EQ(pWin->pBombe->Count(), c.bHit ? 0u : 1u);
        EXPECT_EQ(pWin->pExplosion->Count(), c.bHit ? 1u : 0u) << "only the ship explodes";
    }
}

TEST_F(CollisionTest, EnemyCrushesTheWallBlocksItReaches) {
    pWin->pWall->InsertWall(Point(64, 0));
    pWin->pGegner->InsertGegner(0, 60, 380); // contact point (75, 400)
    pWin->Kollision();
    EXPECT_EQ(pWin->pWall->GetEntry(0)->nStage, Wall::STAGE_GONE);
}

TEST_F(CollisionTest, DialogTimerNeverStartsWhileTheDialogsRun) {
    pWin->pGegner->ClearAll();
    pWin->bDialogRunning = true;
    pWin->Kollision();
    EXPECT_TRUE(pWin->bLevelCleared);
    EXPECT_FALSE(pWin->aDlgTimer.IsActive());
    pWin->bDialogRunning = false;
    pWin->Kollision();
    EXPECT_TRUE(pWin->aDlgTimer.IsActive());
}

TEST_F(CollisionTest, RocketFlightDestroysAnEnemyAndTheLevelGoesOn) {
    // The rocket's point is at y 350 in the tenth frame after the shot; the enemy, marching right
    // from x 195, then spans x 285 to 315 with its hit rectangle at y 342 to 358.
    pWin->pGegner->InsertGegner(0, 195, 340);
    pBackend->QueueKey(KEY_SPACE);
    pBackend->RunSteps();
    Wait(900);
    EXPECT_EQ(pWin->nScore, 0);
    EXPECT_EQ(pWin->pGegner->Count(), 2u);
    Wait(100);
    EXPECT_EQ(pWin->nScore, 50);
    EXPECT_EQ(pWin->pScoreWin->nScore, 50);
    EXPECT_EQ(pWin->pGegner->Count(), 1u);
    EXPECT_EQ(pWin->pMunition->Count(), 0u);
    EXPECT_EQ(pWin->pExplosion->Count(), 1u);
    EXPECT_EQ(pWin->pScoreWin->nRockets, 5);
    EXPECT_FALSE(pWin->bLevelCleared);
}

TEST_F(CollisionTest, DialogTimerStartsInThePassAfterTheLastExplosionIsGone) {
    pWin->pGegner->GetEntry(0)->aHitRect = Rectangle(0, 0, 40, 40);
    Rocket(20, 20); // destroys the only enemy, a kind 3 one, with its fifth hit
    pWin->pGegner->GetEntry(0)->nHits = 4;
    pWin->Kollision();
    ASSERT_TRUE(pWin->bLevelCleared);
    ASSERT_EQ(pWin->pExplosion->Count(), 1u);
    // The explosion shows in the next seven frames and is removed in the eighth.
    for (int nFrame = 1; nFrame <= 7; ++nFrame) {
        Wait(100);
        EXPECT_FALSE(pWin->aDlgTimer.IsActive()) << "frame " << nFrame;
        EXPECT_TRUE(aRecorder.aBoxes.empty()) << "frame " << nFrame;
    }
    pBackend->QueueWait(100);
    pBackend->QueueCall([this] { EXPECT_TRUE(pWin->aDlgTimer.IsActive()) << "frame 8"; });
    pBackend->QueueWait(10);
    pBackend->QueueOk();
    pBackend->RunSteps();
    ASSERT_EQ(aRecorder.aBoxes.size(), 1u);
    EXPECT_EQ(aRecorder.aBoxes[0].aText, text::kClearedPre + "1" + text::kClearedPost);
}

TEST_F(CollisionTest, LevelEndsEvenWhenFramesAreShorterThanTheDialogTimer) {
    pWin->nFrameTimeout = 1;
    pWin->aPaintTimer.SetTimeout(1);
    pWin->pGegner->ClearAll();
    pBackend->QueueWait(50);
    pBackend->QueueOk();
    pBackend->RunSteps();
    ASSERT_EQ(aRecorder.aBoxes.size(), 1u) << "a 1 ms frame must not keep postponing the 10 ms dialog timer";
    EXPECT_EQ(pWin->nLevel, 2);
}
