// The frame cycle: intro screens, the level caption, the play frame's drawing and steering.
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "objects/Bombe.h"
#include "objects/Explosion.h"
#include "objects/Fighter.h"
#include "objects/Gegner.h"
#include "objects/Munition.h"
#include "objects/Wall.h"
#include "status/ScoreWindow.h"
#include "toolkit/VirtualDevice.h"

namespace {
// Gives colours six digits, so a failed comparison prints 008000 rather than 32768.
std::string Hex(uint32_t n) {
    char a[16];
    snprintf(a, sizeof a, "%06X", n);
    return a;
}
} // namespace

TEST_F(GameTest, TitleScreenShowsPicturesAndNamesOnBlack) {
    // Each point lies inside the picture it names. The hero picture is probed at its last pixel,
    // 39 and 215 on from its corner at (53, 207), which a picture placed too far up or left would
    // not cover.
    const struct {
        Point aAt;
        uint32_t nColour;
        const char* pWhat;
    } aCases[] = {
        {Point(5, 5), 0x000000, "black field"},
        {Point(55, 78), BitmapColour(17033), "title picture"},
        {Point(53 + 39, 207 + 215), BitmapColour(17032), "hero picture, bottom right"},
        {Point(470, 400), BitmapColour(17006), "straight ship"},
        {Point(460, 290), BitmapColour(17007), "rocket 1"},
        {Point(480, 320), BitmapColour(17007), "rocket 2"},
        {Point(470, 250), BitmapColour(17007), "rocket 3"},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(Hex(pWin->GetPixel(c.aAt)), Hex(c.nColour)) << c.pWhat;

    const auto aHeading = aRecorder.TextsOf(text::kHeading);
    // Checked with an assertion because the lines below index the result. One entry also means
    // that the title screen has been painted just once so far.
    ASSERT_EQ(aHeading.size(), 1u);
    EXPECT_EQ(aHeading[0].nX, 175);
    EXPECT_EQ(aHeading[0].nY, 170);
    EXPECT_EQ(aHeading[0].nColour, 0xFFFFFFu);
    for (int i = 0; i < 5; ++i) {
        const auto aName = aRecorder.TextsOf(text::Hero(i));
        ASSERT_EQ(aName.size(), 1u) << text::Hero(i);
        EXPECT_EQ(aName[0].aClass, "MyWindow");
        EXPECT_EQ(aName[0].nX, 98);
        // The names stand 44 pixels apart, from y 208 for the first to 384 for the fifth, the same
        // spacing as the hero boxes.
        EXPECT_EQ(aName[0].nY, 208 + 44 * i);
        EXPECT_EQ(aName[0].nColour, 0xFFFFFFu);
    }
    EXPECT_EQ(pWin->GetFont().GetColor().GetColor(), 0x000000u) << "the kept font is selected again";
}

TEST_F(GameTest, IntroScreensHideTheStatusBarOnEveryPaint) {
    // Shown by hand so that the forced paint has something to hide. Without this the check would
    // pass even if painting left the bar alone.
    pWin->pScoreWin->Show();
    pWin->Invalidate(0);
    Wait(1);
    EXPECT_FALSE(pWin->pScoreWin->IsVisible());

    // The hero's box, then the second intro screen: white with its picture.
    pBackend->QueueClick(pWin, Point(70, 300));
    // The box has to be open before OK can reach it, hence the wait between the click and the
    // answer.
    pBackend->QueueWait(1);
    pBackend->QueueOk();
    pBackend->RunSteps();
    Wait(1);
    ASSERT_EQ(pWin->nScreen, 2);
    EXPECT_EQ(Hex(pWin->GetPixel(Point(5, 5))), Hex(0xFFFFFF));
    // Together with the next check this pins two opposite corners, (19, 147) and (618, 326), and
    // so the place and the size of a 600 by 180 picture.
    EXPECT_EQ(Hex(pWin->GetPixel(Point(19, 147))), Hex(BitmapColour(17028)));
    EXPECT_EQ(Hex(pWin->GetPixel(Point(19 + 599, 147 + 179))), Hex(BitmapColour(17028)));
    EXPECT_FALSE(pWin->pScoreWin->IsVisible());
}

TEST_F(GameTest, CaptionShowsThreeColouredStepsThenASilentFrameThatRunsTheCollisionPass) {
    StartPlay();
    // The first caption step is drawn as play starts, so this is the time from which the steps are
    // counted: 0, 1000 and 2000 ms, with the silent frame at 3000.
    const uint64_t nStart = pBackend->GetElapsedMs();
    EXPECT_EQ(pWin->aPaintTimer.GetTimeout(), 1000u);
    // Empty the formation just before the fourth caption frame: only a collision pass in that very
    // frame can notice and end the level.
    Wait(2500);
    pWin->pGegner->ClearAll();
    // Brings the clock to exactly 3000 ms, the fourth caption frame. The first play frame would
    // come 100 ms later, so it cannot be what noticed the empty formation.
    Wait(500);

    const auto aCaptions = aRecorder.TextsOf(text::kCaption + " 1");
    ASSERT_EQ(aCaptions.size(), 3u);
    const uint32_t aColours[] = {0x800000, 0xFFFF00, 0x008000};
    for (size_t i = 0; i < 3; ++i) {
        // The caption is drawn on the off-screen device and reaches the window with the copied
        // frame.
        EXPECT_EQ(aCaptions[i].aClass, "VirtualDevice");
        EXPECT_EQ(aCaptions[i].nX, 280);
        EXPECT_EQ(aCaptions[i].nY, 200);
        EXPECT_EQ(Hex(aCaptions[i].nColour), Hex(aColours[i])) << "caption step " << i;
        EXPECT_EQ(aCaptions[i].nAt, nStart + 1000 * i) << "caption step " << i;
    }
    EXPECT_FALSE(pWin->bLevelCaption);
    EXPECT_EQ(pWin->nCaptionStep, 4);
    // The silent frame puts the timer back from the caption's 1000 ms to the play interval.
    EXPECT_EQ(pWin->aPaintTimer.GetTimeout(), 100u);
    EXPECT_TRUE(pWin->bLevelCleared) << "the fourth caption frame should have run the collision pass";
    // The silent frame is a white field: nothing of the play field is drawn during a caption.
    EXPECT_EQ(Hex(pWin->GetPixel(Point(320, 455))), Hex(0xFFFFFF)) << "no ship during the caption";
}

TEST_F(GameTest, PlayFrameIsCopiedFromRow22AndKeepsTheDrawingOrder) {
    StartPlayPastCaption();
    EmptyField();
    // The level's own wall would put other blocks near the sample points.
    pWin->pWall->ClearAll();
    // Overlapping pairs, each later in the drawing order than the one beneath it.
    pWin->pWall->InsertWall(Point(288, 0));        // block at (288, 400)
    pWin->pGegner->InsertGegner(0, 290, 375);      // drawn at (290, 395)
    pWin->pMunition->Start(pWin->pFighter->aPos);  // rocket over the ship at (300, 440)
    pWin->pBombe->InsertBombe(Point(304, 450));    // bomb over the rocket and the ship
    pWin->pExplosion->InsertExpl(Point(306, 455)); // explosion over the bomb
    // Red in the window from row 0 to 30: the frame must replace it from row 22 on, and only there.
    pWin->SetFillColor(Color(0xFF0000));
    pWin->DrawRect(Rectangle(Point(0, 0), Point(639, 30)));
    // One frame interval, so the objects are drawn once and have not moved on from the places
    // noted above.
    Wait(100);

    // Most points lie where two or more pictures overlap, so the colour found there tells which
    // was drawn last. The others show a picture with nothing over it.
    const struct {
        Point aAt;
        uint16_t nBitmap;
        const char* pWhat;
    } aCases[] = {
        {Point(289, 401), 17017, "wall block alone"},
        {Point(300, 405), 17000, "enemy over the wall block"},
        {Point(335, 445), 17006, "ship alone"},
        {Point(301, 445), 17007, "rocket over the ship"},
        {Point(304, 452), 17016, "bomb over the rocket"},
        {Point(308, 456), 17013, "explosion over the bomb"},
    };
    for (const auto& c : aCases) {
        EXPECT_EQ(Hex(pWin->pVirtDev->GetPixel(c.aAt)), Hex(BitmapColour(c.nBitmap))) << c.pWhat;
        // The same coordinates are read in both places, since the copy to the window must not
        // shift the picture.
        EXPECT_EQ(Hex(pWin->GetPixel(c.aAt)), Hex(BitmapColour(c.nBitmap))) << c.pWhat << " in the window";
    }
    // At x 630 no object is near, so the two rows show just the border between the old red and the
    // white of the new frame.
    EXPECT_EQ(Hex(pWin->GetPixel(Point(630, 21))), Hex(0xFF0000));
    EXPECT_EQ(Hex(pWin->GetPixel(Point(630, 22))), Hex(0xFFFFFF));
}

TEST_F(GameTest, MouseSteeringHasADeadZoneOf32PixelsFromTheShipsLeftEdge) {
    StartPlayPastCaption();
    EmptyField();
    const int32_t x = pWin->pFighter->aPos.X();
    ASSERT_EQ(x, 300);
    // With the ship at 300, a mouse at 299 moves it left to 280 and one at 333 moves it right to
    // 320. From 300 to 332, both included, it stays.
    const struct {
        int32_t nMouseX, nExpectedX;
    } aCases[] = {{x - 1, x - 20}, {x, x}, {x + 32, x}, {x + 33, x + 20}};
    for (const auto& c : aCases) {
        // Puts the ship back at x 300, as the case before may have moved it and the expected
        // places are all counted from there.
        pWin->pFighter->Init();
        // A start of 7 tells the outcomes apart: a frame without movement counts on to 8, one with
        // movement leaves 1.
        pWin->nIdleFrames = 7;
        pBackend->QueueMouseMove(pWin, Point(c.nMouseX, 300));
        pBackend->RunSteps();
        Wait(100);
        EXPECT_EQ(pWin->pFighter->aPos.X(), c.nExpectedX) << "mouse at x " << c.nMouseX;
        EXPECT_EQ(pWin->nIdleFrames, c.nExpectedX == x ? 8 : 1) << "mouse at x " << c.nMouseX;
    }
}

TEST_F(GameTest, FiftyFirstIdleFrameAimsBeforeTheFormationIsDrawn) {
    StartPlayPastCaption();
    EmptyField();
    pWin->nIdleFrames = 0;
    // Brings the idle count to 49 before the enemy exists, so that just frames 50 and 51 draw it.
    Wait(100 * 49);
    // Drawn in phase 1 in frame 50 and in phase 0 in frame 51, above the ship's centre (x 320) then.
    pWin->pGegner->InsertGegner(0, 295, 100);
    Wait(100);
    EXPECT_EQ(pWin->nIdleFrames, 50);
    EXPECT_EQ(pWin->pGegner->bAiming, 0);
    EXPECT_EQ(pWin->pBombe->Count(), 0u);
    Wait(100);
    EXPECT_EQ(pWin->nIdleFrames, 51);
    // Aiming has to be switched on before the formation is drawn, because the drop happens during
    // that drawing. In the other order frame 51 would still draw without aiming, and the bomb
    // would be missing.
    EXPECT_EQ(pWin->pGegner->bAiming, 1);
    // Random bombing is off and the corner enemy is not above the ship, so the one bomb can come
    // only from the aimed drop.
    ASSERT_EQ(pWin->pBombe->Count(), 1u) << "the aimed drop belongs to frame 51";
    EXPECT_EQ(pWin->pBombe->GetEntry(0)->aPos.X(), 300 + 0) << "aimed at the ship's left edge";
}

TEST_F(GameTest, NothingIsDrawnWhileTheDialogsRun) {
    StartPlayPastCaption();
    EmptyField();
    // A rocket has an empty collision area until a frame draws it, which makes it a marker for
    // whether any frame was drawn.
    pWin->pMunition->Start(pWin->pFighter->aPos);
    pWin->bDialogRunning = true;
    // Five frame intervals. The timer already running may still fire, but the paint it causes
    // returns without starting it again.
    Wait(500);
    EXPECT_TRUE(pWin->pMunition->GetEntry(0)->aKoll.IsEmpty()) << "no frame drew the rocket";
    EXPECT_FALSE(pWin->aPaintTimer.IsActive()) << "the frame timer is not restarted";
    pWin->bDialogRunning = false;
    // Clearing the flag alone starts nothing, as the timer is stopped. A paint is needed, and that
    // paint then restarts the timer.
    pWin->Invalidate(0);
    Wait(1);
    EXPECT_FALSE(pWin->pMunition->GetEntry(0)->aKoll.IsEmpty());
    EXPECT_TRUE(pWin->aPaintTimer.IsActive());
}
