// Level set-up: the built-in levels, the difficulty ramp, bonus lives and generated levels.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <vector>

#include "GameFixture.h"
#include "game/LevelTables.h"
#include "objects/Gegner.h"
#include "objects/Wall.h"
#include "status/ScoreWindow.h"

namespace {
using Kinds = std::map<int32_t, int>; // kind -> number of enemies

// A kind gets its key with its first enemy, so a kind that is absent has no entry at all.
// Comparing two of these maps therefore also fails on a kind that nobody expected.
Kinds KindsOf(const Gegner& r) {
    Kinds a;
    for (uint32_t i = 0; i < r.Count(); ++i)
        ++a[r.GetEntry(i)->nType];
    return a;
}

// Gives the blocks' x positions in entry order, so a comparison checks the order too. The height
// is checked along the way without ending the test, and the full list still comes back.
std::vector<int32_t> WallXs(const Wall& r) {
    std::vector<int32_t> a;
    for (uint32_t i = 0; i < r.Count(); ++i) {
        EXPECT_EQ(r.GetEntry(i)->aPos.Y(), 400);
        a.push_back(r.GetEntry(i)->aPos.X());
    }
    return a;
}

// Both ends of a range count, and a block is 32 pixels wide: {4, 7} gives 128, 160, 192 and 224.
// Columns 0 to 19 span the 640 pixels of the window.
std::vector<int32_t> Blocks(std::initializer_list<std::pair<int, int>> aRanges) {
    std::vector<int32_t> a;
    for (auto [nFirst, nLast] : aRanges)
        for (int j = nFirst; j <= nLast; ++j)
            a.push_back(32 * j);
    return a;
}

// The lowest bit of the first byte is the leftmost column: F0 sets bits 4 to 7, and the second F0
// sets bits 4 to 7 of the next eight columns, which are 12 to 15.
const std::vector<int32_t> kWallA = Blocks({{4, 7}, {12, 15}});          // wall bytes F0 F0 00
const std::vector<int32_t> kWallB = Blocks({{0, 3}, {8, 11}, {16, 19}}); // 0F 0F 0F
const std::vector<int32_t> kWallAll = Blocks({{0, 19}});

// Draws handed out in order by the replaceable generator.
std::vector<int32_t> gDraws;
// Doubles as the count of fed draws used so far, which the tests read.
size_t gNextDraw = 0;
// Past the end of the list each draw is 32767, which leaves a position empty, and the count stays
// at the list's size. A list needs at least one draw below 8200, since a pass that places nothing
// is followed by another.
int32_t NextDraw() {
    return gNextDraw < gDraws.size() ? gDraws[gNextDraw++] : 32767;
}
} // namespace

// Sets levels up by calling InitLevel directly, without playing up to them. The level buffer and
// the generator pointer are shared by the whole program, so each test starts with the buffer
// marked empty and hands the generator back when it ends.
class LevelTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // As in a fresh process: no generated level is stored yet.
        levelpuf[0] = 0;
    }
    void TearDown() override {
        // The pointer outlives the fixture; left alone, later tests would go on drawing from this
        // test's list.
        MyWindow::pfnRandomDraw = &MyWindow::DrawRandom15;
        GameTest::TearDown();
    }
    // InitLevel takes the level from nLevel, so the number has to be set first.
    void SetUpLevel(int32_t nLevel) {
        pWin->nLevel = nLevel;
        pWin->InitLevel();
    }
    // Starts the count again at zero, so gNextDraw tells how many draws were used since the latest
    // feed.
    void FeedDraws(std::vector<int32_t> aDraws) {
        gDraws = std::move(aDraws);
        gNextDraw = 0;
        MyWindow::pfnRandomDraw = &NextDraw;
    }
};

// All levels are set up in the same window, so enemies or blocks left over from the level before
// would show up as wrong counts. Levels 11 to 16 repeat 1 to 6 with enemies of kind 4 added; 17 to
// 19 equal 7 to 9.
TEST_F(LevelTest, BuiltInLevelsPlaceTheirEnemiesAndWallBlocks) {
    const struct {
        int32_t nLevel;
        Kinds aKinds;
        std::vector<int32_t> aWall;
    } aCases[] = {
        {1, {{0, 10}}, kWallA},
        {2, {{1, 10}}, kWallB},
        {3, {{2, 10}}, kWallA},
        {4, {{3, 10}}, kWallB},
        {5, {{0, 6}, {1, 8}, {2, 4}, {3, 3}}, Blocks({{0, 3}, {9, 10}, {16, 19}})},
        {6, {{0, 3}, {1, 3}, {2, 4}, {3, 5}}, Blocks({{4, 15}})},
        {7, {{0, 8}, {1, 2}, {2, 3}, {3, 2}}, Blocks({{0, 8}, {11, 19}})},
        {8, {{1, 10}, {2, 10}}, kWallA},
        {9, {{0, 20}, {1, 10}, {2, 5}, {3, 5}}, kWallB},
        {10, {{0, 42}, {1, 8}, {2, 12}, {3, 2}}, kWallAll},
        {11, {{0, 10}, {4, 1}}, kWallA},
        {12, {{1, 10}, {4, 2}}, kWallB},
        {13, {{2, 10}, {4, 3}}, kWallA},
        {14, {{3, 10}, {4, 4}}, kWallB},
        {15, {{0, 6}, {1, 8}, {2, 4}, {3, 3}, {4, 4}}, Blocks({{0, 3}, {9, 10}, {16, 19}})},
        {16, {{0, 3}, {1, 3}, {2, 4}, {3, 5}, {4, 3}}, Blocks({{4, 15}})},
        {17, {{0, 8}, {1, 2}, {2, 3}, {3, 2}}, Blocks({{0, 8}, {11, 19}})},
        {18, {{1, 10}, {2, 10}}, kWallA},
        {19, {{0, 20}, {1, 10}, {2, 5}, {3, 5}}, kWallB},
    };
    for (const auto& c : aCases) {
        SetUpLevel(c.nLevel);
        EXPECT_EQ(KindsOf(*pWin->pGegner), c.aKinds) << "level " << c.nLevel;
        EXPECT_EQ(WallXs(*pWin->pWall), c.aWall) << "level " << c.nLevel;
    }
}

// The index matters as much as the place: in level 11 the kind 4 enemy comes at index 10, behind
// the ten of kind 0.
TEST_F(LevelTest, EnemiesStandWhereTheirRecordsPlaceThemInTableOrder) {
    const struct {
        int32_t nLevel;
        size_t nIndex;
        int32_t nKind, x, y;
    } aCases[] = {
        {1, 0, 0, 10, 20},     {1, 4, 0, 170, 20},  {1, 5, 0, 30, 50},     {1, 9, 0, 190, 50},
        {11, 10, 4, 100, 200}, {5, 6, 2, 90, 10},   {15, 24, 4, 198, 210}, {6, 9, 1, 50, 90},
        {9, 39, 0, 190, 230},  {9, 30, 3, 10, 200}, {10, 0, 0, 5, 5},      {10, 28, 3, 145, 110},
        {10, 63, 0, 250, 250},
    };
    for (const auto& c : aCases) {
        SetUpLevel(c.nLevel);
        // Ends the test before an index past the last enemy is used to fetch an entry.
        ASSERT_LT(c.nIndex, pWin->pGegner->Count()) << "level " << c.nLevel;
        const GegnerEntry* p = pWin->pGegner->GetEntry(uint32_t(c.nIndex));
        EXPECT_EQ(p->nType, c.nKind) << "level " << c.nLevel << " enemy " << c.nIndex;
        EXPECT_EQ(p->aPos, Point(c.x, c.y)) << "level " << c.nLevel << " enemy " << c.nIndex;
    }
}

// Set-up changes the current values instead of working them out from the level number, so the
// levels must run from 1 upwards without gaps. The threshold gains 10 per level after the first:
// level 60 has 200 + 59 * 10 = 790. The step gains 2 on every tenth level and, above 40, on each
// level until it reaches 30.
TEST_F(LevelTest, DifficultyRampsWithEveryLevelSetUp) {
    struct Values {
        int32_t nBombThreshold, nStepY, nFrameTimeout;
    };
    std::map<int32_t, Values> aSlow, aFast;
    for (bool bFast : {false, true}) {
        // The pass before has left all three values at their level 60 state, so each pass puts the
        // starting values back.
        pWin->pGegner->nBombThreshold = 200;
        pWin->pGegner->nStepY = 10;
        pWin->nFrameTimeout = bFast ? 30 : 100;
        for (int32_t nLevel = 1; nLevel <= 60; ++nLevel) {
            SetUpLevel(nLevel);
            (bFast ? aFast : aSlow)[nLevel] = {pWin->pGegner->nBombThreshold, pWin->pGegner->nStepY,
                                               pWin->nFrameTimeout};
        }
    }
    // The timeout loses 2 per level and stops at 1: slow mode has 100 - 98 = 2 at level 50 and
    // would reach 0 at level 51, fast mode has 30 - 28 = 2 at level 15 and is held at 1 from level
    // 16.
    const struct {
        int32_t nLevel, nBombThreshold, nStepY, nSlow, nFast;
    } aCases[] = {
        {1, 200, 10, 100, 30}, {2, 210, 10, 98, 28}, {5, 240, 10, 92, 22}, {9, 280, 10, 84, 14},
        {10, 290, 12, 82, 12}, {15, 340, 12, 72, 2}, {16, 350, 12, 70, 1}, {20, 390, 14, 62, 1},
        {30, 490, 16, 42, 1},  {39, 580, 16, 24, 1}, {40, 590, 18, 22, 1}, {45, 640, 28, 12, 1},
        {46, 650, 30, 10, 1},  {50, 690, 30, 2, 1},  {51, 700, 30, 1, 1},  {60, 790, 30, 1, 1},
    };
    for (const auto& c : aCases) {
        EXPECT_EQ(aSlow[c.nLevel].nBombThreshold, c.nBombThreshold) << "level " << c.nLevel;
        EXPECT_EQ(aSlow[c.nLevel].nStepY, c.nStepY) << "level " << c.nLevel;
        EXPECT_EQ(aSlow[c.nLevel].nFrameTimeout, c.nSlow) << "slow mode, level " << c.nLevel;
        EXPECT_EQ(aFast[c.nLevel].nFrameTimeout, c.nFast) << "fast mode, level " << c.nLevel;
    }
}

// The rows build on each other and must stay in order. A replay of level 10 leaves the lives at 4,
// yet the step still grows, from 12 to 14, because it rises with each set-up of a tenth level.
TEST_F(LevelTest, EveryTenthLevelGivesOneBonusLifeHoweverOftenItIsReplayed) {
    const struct {
        int32_t nLevel, nLives, nStepY;
    } aSteps[] = {
        {9, 3, 10}, {10, 4, 12}, {10, 4, 14}, {11, 4, 14}, {20, 5, 16}, {20, 5, 18}, {21, 5, 18},
    };
    for (const auto& c : aSteps) {
        SetUpLevel(c.nLevel);
        EXPECT_EQ(pWin->nLives, c.nLives) << "level " << c.nLevel;
        EXPECT_EQ(pWin->pScoreWin->nLives, c.nLives) << "level " << c.nLevel;
        EXPECT_EQ(pWin->pGegner->nStepY, c.nStepY) << "level " << c.nLevel;
    }
}

// The fields start with values that differ from the expected ones, so that a reset that did not
// happen is noticed. The score is the exception: it must survive and reach the score window.
TEST_F(LevelTest, SetUpResetsTheFieldAndStartsTheCaption) {
    pWin->nScore = 1234;
    pWin->nIdleFrames = 77;
    pWin->pGegner->bAiming = 1;
    pWin->pScoreWin->nRockets = 1;
    SetUpLevel(3);
    EXPECT_TRUE(pWin->bLevelCaption);
    EXPECT_EQ(pWin->nCaptionStep, 0);
    EXPECT_EQ(pWin->aPaintTimer.GetTimeout(), 1000u);
    EXPECT_EQ(pWin->nIdleFrames, 0);
    EXPECT_EQ(pWin->pGegner->bAiming, 0);
    EXPECT_EQ(pWin->pScoreWin->nRockets, 5);
    EXPECT_EQ(pWin->pScoreWin->nScore, 1234);
    EXPECT_EQ(pWin->pScoreWin->nLevel, 3);
    EXPECT_EQ(pWin->pScoreWin->nLives, 3);
}

TEST_F(LevelTest, GeneratedLevelTakesItsKindsFromTheDrawsAndRecordsThem) {
    // Per position: kind 4 below 600, 3 below 1800, 2 below 3200, 1 below 5400, 0 below 8200, else none.
    FeedDraws({0, 599, 600, 1799, 1800, 3199, 3200, 5399, 5400, 8199, 8200, 32767});
    SetUpLevel(33);
    const int32_t aKinds[] = {4, 4, 3, 3, 2, 2, 1, 1, 0, 0};
    ASSERT_EQ(pWin->pGegner->Count(), 10u);
    // The count stops at the end of the list, so 12 means that the whole list was used; the other
    // 48 positions drew 32767 and stayed empty.
    EXPECT_EQ(gNextDraw, 12u) << "one draw per position";
    // The buffer holds the level number, the number of enemies, then kind, x and y for each enemy.
    // Enemy 3 fills slots 11 to 13 with 3, 130 and 20.
    EXPECT_EQ(levelpuf[0], 33);
    EXPECT_EQ(levelpuf[1], 10);
    for (int i = 0; i < 10; ++i) {
        const GegnerEntry* p = pWin->pGegner->GetEntry(uint32_t(i));
        EXPECT_EQ(p->nType, aKinds[i]) << "position " << i;
        EXPECT_EQ(p->aPos, Point(10 + 40 * i, 20)) << "position " << i;
        EXPECT_EQ(levelpuf[2 + 3 * i], aKinds[i]) << "position " << i;
        EXPECT_EQ(levelpuf[3 + 3 * i], 10 + 40 * i) << "position " << i;
        EXPECT_EQ(levelpuf[4 + 3 * i], 20) << "position " << i;
    }
    EXPECT_EQ(WallXs(*pWin->pWall), kWallAll);
}

TEST_F(LevelTest, PassThatPlacesNothingIsFollowedByAnother) {
    // 8200 is the lowest draw that places nothing, so the first pass over the 60 positions stays
    // empty.
    std::vector<int32_t> aDraws(60, 8200);
    // Growing the list keeps the first 60 draws and fills just the 59 new ones with 32767.
    aDraws.resize(60 + 59, 32767);
    aDraws.push_back(5400); // the last position of the second pass
    FeedDraws(aDraws);
    SetUpLevel(25);
    ASSERT_EQ(pWin->pGegner->Count(), 1u);
    EXPECT_EQ(pWin->pGegner->GetEntry(0)->aPos, Point(390, 170));
    EXPECT_EQ(pWin->pGegner->GetEntry(0)->nType, 0);
    EXPECT_EQ(gNextDraw, 120u);
}

TEST_F(LevelTest, GeneratedLevelComesBackUnchangedWhenReplayed) {
    // Positions 0 and 2 stay empty; position 1 gets kind 4 at (50, 20) and position 3 gets kind 3
    // at (130, 20).
    FeedDraws({8200, 0, 8200, 600});
    SetUpLevel(27);
    ASSERT_EQ(pWin->pGegner->Count(), 2u);

    // A replay of level 27 ignores the generator; level 28 draws afresh.
    FeedDraws(std::vector<int32_t>(60, 5400));
    SetUpLevel(27);
    ASSERT_EQ(pWin->pGegner->Count(), 2u);
    EXPECT_EQ(pWin->pGegner->GetEntry(0)->nType, 4);
    EXPECT_EQ(pWin->pGegner->GetEntry(0)->aPos, Point(50, 20));
    EXPECT_EQ(pWin->pGegner->GetEntry(1)->nType, 3);
    EXPECT_EQ(pWin->pGegner->GetEntry(1)->aPos, Point(130, 20));
    // Had the replay drawn, it would have used these draws and placed 60 enemies of kind 0.
    EXPECT_EQ(gNextDraw, 0u);

    SetUpLevel(28);
    EXPECT_EQ(pWin->pGegner->Count(), 60u);
    EXPECT_EQ(levelpuf[0], 28);
}

TEST_F(LevelTest, GeneratorIsSeededFromTheClockAtSetUp) {
    // Two set-ups of different generated levels in the same millisecond draw the same layout.
    SetUpLevel(41);
    std::vector<std::array<int32_t, 3>> aFirst;
    for (uint32_t i = 0; i < pWin->pGegner->Count(); ++i) {
        const GegnerEntry* p = pWin->pGegner->GetEntry(i);
        aFirst.push_back({p->nType, p->aPos.X(), p->aPos.Y()});
    }
    // The level number has to differ, since a second set-up of 41 would come from the buffer and
    // say nothing about the seed.
    SetUpLevel(42);
    std::vector<std::array<int32_t, 3>> aSecond;
    for (uint32_t i = 0; i < pWin->pGegner->Count(); ++i) {
        const GegnerEntry* p = pWin->pGegner->GetEntry(i);
        aSecond.push_back({p->nType, p->aPos.X(), p->aPos.Y()});
    }
    // Two empty layouts would compare equal as well.
    EXPECT_FALSE(aFirst.empty());
    EXPECT_EQ(aFirst, aSecond);
}

// Slot 0 holds the count, followed by x and y pairs. Odd rows sit 20 pixels further right:
// position 13 is row 1, column 3, so slots 27 and 28 hold 150 and 50.
TEST(LevelTables, CandidatePositionsFormSixRowsOfTen) {
    ASSERT_EQ(ranpos[0], 60);
    for (int i = 0; i < 60; ++i) {
        const int nRow = i / 10, nCol = i % 10;
        EXPECT_EQ(ranpos[1 + 2 * i], (nRow % 2 ? 30 : 10) + 40 * nCol) << "position " << i;
        EXPECT_EQ(ranpos[2 + 2 * i], 20 + 30 * nRow) << "position " << i;
    }
}

TEST(LevelTables, RecordsAreZeroBehindTheirWallBytes) {
    const int aCounts[kWaveRecords] = {11, 12, 13, 14, 25, 18, 15, 20, 40, 64};
    for (int k = 0; k < kWaveRecords; ++k) {
        EXPECT_EQ(waves[k][0], aCounts[k]) << "record " << k + 1;
        // A record takes one byte for the count, three per enemy and three for the wall, so record
        // 1 with 11 enemies must be zero from byte 37 on.
        for (int b = 4 + 3 * aCounts[k]; b < kWaveRecordSize; ++b)
            ASSERT_EQ(waves[k][b], 0) << "record " << k + 1 << " byte " << b;
    }
}
