/*
 * Checks the list of rockets in flight: Start adds one while fewer than five are listed, and Paint
 * draws each flying rocket, sets its collision point and then moves it up by ten. A rocket that
 * has left the top gets state 0 but stays listed until RemoveMunition drops it and returns how
 * many more may be started.
 */
#include "PlayField.h"
#include "objects/Munition.h"

using playfield::Colour;

TEST_F(PlayField, MunitionHoldsAtMostFiveRockets) {
    Munition aRockets(&maRes);
    EXPECT_EQ(aRockets.RemoveMunition(), 5) << "an empty list leaves all five rockets available";
    for (int i = 0; i < 6; ++i)
        aRockets.Start(Point(100 + 10 * i, 300));
    // The sixth start, at x 150, was ignored.
    EXPECT_EQ(aRockets.Count(), 5u);
    EXPECT_EQ(aRockets.RemoveMunition(), 0) << "five in flight, none spent";

    aRockets.GetEntry(2)->nState = 0;
    EXPECT_EQ(aRockets.RemoveMunition(), 1);
    ASSERT_EQ(aRockets.Count(), 4u);
    const int32_t aLeftX[] = {100, 110, 130, 140};
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(aRockets.GetEntry(i)->aPos.X(), aLeftX[i]) << "survivor " << i << " out of order";

    aRockets.Start(Point(200, 300));
    EXPECT_EQ(aRockets.Count(), 5u) << "a start must succeed once a rocket has gone";
}

TEST_F(PlayField, MunitionFliesUpTenPerFrameWithAlternatingPictures) {
    Munition aRockets(&maRes);
    aRockets.Start(Point(200, 100));
    ASSERT_TRUE(aRockets.GetEntry(0)->aKoll.IsEmpty()) << "no collision point before the first frame";
    const uint16_t aPictures[] = {17007, 17008, 17007, 17008};
    for (int nFrame = 0; nFrame < 4; ++nFrame) {
        const int32_t nY = 100 - 10 * nFrame;
        Wipe();
        aRockets.Paint(Dev());
        EXPECT_EQ(At(201, nY), Colour(aPictures[nFrame])) << "frame " << nFrame << " at y " << nY;
        EXPECT_EQ(At(201, nY - 1), playfield::kWhite) << "frame " << nFrame << " drawn too high";
        // The collision point is the top centre where the rocket was drawn, not where it moved to.
        const MunitionEntry* pEntry = aRockets.GetEntry(0);
        // The point is at 200 + 6 / 2. In frame 1 it has y 90 while aPos is already at 80.
        EXPECT_EQ(pEntry->aKoll, Rectangle(203, nY, 203, nY)) << "frame " << nFrame;
        EXPECT_EQ(pEntry->aPos, Point(200, nY - 10));
    }
}

TEST_F(PlayField, MunitionIsSpentOnceItsNewTopReachesMinusItsHeight) {
    // The rocket is 12 pixels high: spent when the moved y is -12 or less.
    struct SpendCase {
        int32_t nStartY;
        int32_t nState;
    };
    const SpendCase aCases[] = {{-1, 2}, {-2, 0}, {-3, 0}, {5, 2}};
    // From -1 the rocket moves to -11 and flies on in state 2; from -2 it moves to -12 and is
    // spent.
    for (const SpendCase& c : aCases) {
        Munition aRockets(&maRes);
        aRockets.Start(Point(50, c.nStartY));
        aRockets.Paint(Dev());
        EXPECT_EQ(aRockets.GetEntry(0)->nState, c.nState) << "started at y " << c.nStartY;
    }

    Munition aRockets(&maRes);
    aRockets.Start(Point(50, 8));
    aRockets.Paint(Dev()); // drawn at 8
    aRockets.Paint(Dev()); // drawn at -2, moved to -12: spent
    ASSERT_EQ(aRockets.GetEntry(0)->nState, 0);
    // The first draw at y 8 covered the pixel tested below, so it has to be wiped away.
    Wipe();
    aRockets.Start(Point(300, 200));
    aRockets.GetEntry(0)->aPos = Point(50, 8); // a spent rocket placed where it would show
    aRockets.Paint(Dev());
    EXPECT_EQ(At(52, 10), playfield::kWhite) << "a spent rocket must not be drawn";
    // A collision point therefore does not tell that a rocket is still flying; nState does.
    EXPECT_EQ(aRockets.GetEntry(0)->aKoll, Rectangle(53, 8, 53, 8)) << "spent rockets still get a point";
    // One spent rocket goes and one stays in flight, which leaves four of five.
    EXPECT_EQ(aRockets.RemoveMunition(), 4);
}
