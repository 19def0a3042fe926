/*
 * Steps explosions through their life: Paint shows the picture for the current phase and advances
 * it, and RemoveExpl takes out those that have finished. Its answer tells the caller whether the
 * list is empty, so it has to be called after Paint in each frame. The tests read and set the
 * phase directly in the list entries to pin down both halves of this exchange.
 */
#include "PlayField.h"
#include "objects/Explosion.h"

using playfield::Colour;
using playfield::kWhite;

TEST_F(PlayField, ExplosionPlaysSevenPicturesThenAnEmptyFrame) {
    struct FrameCase {
        uint32_t nColour; // what the frame shows at the explosion
        int32_t nPhaseAfter;
    };
    // The seventh frame jumps from phase 6 to 8, so 7 is skipped. Phase 8 draws nothing and moves
    // to 9, where the explosion stays until it is removed.
    const FrameCase aFrames[] = {
        {Colour(17013), 1}, {Colour(17014), 2}, {Colour(17015), 3}, {Colour(17014), 4}, {Colour(17015), 5},
        {Colour(17014), 6}, {Colour(17013), 8}, {kWhite, 9},        {kWhite, 9},
    };
    Explosion aBlasts(&maRes);
    aBlasts.InsertExpl(Point(200, 100));
    ASSERT_EQ(aBlasts.GetEntry(0)->nPhase, 0);
    int nFrame = 1;
    for (const FrameCase& c : aFrames) {
        Wipe();
        aBlasts.Paint(Dev());
        EXPECT_EQ(At(210, 110), c.nColour) << "frame " << nFrame;
        EXPECT_EQ(aBlasts.GetEntry(0)->nPhase, c.nPhaseAfter) << "frame " << nFrame;
        ++nFrame;
    }
}

TEST_F(PlayField, ExplosionIsRemovedInTheEighthFrame) {
    Explosion aBlasts(&maRes);
    EXPECT_EQ(aBlasts.RemoveExpl(), 1) << "an empty list answers 1";
    aBlasts.InsertExpl(Point(200, 100));
    aBlasts.InsertExpl(Point(200, 100));
    for (int nFrame = 1; nFrame <= 7; ++nFrame) {
        aBlasts.Paint(Dev());
        EXPECT_EQ(aBlasts.RemoveExpl(), 0) << "frame " << nFrame;
        EXPECT_EQ(aBlasts.Count(), 2u) << "frame " << nFrame;
    }
    aBlasts.InsertExpl(Point(10, 10)); // a later one keeps the list from emptying
    // The eighth Paint brings the first two explosions to phase 9, while the later one has only
    // reached phase 1. The answer is therefore 0 although two entries go.
    aBlasts.Paint(Dev());
    EXPECT_EQ(aBlasts.RemoveExpl(), 0);
    ASSERT_EQ(aBlasts.Count(), 1u) << "both explosions of the same pass go together";
    EXPECT_EQ(aBlasts.GetEntry(0)->aPos, Point(10, 10));
}

TEST_F(PlayField, ExplosionOtherPhasesDrawNothingAndStay) {
    // Phase 8 is left out because it draws nothing either but still advances to 9; the phases
    // listed here must stay unchanged.
    for (int32_t nPhase : {7, 9, 10, -1}) {
        Explosion aBlasts(&maRes);
        aBlasts.InsertExpl(Point(200, 100));
        aBlasts.GetEntry(0)->nPhase = nPhase;
        Wipe();
        aBlasts.Paint(Dev());
        EXPECT_EQ(At(210, 110), kWhite) << "phase " << nPhase;
        EXPECT_EQ(aBlasts.GetEntry(0)->nPhase, nPhase);
    }
}

TEST_F(PlayField, ExplosionClearAllEmptiesTheList) {
    Explosion aBlasts(&maRes);
    aBlasts.ClearAll();
    EXPECT_EQ(aBlasts.Count(), 0u);
    for (int i = 0; i < 3; ++i)
        aBlasts.InsertExpl(Point(i, i));
    aBlasts.ClearAll();
    EXPECT_EQ(aBlasts.Count(), 0u);
    aBlasts.InsertExpl(Point(5, 5)); // the list is left holding a running explosion, freed by the destructor
}
