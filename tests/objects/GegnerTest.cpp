/*
 * Checks what one DrawGegner call does to a formation: it seeds the random generator, stores the
 * right edge, draws the enemies, sets their hit rectangles, lets them drop bombs and then marches
 * them. Positions, hit rectangles and bombs are in formation coordinates, and the offset is added
 * just for drawing. Because the march comes last, pixels, rectangles and bombs of a frame belong
 * to the position held before it, while aPos already shows the next one. The tests steer the bombs
 * through nBombThreshold and the march through bStepDown and bMoveRight.
 */
#include <cstdlib>

#include "PlayField.h"
#include "objects/Bombe.h"
#include "objects/Fighter.h"
#include "objects/Gegner.h"
#include "toolkit/Time.h"

using playfield::Colour;
using playfield::kWhite;

namespace {

constexpr int32_t kNever = 0;      // no draw is below it: no random bomb
constexpr int32_t kAlways = 32768; // every 15-bit draw is below it

} // namespace

class Formation : public PlayField {
protected:
    void SetUp() override {
        PlayField::SetUp();
        mpShip = std::make_unique<Fighter>(Size(640, 480), &maRes);
        mpBombs = std::make_unique<Bombe>(&maRes);
        mpEnemies = std::make_unique<Gegner>(mpShip.get(), mpBombs.get(), &maRes);
    }
    void TearDown() override {
        // The enemies hold raw pointers to the ship and the bombs, so they must go first.
        mpEnemies.reset();
        mpBombs.reset();
        mpShip.reset();
        PlayField::TearDown();
    }
    // Runs one game step on a white device. Without the wipe, pictures left from the frame before
    // would spoil the checks for white pixels.
    void Frame() {
        Wipe();
        mpEnemies->DrawGegner(&Dev(), &maOffset);
    }

    Point maOffset{0, 20};
    std::unique_ptr<Fighter> mpShip;
    std::unique_ptr<Bombe> mpBombs;
    std::unique_ptr<Gegner> mpEnemies;
};

TEST_F(Formation, InsertGegnerTakesPointsHitsAndPhaseFromTheKind) {
    struct KindCase {
        uint16_t nType;
        int32_t nPoints;
        int32_t nHitsNeeded;
        int32_t nPhase;
    };
    const KindCase aCases[] = {
        {0, 50, 1, 0}, {1, 75, 2, 0}, {2, 150, 3, 0}, {3, 225, 5, 0}, {4, 500, 3, Gegner::PHASE_IDLE},
    };
    for (const KindCase& c : aCases) {
        mpEnemies->ClearAll();
        mpEnemies->InsertGegner(c.nType, 10, 20);
        ASSERT_EQ(mpEnemies->Count(), 1u);
        const GegnerEntry* e = mpEnemies->GetEntry(0);
        EXPECT_EQ(e->nType, c.nType);
        EXPECT_EQ(e->aPos, Point(10, 20)) << "kind " << c.nType;
        EXPECT_EQ(e->nPoints, c.nPoints) << "kind " << c.nType;
        EXPECT_EQ(e->nHitsNeeded, c.nHitsNeeded) << "kind " << c.nType;
        EXPECT_EQ(e->nHits, 0);
        EXPECT_EQ(e->nPhase, c.nPhase) << "kind " << c.nType;
        // The rectangle stays empty until the first draw, so a new enemy cannot be hit yet.
        EXPECT_TRUE(e->aHitRect.IsEmpty());
    }
    mpEnemies->ClearAll();
    mpEnemies->InsertGegner(5, 10, 20);
    EXPECT_EQ(mpEnemies->Count(), 0u) << "an unknown kind adds no enemy";
}

TEST_F(Formation, KindsZeroToThreeAlternateTheirPicturesBelowTheOffset) {
    mpEnemies->nBombThreshold = kNever;
    for (uint16_t nType = 0; nType < 4; ++nType)
        mpEnemies->InsertGegner(nType, uint16_t(100 + 50 * nType), 50);
    for (int nFrame = 0; nFrame < 3; ++nFrame) {
        Frame();
        for (uint16_t nType = 0; nType < 4; ++nType) {
            // The enemies stand 50 apart and are 30 wide, so the pixel left of each is free. Kind
            // 2 in frame 1, for example, is at 100 + 100 + 10 = 210 and shows bitmap 17011.
            const int32_t nX = 100 + 50 * nType + 10 * nFrame; // drawn before this frame's step
            const uint16_t nId = uint16_t((nFrame % 2 == 0 ? 17000 : 17009) + nType);
            EXPECT_EQ(At(nX, 70), Colour(nId)) << "kind " << nType << " frame " << nFrame;
            EXPECT_EQ(At(nX, 69), kWhite) << "kind " << nType << " is drawn 20 pixels lower";
            EXPECT_EQ(At(nX + 29, 89), Colour(nId));
            EXPECT_EQ(At(nX - 1, 70), kWhite);
        }
    }
    EXPECT_EQ(mpBombs->Count(), 0u);
}

TEST_F(Formation, HitRectangleIsInsetByTwoWhereTheEnemyStoodThisFrame) {
    mpEnemies->nBombThreshold = kNever;
    mpEnemies->InsertGegner(0, 100, 50);
    mpEnemies->InsertGegner(4, 300, 50); // idle, undrawn, still gets its rectangle
    Frame();
    // Inset by two on each side of the 30 x 20 picture: 100 + 2 to 100 + 30 - 2, and 50 + 2 to 50
    // + 20 - 2.
    EXPECT_EQ(mpEnemies->GetEntry(0)->aHitRect, Rectangle(102, 52, 128, 68));
    EXPECT_EQ(mpEnemies->GetEntry(0)->aPos, Point(110, 50)) << "Move ran after the rectangle was set";
    EXPECT_EQ(mpEnemies->GetEntry(1)->aHitRect, Rectangle(302, 52, 328, 68));
    EXPECT_EQ(At(310, 75), kWhite) << "an idle kind-4 enemy is not drawn";
}

TEST_F(Formation, KindFourFiresOneBombInTheSeventhFrameOfItsSequence) {
    mpEnemies->InsertGegner(4, 100, 50);
    mpEnemies->nBombThreshold = kAlways;
    Frame(); // the random test starts the sequence at the end of this frame
    ASSERT_EQ(mpEnemies->GetEntry(0)->nPhase, 0);
    ASSERT_EQ(mpEnemies->GetEntry(0)->nCountdown, 3);
    EXPECT_EQ(At(105, 75), kWhite);
    // From here on no random test can succeed, so the one bomb must come from the sequence, which
    // also cannot start again once it ends.
    mpEnemies->nBombThreshold = kNever;

    // What each following frame shows: the entered step is drawn over the one it ends.
    const uint16_t aShown[] = {17029, 17029, 17030, 17030, 17031, 17031,
                               17030, 17030, 17029, 17029, 17029, 0};
    // The starting frame already moved the enemy once, so counting begins at 1 and x is 110 in the
    // first frame checked.
    int nFrame = 1;
    // The picture changes in frames 3, 5, 7 and 9, where the old and the new one are both drawn.
    // The last step has no successor to cover it, so it shows for three frames. The 0 stands for
    // the idle enemy, which is not drawn.
    for (uint16_t nId : aShown) {
        const int32_t nX = 100 + 10 * nFrame;
        Frame();
        EXPECT_EQ(At(nX + 5, 75), nId ? Colour(nId) : kWhite) << "frame " << nFrame;
        // The bomb falls in the frame that turns from 17031 back to 17030, with the enemy at x 170
        // and the bomb at (185, 70).
        EXPECT_EQ(mpBombs->Count(), nFrame < 7 ? 0u : 1u) << "frame " << nFrame;
        if (nFrame == 7) {
            ASSERT_EQ(mpBombs->Count(), 1u);
            EXPECT_EQ(mpBombs->GetEntry(0)->aPos, Point(nX + 15, 70))
                << "bottom centre, formation coordinates";
        }
        ++nFrame;
    }
    EXPECT_EQ(mpEnemies->GetEntry(0)->nPhase, Gegner::PHASE_IDLE);
}

TEST_F(Formation, RandomBombsFallFromTheBottomCentre) {
    mpEnemies->InsertGegner(0, 100, 50);
    mpEnemies->InsertGegner(3, 200, 60);
    mpEnemies->nBombThreshold = kAlways;
    Frame();
    ASSERT_EQ(mpBombs->Count(), 2u) << "every 15-bit draw lies below 32768";
    // Half the width and the full height are added to the position before the march: 100 + 15 and
    // 50 + 20.
    EXPECT_EQ(mpBombs->GetEntry(0)->aPos, Point(115, 70));
    EXPECT_EQ(mpBombs->GetEntry(1)->aPos, Point(215, 80));

    mpEnemies->nBombThreshold = kNever;
    Frame();
    EXPECT_EQ(mpBombs->Count(), 2u);
}

TEST_F(Formation, EveryFrameReseedsFromTheClock) {
    mpEnemies->InsertGegner(0, 100, 50);
    mpEnemies->nBombThreshold = kNever;
    for (int nRound = 0; nRound < 3; ++nRound) {
        // The clock moves between rounds, so a generator seeded just once would not match.
        maBackend.Advance(337);
        Frame();
        // The enemy uses up one draw even with a threshold of 0, so this is the second number
        // after seeding. Another enemy in the list would need another discarded draw below.
        const int32_t nAfter = rand();
        srand(unsigned(Time().GetTime() % 1000));
        (void)rand(); // the one draw of the enemy's random test
        EXPECT_EQ(nAfter, rand()) << "round " << nRound << ": the generator was not seeded from the clock";
    }
}

TEST_F(Formation, AimedBombsFallFromTheShipsLeftEdge) {
    // Ship at x 100, 40 wide: its centre is 120. Enemies are 30 wide.
    struct AimCase {
        int32_t nEnemyX;
        bool bDrops;
    };
    // A bomb drops when the ship's centre lies strictly between the enemy's edges. At x 90 the
    // right edge is 120 and at x 120 the left edge is 120, so both fail; 91 reaches to 121 and
    // hits. The last case must be one without a bomb, since the check after the loop goes on with
    // its enemy.
    const AimCase aCases[] = {{90, false}, {91, true}, {105, true}, {119, true}, {120, false}};
    for (const AimCase& c : aCases) {
        mpEnemies->ClearAll();
        mpBombs->ClearAll();
        mpShip->aPos.X() = 100;
        mpEnemies->bAiming = 1;
        mpEnemies->nBombThreshold = kAlways; // an aimed try takes the place of the random one
        mpEnemies->InsertGegner(1, uint16_t(c.nEnemyX), 50);
        mpEnemies->GetEntry(0)->nPhase = 1; // drawn in its second picture, it is in phase 0 afterwards
        Frame();
        // A failed aim does not fall back on the random test, which would drop a bomb at this
        // threshold.
        ASSERT_EQ(mpBombs->Count(), c.bDrops ? 1u : 0u) << "enemy at x " << c.nEnemyX;
        if (c.bDrops) {
            EXPECT_EQ(mpBombs->GetEntry(0)->aPos, Point(100, 70)) << "enemy at x " << c.nEnemyX;
        }
    }

    // In its other frames the enemy makes the random test instead.
    Frame();
    // The enemy of the last case has marched from 120 to 130 and is now in phase 0, where aiming
    // is not tried.
    ASSERT_EQ(mpBombs->Count(), 1u);
    EXPECT_EQ(mpBombs->GetEntry(0)->aPos, Point(130 + 15, 70));
}

TEST_F(Formation, MarchesToTheEdgeStepsDownThenTurns) {
    struct EdgeCase {
        int32_t nFromX;
        unsigned char bRight;
        int32_t nToX;
        unsigned char bEdge;
    };
    // Right edge 640 with 30-wide enemies: the edge is reached once x + 30 + 10 > 640.
    const EdgeCase aCases[] = {
        {590, 1, 600, 0}, {600, 1, 610, 1}, {21, 0, 11, 0}, {20, 0, 10, 1}, {15, 0, 5, 1},
    };
    // Move is called directly, so the edge that DrawGegner would store is set by hand. Going
    // right, 600 + 40 is not above 640 but 610 + 40 is; going left, a new x of 10 or less is the
    // edge.
    for (const EdgeCase& c : aCases) {
        mpEnemies->ClearAll();
        mpEnemies->InsertGegner(0, uint16_t(c.nFromX), 50);
        mpEnemies->nRightEdge = 640;
        // A pending step down would replace the sideways move.
        mpEnemies->bStepDown = 0;
        mpEnemies->bMoveRight = c.bRight;
        mpEnemies->Move();
        EXPECT_EQ(mpEnemies->GetEntry(0)->aPos, Point(c.nToX, 50)) << "from x " << c.nFromX;
        EXPECT_EQ(mpEnemies->bStepDown, c.bEdge) << "from x " << c.nFromX;
        // Reaching the edge just raises the flag; the direction turns in the following move.
        EXPECT_EQ(mpEnemies->bMoveRight, c.bRight);
    }
}

TEST_F(Formation, AnyEnemyAtTheEdgeTurnsTheWholeFormation) {
    mpEnemies->nBombThreshold = kNever;
    mpEnemies->nStepY = 14;
    mpEnemies->InsertGegner(0, 300, 50);
    mpEnemies->InsertGegner(0, 600, 80);
    Frame(); // 600 -> 610: edge
    EXPECT_EQ(mpEnemies->nRightEdge, 640);
    EXPECT_EQ(mpEnemies->bStepDown, 1);
    // This move goes down by 14 and not sideways: 50 becomes 64, 80 becomes 94, and both x values
    // stay.
    Frame(); // down by nStepY, direction turns
    EXPECT_EQ(mpEnemies->GetEntry(0)->aPos, Point(310, 64));
    EXPECT_EQ(mpEnemies->GetEntry(1)->aPos, Point(610, 94));
    EXPECT_EQ(mpEnemies->bStepDown, 0);
    EXPECT_EQ(mpEnemies->bMoveRight, 0);
    Frame();
    EXPECT_EQ(mpEnemies->GetEntry(0)->aPos, Point(300, 64));
    EXPECT_EQ(mpEnemies->GetEntry(1)->aPos, Point(600, 94));
}

TEST_F(Formation, RightEdgeIsTheDeviceWidthLessTheOffset) {
    maOffset = Point(15, 20);
    mpEnemies->nBombThreshold = kNever;
    mpEnemies->InsertGegner(0, 580, 50);
    // With the full width of 640 the sum of 630 would not be an edge yet.
    Frame(); // 580 -> 590: 590 + 40 > 625
    EXPECT_EQ(mpEnemies->nRightEdge, 625);
    EXPECT_EQ(mpEnemies->bStepDown, 1);
    EXPECT_EQ(At(595, 75), Colour(17000)) << "drawn at the position plus the offset";
}

TEST_F(Formation, AnEmptyFormationOnlyFinishesAPendingTurn) {
    mpEnemies->bStepDown = 1;
    // The flag must be cleared even with no enemy to move, or the direction would turn again in
    // the next frame.
    Frame();
    EXPECT_EQ(mpEnemies->nRightEdge, 640);
    EXPECT_EQ(mpEnemies->bStepDown, 0);
    EXPECT_EQ(mpEnemies->bMoveRight, 0);
    Frame();
    EXPECT_EQ(mpEnemies->bStepDown, 0);
    EXPECT_EQ(mpEnemies->bMoveRight, 0);
    EXPECT_EQ(mpBombs->Count(), 0u);
}
