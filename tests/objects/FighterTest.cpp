/*
 * Checks the player's ship: where it starts, how it moves and tilts, which picture it shows and
 * what destroys it. Move changes the position at once and starts a tilt that later Paint calls run
 * down. Kollision and Overrun both destroy the ship and add an explosion at its position, but they
 * judge the rectangle differently. Destruction lasts until Init, which restores the start position
 * and the straight state.
 */
#include "PlayField.h"
#include "objects/Explosion.h"
#include "objects/Fighter.h"

using playfield::Colour;

namespace {

struct FieldCase {
    Size aField;
    Point aStart;
    int32_t nMaxX;
};

} // namespace

TEST_F(PlayField, FighterStartsCentredTenPixelsAboveTheBottom) {
    // Halves are taken separately, each truncated toward zero.
    const FieldCase aCases[] = {
        {Size(640, 480), Point(300, 440), 600},
        {Size(641, 481), Point(300, 441), 601},
        {Size(101, 100), Point(30, 60), 61},
    };
    // For the 101 x 100 field and the 40 x 30 ship, x is 50 - 20 = 30, y is 100 - 30 - 10 = 60,
    // and the rightmost position is 101 - 40 = 61.
    for (const FieldCase& c : aCases) {
        Fighter aShip(c.aField, &maRes);
        EXPECT_EQ(aShip.aPos, c.aStart) << "field " << c.aField.Width() << "x" << c.aField.Height();
        EXPECT_EQ(aShip.aStartPos, c.aStart);
        EXPECT_EQ(aShip.nMaxX, c.nMaxX);
        EXPECT_EQ(aShip.aSize, playfield::kShip);
        EXPECT_EQ(aShip.nState, Fighter::STATE_STRAIGHT);
    }
}

TEST_F(PlayField, FighterMoveStepsTenAndClampsToOneAndMaxX) {
    struct MoveCase {
        int32_t nFromX;
        int32_t nDir;
        int32_t nToX;
        int32_t nState;
    };
    // Going left, a result of 0 or less becomes 1: from 10 the step gives 0 and so 1, while 11
    // reaches 1 and 12 reaches 2 without the clamp. Going right, 597 + 10 = 607 is cut to nMaxX,
    // 600.
    const MoveCase aCases[] = {
        {300, -1, 290, Fighter::STATE_LEFT}, {300, 1, 310, Fighter::STATE_RIGHT},
        {300, 0, 310, Fighter::STATE_RIGHT}, // zero moves right
        {5, -1, 1, Fighter::STATE_LEFT},     // not -5, not 0
        {10, -1, 1, Fighter::STATE_LEFT},    // landing on 0 still goes to 1
        {11, -1, 1, Fighter::STATE_LEFT},    {12, -1, 2, Fighter::STATE_LEFT},
        {1, -1, 1, Fighter::STATE_LEFT},     // stays, but tilts
        {597, 1, 600, Fighter::STATE_RIGHT}, // nMaxX - 3
        {600, 1, 600, Fighter::STATE_RIGHT},
    };
    for (const MoveCase& c : aCases) {
        Fighter aShip(Size(640, 480), &maRes);
        aShip.aPos.X() = c.nFromX;
        aShip.Move(c.nDir);
        EXPECT_EQ(aShip.aPos.X(), c.nToX) << "from x " << c.nFromX << " dir " << c.nDir;
        EXPECT_EQ(aShip.nState, c.nState) << "from x " << c.nFromX << " dir " << c.nDir;
        // The tilt starts even when the ship is already at the edge and its position does not
        // change.
        EXPECT_EQ(aShip.nTiltCount, 5);
        EXPECT_EQ(aShip.aPos.Y(), 440);
    }
}

TEST_F(PlayField, FighterShowsTheTiltInTheSixFramesAfterAMove) {
    struct TiltCase {
        int32_t nDir;
        uint16_t nTilted;
    };
    for (const TiltCase& c : {TiltCase{1, 17004}, TiltCase{-1, 17005}}) {
        Fighter aShip(Size(640, 480), &maRes);
        aShip.Move(c.nDir);
        // The middle of the 40 x 30 ship, taken after Move because the step has already shifted it
        // to x 310 or 290.
        const Point aAt = aShip.aPos + Point(20, 15);
        for (int nFrame = 1; nFrame <= 8; ++nFrame) {
            Wipe();
            aShip.Paint(Dev());
            // Move sets nTiltCount to 5, yet six frames show the tilt, one more than the count;
            // the seventh is the first straight one.
            const uint16_t nExpected = nFrame <= 6 ? c.nTilted : 17006;
            EXPECT_EQ(At(aAt.X(), aAt.Y()), Colour(nExpected))
                << "frame " << nFrame << " after Move(" << c.nDir << ") should show bitmap " << nExpected;
        }
    }
}

TEST_F(PlayField, FighterAFurtherMoveRestartsTheTilt) {
    Fighter aShip(Size(640, 480), &maRes);
    aShip.Move(1);
    // Four of the six tilted frames are used up here. The move the other way must give six new
    // ones, not just the two that were left.
    for (int i = 0; i < 4; ++i)
        aShip.Paint(Dev());
    aShip.Move(-1);
    for (int nFrame = 1; nFrame <= 7; ++nFrame) {
        Wipe();
        aShip.Paint(Dev());
        const uint32_t nExpected = Colour(nFrame <= 6 ? 17005 : 17006);
        EXPECT_EQ(At(aShip.aPos.X() + 1, aShip.aPos.Y() + 1), nExpected) << "frame " << nFrame;
    }
}

TEST_F(PlayField, FighterIsStruckOnlyByARectangleWhollyInsideItsBox) {
    struct HitCase {
        Rectangle aRect;
        unsigned char bHit;
    };
    // Ship at (300, 440), 40 x 30: the box runs to 340 and 470 inclusive.
    const HitCase aCases[] = {
        {Rectangle(300, 440, 340, 470), 1},
        {Rectangle(320, 470, 320, 470), 1},
        {Rectangle(300, 440, 300, 440), 1},
        {Rectangle(340, 470, 340, 470), 1},
        {Rectangle(299, 440, 310, 450), 0},
        {Rectangle(330, 460, 341, 470), 0},
        {Rectangle(320, 439, 320, 450), 0},
        {Rectangle(320, 460, 320, 471), 0},
        {Rectangle(341, 450, 341, 450), 0},
        {Rectangle(290, 430, 350, 480), 0}, // holds the ship rather than lying in it
    };
    for (const HitCase& c : aCases) {
        Fighter aShip(Size(640, 480), &maRes);
        Explosion aBlasts(&maRes);
        const Rectangle& r = c.aRect;
        EXPECT_EQ(aShip.Kollision(r, &aBlasts), c.bHit)
            << "(" << r.Left() << "," << r.Top() << ")-(" << r.Right() << "," << r.Bottom() << ")";
        EXPECT_EQ(aBlasts.Count(), c.bHit ? 1u : 0u);
        EXPECT_EQ(aShip.nState, c.bHit ? Fighter::STATE_DESTROYED : Fighter::STATE_STRAIGHT);
        if (c.bHit) {
            EXPECT_EQ(aBlasts.GetEntry(0)->aPos, Point(300, 440));
        }
    }
}

TEST_F(PlayField, FighterIsOverrunByWhatComesDownToItsRow) {
    struct RowCase {
        Rectangle aRect;
        unsigned char bHit;
    };
    // Ship at (300, 440): its row starts at y 440; how far to the side does not matter.
    const RowCase aCases[] = {
        {Rectangle(20, 439, 20, 439), 0},   // one pixel above the row
        {Rectangle(320, 439, 320, 439), 0}, // right above the ship
        {Rectangle(20, 440, 20, 440), 1},   // far left, on the row's top line
        {Rectangle(630, 455, 630, 455), 1}, // far right, inside the row
        {Rectangle(320, 450, 320, 450), 1}, // inside the ship's box
        {Rectangle(20, 500, 20, 500), 1},   // below the play field
        {Rectangle(20, 400, 30, 440), 1},   // only the bottom edge counts
    };
    for (const RowCase& c : aCases) {
        Fighter aShip(Size(640, 480), &maRes);
        Explosion aBlasts(&maRes);
        const Rectangle& r = c.aRect;
        EXPECT_EQ(aShip.Overrun(r, &aBlasts), c.bHit)
            << "(" << r.Left() << "," << r.Top() << ")-(" << r.Right() << "," << r.Bottom() << ")";
        EXPECT_EQ(aBlasts.Count(), c.bHit ? 1u : 0u);
        EXPECT_EQ(aShip.nState, c.bHit ? Fighter::STATE_DESTROYED : Fighter::STATE_STRAIGHT);
        if (c.bHit) {
            // The explosion belongs at the ship, even if the rectangle that set it off is far to
            // the side.
            EXPECT_EQ(aBlasts.GetEntry(0)->aPos, Point(300, 440)) << "the ship's explosion";
        }
    }
}

TEST_F(PlayField, FighterDestroyedStaysInvisibleAndStillTillInit) {
    Fighter aShip(Size(640, 480), &maRes);
    Explosion aBlasts(&maRes);
    // Moves the ship to x 310 and starts a tilt, so the later checks can tell a frozen ship from
    // one that is merely at its start.
    aShip.Move(1);
    ASSERT_EQ(aShip.Kollision(Rectangle(320, 460, 320, 460), &aBlasts), 1);
    const int32_t nTilt = aShip.nTiltCount;

    aShip.Move(-1);
    EXPECT_EQ(aShip.aPos.X(), 310) << "a destroyed ship must not move";
    EXPECT_EQ(aShip.nState, Fighter::STATE_DESTROYED);
    aShip.Paint(Dev());
    // The middle of the ship at (310, 440), where a ship that was still drawn would leave its
    // colour.
    EXPECT_EQ(At(330, 455), playfield::kWhite) << "a destroyed ship must not be drawn";
    EXPECT_EQ(aShip.nTiltCount, nTilt);

    // A second strike in the same frame still counts and adds another explosion.
    EXPECT_EQ(aShip.Kollision(Rectangle(320, 460, 320, 460), &aBlasts), 1);
    EXPECT_EQ(aBlasts.Count(), 2u);

    aShip.Init();
    EXPECT_EQ(aShip.aPos, Point(300, 440));
    EXPECT_EQ(aShip.nState, Fighter::STATE_STRAIGHT);
    // Moving works again after Init, and from the start position: 300 - 10 = 290.
    aShip.Move(-1);
    EXPECT_EQ(aShip.aPos.X(), 290);
}
