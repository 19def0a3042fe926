// Construction, ownership, dialog placement and closing of the game window.
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "objects/Gegner.h"
#include "status/ScoreWindow.h"
#include "toolkit/Application.h"
#include "toolkit/MessBox.h"
#include "toolkit/VirtualDevice.h"

// These tests check the game window from outside: its state before any input, its size under
// different frame borders, where it places a dialog, and what closing destroys. The fixture
// supplies pWin and the headless backend. Tests that need other borders set them on the backend
// first, then build a second window with its own resource manager and delete it themselves.
TEST_F(GameTest, FreshWindowWaitsOnTheTitleScreenWithNothingRunning) {
    EXPECT_EQ(pWin->nLevel, 1);
    EXPECT_EQ(pWin->nLives, 3);
    EXPECT_EQ(pWin->nScore, 0);
    EXPECT_EQ(pWin->nScreen, 1);
    EXPECT_EQ(pWin->nFrameTimeout, 100);
    EXPECT_EQ(pWin->aPaintTimer.GetTimeout(), 100u);
    EXPECT_EQ(pWin->aDlgTimer.GetTimeout(), 10u);
    EXPECT_FALSE(pWin->aPaintTimer.IsActive());
    EXPECT_FALSE(pWin->aDlgTimer.IsActive());
    EXPECT_TRUE(pWin->bLevelCleared) << "keys stay inert until the first caption has run out";
    EXPECT_FALSE(pWin->bGameRunning);
    EXPECT_TRUE(pWin->IsVisible());
    EXPECT_FALSE(pWin->pScoreWin->IsVisible());
    EXPECT_FALSE(pWin->pPauseWin->IsVisible());
    EXPECT_EQ(pWin->GetText().str(), text::kTitle);
    EXPECT_EQ(pWin->pVirtDev->GetOutputSizePixel(), Size(640, 480));
    EXPECT_EQ(pWin->pScoreWin->GetPosPixel(), Point(0, 0));
    EXPECT_EQ(pWin->pScoreWin->GetOutputSizePixel(), Size(640, 22));
    EXPECT_EQ(pWin->pPauseWin->GetPosPixel(), Point(100, 190));
    EXPECT_EQ(pWin->pPauseWin->GetOutputSizePixel(), Size(500, 50));
    EXPECT_FALSE(pWin->HasBackground()) << "the game window is always painted whole";
    EXPECT_EQ(pWin->pGegner->nBombThreshold, 200);
}

TEST_F(GameTest, ClientAreaIsTheFieldWhateverTheFrameBorders) {
    const struct { int32_t l, t, r, b; } aBorders[] = {{0, 0, 0, 0}, {4, 24, 4, 4}, {7, 31, 2, 11}};
    for (const auto& c : aBorders) {
        pBackend->SetBorder(c.l, c.t, c.r, c.b);
        MyWindow* pOther = new MyWindow(nullptr, new TestResMgr);
        Wait(1);
        EXPECT_EQ(pOther->GetOutputSizePixel(), Size(640, 480))
            << "borders " << c.l << "," << c.t << "," << c.r << "," << c.b;
        // The borders add to the outer size and take nothing from the field: 7, 31, 2, 11 gives
        // 649 x 522 outside.
        EXPECT_EQ(pOther->GetSizePixel(), Size(640 + c.l + c.r, 480 + c.t + c.b));
        delete pOther;
    }
}

TEST_F(GameTest, PlaceDialogCentresTheBoxOverTheOuterWindow) {
    // Outer window 645 x 502: halves 322 and 251.
    pBackend->SetBorder(2, 20, 3, 2);
    MyWindow* pGame = new MyWindow(nullptr, new TestResMgr);
    pGame->SetPosSizePixel(100, 50, 0, 0, POSSIZE_POS);
    Wait(1);
    ASSERT_EQ(pGame->GetSizePixel(), Size(645, 502));

    const struct {
        int32_t nWidth, nHeight; // the box's output size
        Point aExpected;
    } aCases[] = {
        {300, 120, Point(100 + 322 - 150, 50 + 251 - 60)},
        {301, 121, Point(100 + 322 - 150, 50 + 251 - 60)},  // odd sizes truncate
        {900, 700, Point(100 + 322 - 450, 50 + 251 - 350)}, // larger than the window: above and left
    };
    // The window counts with its outer size, the box with its output size. For 301 x 121 the
    // halves are 150 and 60, so it lands at (272, 241) like 300 x 120; 900 x 700 lands at (-28,
    // -49), since the position is not clamped to zero.
    for (const auto& c : aCases) {
        MessBox aBox(pGame, WB_OK, String("t"), String("x"));
        // This sets the outer size, so the borders (2 + 3 across, 20 + 2 down) are added to get
        // the wanted output size.
        aBox.SetPosSizePixel(0, 0, c.nWidth + 5, c.nHeight + 22, POSSIZE_SIZE);
        ASSERT_EQ(aBox.GetOutputSizePixel(), Size(c.nWidth, c.nHeight));
        pGame->PlaceDialog(&aBox);
        EXPECT_EQ(aBox.GetPosPixel(), c.aExpected) << "box " << c.nWidth << " x " << c.nHeight;
    }
    pGame->PlaceDialog(nullptr); // a null box is left alone
    delete pGame;
}

TEST_F(GameTest, CloseHidesAndDeletesTheWindowAndItsResourceManager) {
    // Taken before the close, because pWin dangles once the window has deleted itself; the serial
    // can still be looked up.
    const uint64_t nSerial = pWin->GetSerial();
    pBackend->QueueClose(pWin);
    pBackend->RunSteps();
    EXPECT_FALSE(Application::IsAlive(nSerial));
    EXPECT_TRUE(bResDeleted);
}
