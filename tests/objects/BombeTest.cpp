/*
 * Drives a list of falling bombs through the steps of a frame: insert, paint, test for hits and
 * remove. Painting draws each bomb at its position and then moves it down, so hit tests made
 * afterwards work with the new position. A hit marks the bomb dead and adds an explosion to the
 * list passed in, but the bomb stays in its list until RemoveBomben is called. The pixel checks
 * wipe the device first and then compare single points with the colour expected for a bitmap
 * number.
 */
#include "PlayField.h"
#include "objects/Bombe.h"
#include "objects/Explosion.h"

using playfield::Colour;

TEST_F(PlayField, BombeFallsTenPerFrameWithABottomCentrePoint) {
    Bombe aBombs(&maRes);
    aBombs.InsertBombe(Point(100, 200));
    // aKoll is empty until the first Paint sets it.
    ASSERT_TRUE(aBombs.GetEntry(0)->aKoll.IsEmpty());
    ASSERT_EQ(aBombs.GetEntry(0)->bDead, 0);
    for (int nFrame = 0; nFrame < 3; ++nFrame) {
        const int32_t nY = 200 + 10 * nFrame;
        Wipe();
        aBombs.Paint(Dev());
        EXPECT_EQ(At(100, nY), Colour(17016)) << "frame " << nFrame;
        EXPECT_EQ(At(100, nY - 1), playfield::kWhite) << "frame " << nFrame;
        // 8 x 10 sprite: bottom centre of the picture just drawn.
        EXPECT_EQ(aBombs.GetEntry(0)->aKoll, Rectangle(104, nY + 10, 104, nY + 10)) << "frame " << nFrame;
        EXPECT_EQ(aBombs.GetEntry(0)->aPos, Point(100, nY + 10));
    }
}

TEST_F(PlayField, BombeIsStruckOnlyByARectangleWhollyInsideItsBox) {
    struct HitCase {
        Rectangle aRect;
        unsigned char bHit;
    };
    // Bomb at (100, 200), 8 x 10: the box is 100..108 by 200..210, edges included.
    const HitCase aCases[] = {
        {Rectangle(100, 200, 108, 210), 1}, {Rectangle(104, 205, 104, 205), 1},
        {Rectangle(99, 200, 108, 210), 0},  {Rectangle(100, 200, 109, 210), 0},
        {Rectangle(100, 199, 108, 210), 0}, {Rectangle(100, 200, 108, 211), 0},
    };
    // Each case gets new lists, since a dead bomb or an earlier explosion would distort the next
    // count.
    for (const HitCase& c : aCases) {
        Bombe aBombs(&maRes);
        Explosion aBlasts(&maRes);
        aBombs.InsertBombe(Point(100, 200));
        const Rectangle& r = c.aRect;
        EXPECT_EQ(aBombs.Kollision(r, &aBlasts), c.bHit)
            << "(" << r.Left() << "," << r.Top() << ")-(" << r.Right() << "," << r.Bottom() << ")";
        EXPECT_EQ(aBombs.GetEntry(0)->bDead, c.bHit);
        EXPECT_EQ(aBlasts.Count(), c.bHit ? 1u : 0u);
    }
}

TEST_F(PlayField, BombeHitTestUsesThePositionAfterTheFrame) {
    Bombe aBombs(&maRes);
    Explosion aBlasts(&maRes);
    aBombs.InsertBombe(Point(100, 200));
    aBombs.Paint(Dev()); // now at (100, 210)
    // Height 205 lay in the old box of 200 to 210 but is above the new one of 210 to 220; 220 is
    // hit because the lower edge belongs to the box.
    EXPECT_EQ(aBombs.Kollision(Rectangle(104, 205, 104, 205), &aBlasts), 0);
    EXPECT_EQ(aBombs.Kollision(Rectangle(104, 220, 104, 220), &aBlasts), 1);
    ASSERT_EQ(aBlasts.Count(), 1u);
    EXPECT_EQ(aBlasts.GetEntry(0)->aPos, Point(100, 210));
}

TEST_F(PlayField, BombeOnlyTheFirstStruckBombIsHitButADeadOneCanBeHitAgain) {
    Bombe aBombs(&maRes);
    Explosion aBlasts(&maRes);
    EXPECT_EQ(aBombs.Kollision(Rectangle(1, 1, 1, 1), &aBlasts), 0) << "empty list";
    EXPECT_EQ(aBlasts.Count(), 0u);

    aBombs.InsertBombe(Point(50, 50));
    aBombs.InsertBombe(Point(100, 200));
    aBombs.InsertBombe(Point(102, 204));
    // This point lies in the boxes of both later bombs, 100..108 by 200..210 and 102..110 by
    // 204..214, but not in that of the first.
    const Rectangle aBoth(104, 206, 104, 206);
    EXPECT_EQ(aBombs.Kollision(aBoth, &aBlasts), 1);
    EXPECT_EQ(aBombs.GetEntry(1)->bDead, 1);
    EXPECT_EQ(aBombs.GetEntry(2)->bDead, 0) << "only the bomb with the lower index is struck";
    ASSERT_EQ(aBlasts.Count(), 1u);
    EXPECT_EQ(aBlasts.GetEntry(0)->aPos, Point(100, 200));

    // Already dead (say from a wall block in this pass): struck again, a second explosion.
    EXPECT_EQ(aBombs.Kollision(aBoth, &aBlasts), 1);
    EXPECT_EQ(aBombs.GetEntry(2)->bDead, 0);
    ASSERT_EQ(aBlasts.Count(), 2u);
    EXPECT_EQ(aBlasts.GetEntry(1)->aPos, Point(100, 200));
}

TEST_F(PlayField, BombeRemovesDeadBombsAndKeepsThoseBelowTheField) {
    Bombe aBombs(&maRes);
    for (int32_t i = 0; i < 5; ++i)
        aBombs.InsertBombe(Point(10 * i, 470));
    for (int nFrame = 0; nFrame < 20; ++nFrame)
        aBombs.Paint(Dev());
    // Removes the first and the last entry, so the survivors must close up in order: x 10, 20 and
    // 30, each at 470 + 20 * 10 = 670.
    aBombs.GetEntry(0)->bDead = 1;
    aBombs.GetEntry(4)->bDead = 1;
    aBombs.RemoveBomben();
    ASSERT_EQ(aBombs.Count(), 3u) << "bombs below the field stay; only the dead go";
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(aBombs.GetEntry(i)->aPos, Point(10 * int32_t(i + 1), 670)) << "survivor " << i;

    // With every neighbour dead as well, a removal loop that skipped an entry after deleting one
    // would leave some behind.
    for (uint32_t i = 0; i < 3; ++i)
        aBombs.GetEntry(i)->bDead = 1;
    aBombs.RemoveBomben();
    EXPECT_EQ(aBombs.Count(), 0u);
}
