/*
 * Checks the wall blocks: InsertWall places them, Kollision damages those that wholly contain a
 * rectangle, and Paint draws each in the picture of its stage. The stage in each entry links the
 * three: it rises from 0 by one per hit, or jumps to STAGE_GONE with the destroy flag. A gone
 * block stays in the list but is neither hit nor drawn.
 */
#include "PlayField.h"
#include "objects/Wall.h"

using playfield::Colour;

TEST_F(PlayField, WallBlocksStandAtYFourHundredWhole) {
    Wall aWall(&maRes);
    aWall.InsertWall(Point(64, 340));
    ASSERT_EQ(aWall.Count(), 1u);
    // InsertWall keeps x and replaces the given y by 400, so the other tests may pass any y.
    EXPECT_EQ(aWall.GetEntry(0)->aPos, Point(64, 400));
    EXPECT_EQ(aWall.GetEntry(0)->nStage, 0);
    EXPECT_EQ(aWall.aSize, playfield::kBlock);
    EXPECT_EQ(aWall.Kollision(Rectangle(1, 1, 1, 1), 0), 0);
}

TEST_F(PlayField, WallHitBoxIsThePictureRaisedByEightPixels) {
    struct HitCase {
        Rectangle aRect;
        unsigned char bHit;
    };
    // Block at (64, 400), 32 x 16: the box is 64..96 by 392..408, edges included.
    const HitCase aCases[] = {
        {Rectangle(70, 392, 70, 392), 1}, {Rectangle(70, 408, 70, 408), 1},  {Rectangle(70, 391, 70, 391), 0},
        {Rectangle(70, 409, 70, 409), 0}, {Rectangle(64, 400, 64, 400), 1},  {Rectangle(96, 400, 96, 400), 1},
        {Rectangle(63, 400, 63, 400), 0}, {Rectangle(97, 400, 97, 400), 0},  {Rectangle(64, 392, 96, 408), 1},
        {Rectangle(64, 392, 97, 408), 0}, {Rectangle(60, 380, 100, 420), 0},
    };
    // A new wall for each case keeps earlier damage out of the stage check. The box ends at 64 +
    // 32 = 96, one pixel right of the picture. The last two rectangles overlap it but stick out,
    // so they miss.
    for (const HitCase& c : aCases) {
        Wall aWall(&maRes);
        aWall.InsertWall(Point(64, 0));
        const Rectangle& r = c.aRect;
        EXPECT_EQ(aWall.Kollision(r, 0), c.bHit)
            << "(" << r.Left() << "," << r.Top() << ")-(" << r.Right() << "," << r.Bottom() << ")";
        EXPECT_EQ(aWall.GetEntry(0)->nStage, c.bHit ? 1 : 0);
    }
}

TEST_F(PlayField, WallTenHitsTakeABlockAwayAndTheDestroyFlagAtOnce) {
    const Rectangle aPoint(80, 400, 80, 400);
    Wall aWall(&maRes);
    aWall.InsertWall(Point(64, 0));
    for (int32_t nHit = 1; nHit <= 10; ++nHit) {
        EXPECT_EQ(aWall.Kollision(aPoint, 0), 1) << "hit " << nHit;
        // The tenth hit still returns 1 and brings the stage to STAGE_GONE; the one after it finds
        // no block.
        EXPECT_EQ(aWall.GetEntry(0)->nStage, nHit);
    }
    EXPECT_EQ(aWall.Kollision(aPoint, 0), 0) << "a gone block is not hit";
    EXPECT_EQ(aWall.GetEntry(0)->nStage, Wall::STAGE_GONE);

    for (int32_t nStage = 0; nStage < Wall::STAGE_GONE; ++nStage) {
        Wall aOther(&maRes);
        aOther.InsertWall(Point(64, 0));
        aOther.GetEntry(0)->nStage = nStage;
        EXPECT_EQ(aOther.Kollision(aPoint, 1), 1) << "stage " << nStage;
        EXPECT_EQ(aOther.GetEntry(0)->nStage, Wall::STAGE_GONE) << "stage " << nStage;
    }
}

TEST_F(PlayField, WallARectangleInTwoBlocksDamagesBoth) {
    Wall aWall(&maRes);
    aWall.InsertWall(Point(0, 0));
    aWall.InsertWall(Point(32, 0)); // boxes touch at x = 32
    aWall.InsertWall(Point(64, 0));
    // Edges belong to the boxes, so x 32 lies in both 0..32 and 32..64. The search does not stop
    // at the first block hit.
    EXPECT_EQ(aWall.Kollision(Rectangle(32, 400, 32, 400), 0), 1);
    EXPECT_EQ(aWall.GetEntry(0)->nStage, 1);
    EXPECT_EQ(aWall.GetEntry(1)->nStage, 1);
    EXPECT_EQ(aWall.GetEntry(2)->nStage, 0);
}

TEST_F(PlayField, WallDrawsEachBlockInThePictureOfItsStage) {
    Wall aWall(&maRes);
    for (int32_t nStage = 0; nStage <= Wall::STAGE_GONE; ++nStage) {
        // Steps of 40 leave a gap of 8 between the 32-wide blocks, so each probe sees a single
        // picture.
        aWall.InsertWall(Point(40 * nStage, 0));
        aWall.GetEntry(uint32_t(nStage))->nStage = nStage;
    }
    aWall.Paint(Dev());
    for (int32_t nStage = 0; nStage < Wall::STAGE_GONE; ++nStage)
        EXPECT_EQ(At(40 * nStage + 5, 405), Colour(uint16_t(17017 + nStage))) << "stage " << nStage;
    EXPECT_EQ(At(40 * Wall::STAGE_GONE + 5, 405), playfield::kWhite) << "a gone block must not be drawn";
    // The picture starts at y 400 although the hit box begins at 392.
    EXPECT_EQ(At(5, 399), playfield::kWhite);
    EXPECT_EQ(aWall.Count(), 11u) << "gone blocks stay in the list";
}
