// Keyboard and mouse input: the key guard and key table, pause, the speed keys, the hero boxes.
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "objects/Fighter.h"
#include "objects/Gegner.h"
#include "objects/Munition.h"
#include "status/ScoreWindow.h"
#include "toolkit/KeyEvent.h"
#include "toolkit/MessBox.h"

namespace {
// The state the game keys can change. Equal snapshots before and after a key show that it did
// nothing.
struct Snapshot {
    int32_t nFrameTimeout, nFighterX, nIdleFrames;
    bool bSlowMode, bPaused;
    uint32_t nRockets;
    // The default comparison covers every member, so a field added here is compared without
    // further work.
    bool operator==(const Snapshot&) const = default;
};

Snapshot Take(const MyWindow& r) {
    // The values fill the members in the order of their declaration, so both lists have to change
    // together.
    return {r.nFrameTimeout, r.pFighter->aPos.X(), r.nIdleFrames, r.bSlowMode,
            r.bPaused,       r.pMunition->Count()};
}

const uint16_t kGameKeys[] = {KEY_L, KEY_P, KEY_LEFT, KEY_RIGHT, KEY_SPACE, KEY_ADD, KEY_SUBTRACT};
} // namespace

TEST_F(GameTest, NoGameKeyActsBeforeTheFirstCaptionHasRunOut) {
    // The first round tries the keys on the title screen, the second during the caption, two
    // states in which the guard has to hold.
    for (int nPhase = 0; nPhase < 2; ++nPhase) {
        if (nPhase == 1)
            StartPlay(); // now in the caption
        for (uint16_t nKey : kGameKeys) {
            // Movement keys set the idle count to 0, so it must start at another value for that
            // effect to show.
            pWin->nIdleFrames = 9;
            // Taken anew for each key, so that a change made by one key is not blamed on the next.
            const Snapshot aBefore = Take(*pWin);
            pBackend->QueueKey(nKey);
            pBackend->RunSteps();
            EXPECT_TRUE(Take(*pWin) == aBefore)
                << "key " << nKey << (nPhase ? " during the caption" : " on the title screen");
        }
    }
}

TEST_F(GameTest, KeyTableOnLevelOne) {
    StartPlayPastCaption();
    EmptyField();
    const int32_t x = pWin->pFighter->aPos.X();

    // Aiming and the idle count are both set beforehand, because a movement key has to clear the
    // two together. They are set again for the right key, as the left one has cleared them.
    pWin->pGegner->bAiming = 1;
    pWin->nIdleFrames = 9;
    pBackend->QueueKey(KEY_LEFT);
    pBackend->RunSteps();
    EXPECT_EQ(pWin->pFighter->aPos.X(), x - 10);
    EXPECT_EQ(pWin->nIdleFrames, 0);
    EXPECT_EQ(pWin->pGegner->bAiming, 0);

    pWin->pGegner->bAiming = 1;
    pWin->nIdleFrames = 9;
    pBackend->QueueKey(KEY_RIGHT | KEY_SHIFT); // modifiers are dropped
    pBackend->RunSteps();
    // Ten pixels to the right undo the ten to the left, so the ship is back where it began.
    EXPECT_EQ(pWin->pFighter->aPos.X(), x);
    EXPECT_EQ(pWin->nIdleFrames, 0);
    EXPECT_EQ(pWin->pGegner->bAiming, 0);

    pWin->bMouseSteer = true;
    pBackend->QueueKey(KEY_SPACE);
    pBackend->RunSteps();
    ASSERT_EQ(pWin->pMunition->Count(), 1u);
    // No frame has run since the key, so the rocket is still at the place it was launched from.
    EXPECT_EQ(pWin->pMunition->GetEntry(0)->aPos, pWin->pFighter->aPos);
    EXPECT_FALSE(pWin->bMouseSteer) << "every key past the guard ends mouse steering";

    // Speed keys: L toggles 100 / 30, plus and minus change by 1 and never go below 1.
    const struct {
        uint16_t nKey;
        int32_t nBefore, nAfter;
        bool bSlowAfter;
    } aSpeed[] = {
        {KEY_L, 100, 30, false},        {KEY_L, 30, 100, true},     {KEY_ADD, 100, 101, true},
        {KEY_SUBTRACT, 101, 100, true}, {KEY_SUBTRACT, 2, 1, true}, {KEY_SUBTRACT, 1, 1, true},
    };
    for (const auto& c : aSpeed) {
        pWin->nFrameTimeout = c.nBefore;
        pBackend->QueueKey(c.nKey);
        pBackend->RunSteps();
        EXPECT_EQ(pWin->nFrameTimeout, c.nAfter) << "key " << c.nKey << " from " << c.nBefore;
        // The running timer has to take the new interval at once, without waiting for the next
        // frame to set it.
        EXPECT_EQ(pWin->aPaintTimer.GetTimeout(), uint32_t(c.nAfter))
            << "key " << c.nKey << " from " << c.nBefore;
        EXPECT_EQ(pWin->bSlowMode, c.bSlowAfter) << "key " << c.nKey << " from " << c.nBefore;
    }
}

TEST_F(GameTest, SpeedKeysDoNothingFromLevelTwoOn) {
    StartPlayPastCaption();
    // Setting the number is enough, since the keys look at the current level. Ship and formation
    // stay those of level 1.
    pWin->nLevel = 2;
    for (uint16_t nKey : {KEY_L, KEY_ADD, KEY_SUBTRACT}) {
        const Snapshot aBefore = Take(*pWin);
        pBackend->QueueKey(nKey);
        pBackend->RunSteps();
        EXPECT_TRUE(Take(*pWin) == aBefore) << "key " << nKey;
        EXPECT_EQ(pWin->aPaintTimer.GetTimeout(), 100u) << "key " << nKey;
    }
}

TEST_F(GameTest, PauseStopsFramesAndShowsOnlyThePauseText) {
    StartPlayPastCaption();
    EmptyField();
    pBackend->QueueKey(KEY_P);
    pBackend->RunSteps();
    EXPECT_TRUE(pWin->bPaused);
    // With the timer stopped no further frame comes by itself, so what appears from here on comes
    // from keys, clicks or forced paints.
    EXPECT_FALSE(pWin->aPaintTimer.IsActive());
    EXPECT_TRUE(pWin->pPauseWin->IsVisible());
    EXPECT_TRUE(pWin->HasBackground());
    EXPECT_EQ(pWin->GetBackgroundColor().GetColor(), 0xFFFFFFu);
    ASSERT_EQ(aRecorder.TextsOf(text::kPause).size(), 1u);
    EXPECT_EQ(aRecorder.TextsOf(text::kPause)[0].aClass, "Window");
    EXPECT_EQ(aRecorder.TextsOf(text::kPause)[0].nX, 20);
    EXPECT_EQ(aRecorder.TextsOf(text::kPause)[0].nY, 20);

    // Keys still act while paused, a click does not fire, and no frame moves anything.
    const int32_t x = pWin->pFighter->aPos.X();
    pBackend->QueueKey(KEY_RIGHT);
    pBackend->QueueKey(KEY_SPACE);
    pBackend->QueueClick(pWin, Point(320, 300));
    pBackend->RunSteps();
    // A copy, not a pointer to the entry, so that the position from before the wait is still there
    // to compare with afterwards.
    const GegnerEntry aEnemy = *pWin->pGegner->GetEntry(0);
    // Ten frame intervals, in which a game still running would have moved the enemy and drawn the
    // rocket.
    Wait(1000);
    EXPECT_EQ(pWin->pFighter->aPos.X(), x + 10);
    EXPECT_EQ(pWin->pMunition->Count(), 1u) << "space fires while paused, the click does not";
    EXPECT_EQ(pWin->pMunition->GetEntry(0)->aKoll.IsEmpty(), true) << "the rocket is not drawn while paused";
    EXPECT_EQ(pWin->pGegner->GetEntry(0)->aPos, aEnemy.aPos);

    // A repaint while paused draws the pause text again, and only that.
    pWin->Invalidate(0);
    Wait(1);
    EXPECT_EQ(aRecorder.TextsOf(text::kPause).size(), 2u);

    // Minus on level 1 starts the frame timer even while paused; its frames only redraw the text.
    pBackend->QueueKey(KEY_SUBTRACT);
    // The key also shortens the interval from 100 to 99 ms, so the frame after play resumes still
    // falls within the last wait of 100 ms.
    pBackend->RunSteps();
    EXPECT_TRUE(pWin->aPaintTimer.IsActive());
    Wait(1000);
    // One more text in a whole second shows that the timer fired once: a paused paint draws the
    // text and does not start the timer again.
    EXPECT_EQ(aRecorder.TextsOf(text::kPause).size(), 3u);
    EXPECT_FALSE(pWin->aPaintTimer.IsActive());

    pBackend->QueueKey(KEY_P);
    pBackend->RunSteps();
    EXPECT_FALSE(pWin->bPaused);
    EXPECT_TRUE(pWin->aPaintTimer.IsActive());
    EXPECT_FALSE(pWin->pPauseWin->IsVisible());
    EXPECT_FALSE(pWin->HasBackground());
    Wait(100);
    EXPECT_FALSE(pWin->pMunition->GetEntry(0)->aKoll.IsEmpty()) << "the rocket flies once play resumes";
}

TEST_F(GameTest, HeroBoxesTakeClicksWithInclusiveBounds) {
    // The boxes are 34 pixels square and 44 apart. The first spans x 57 to 90 and y 211 to 244,
    // and the second begins at 255, which leaves 245 to 254 as a gap. The fourth begins at 211 + 3
    // * 44 = 343, and the fifth runs from 387 to 420, so 421 is already below it.
    const struct {
        Point aAt;
        int32_t nHero; // 0: no box
    } aCases[] = {
        {Point(57, 211), 7008}, {Point(90, 244), 7008}, {Point(56, 211), 0},    {Point(91, 244), 0},
        {Point(70, 245), 0},    {Point(70, 254), 0},    {Point(70, 255), 7009}, {Point(57, 420), 7012},
        {Point(74, 343), 7011}, {Point(74, 421), 0},
    };
    for (const auto& c : aCases) {
        // A hit moves on to the second intro screen, so each case has to be put back on the title
        // screen. The window's hero is left as it is: the third case misses after two hits and so
        // shows that a miss sets it to 0.
        pWin->nScreen = 1;
        aRecorder.aBoxes.clear();
        // Keeps a value no screen has, so a call that found no box open cannot pass for one that
        // did.
        int32_t nScreenDuringBox = -1;
        pBackend->QueueClick(pWin, c.aAt);
        pBackend->QueueWait(1);
        // Looks at the screen while the box is still open, which can be done only from a step
        // inside the run. The captured variables live until RunSteps below has returned.
        pBackend->QueueCall([&] {
            if (MessBox* pBox = MessBox::GetExecuting()) {
                nScreenDuringBox = pWin->nScreen;
                pBox->EndDialog(RET_OK);
            }
        });
        pBackend->RunSteps();
        const std::string aWhere = "click at " + std::to_string(c.aAt.X()) + "," + std::to_string(c.aAt.Y());
        if (c.nHero == 0) {
            EXPECT_TRUE(aRecorder.aBoxes.empty()) << aWhere;
            EXPECT_EQ(pWin->nScreen, 1) << aWhere;
            EXPECT_EQ(pWin->nHero, 0) << aWhere;
            continue;
        }
        ASSERT_EQ(aRecorder.aBoxes.size(), 1u) << aWhere;
        EXPECT_EQ(aRecorder.aBoxes[0].aTitle, text::kTitle) << aWhere;
        // Hero numbers run from 7008 to 7012 and the descriptions from 0 to 4.
        EXPECT_EQ(aRecorder.aBoxes[0].aText, text::Description(c.nHero - 7008)) << aWhere;
        EXPECT_EQ(nScreenDuringBox, 1) << "the second intro screen follows only once the box is closed";
        EXPECT_EQ(pWin->nScreen, 2) << aWhere;
        EXPECT_EQ(pWin->nHero, c.nHero) << aWhere;
        EXPECT_EQ(pWin->pScoreWin->nHero, c.nHero) << aWhere;
    }
}

TEST_F(GameTest, PointerTurnsToAHandOverHeroBoxesOnce) {
    const Pointer aSaved = pWin->aSavedPointer;
    for (Point p : {Point(60, 220), Point(80, 230), Point(200, 230), Point(300, 300), Point(60, 390)})
        pBackend->QueueMouseMove(pWin, p);
    pBackend->RunSteps();
    // Five moves give three changes. The first enters a box, the second stays in it, the third
    // leaves, the fourth stays outside, and the fifth enters the lowest box. Moves that change
    // nothing must not set the pointer again.
    const std::vector<uint16_t> aExpected = {28, aSaved.GetStyle(), 28};
    EXPECT_EQ(aRecorder.aPointers, aExpected);

    // The click on a box sets the saved pointer back before its box opens.
    pBackend->QueueClick(pWin, Point(60, 390));
    pBackend->QueueWait(1);
    pBackend->QueueOk();
    pBackend->RunSteps();
    EXPECT_EQ(pWin->GetPointer(), aSaved);
}

TEST_F(GameTest, ClickOnTheSecondIntroScreenStartsPlay) {
    StartPlay();
    EXPECT_TRUE(pWin->bGameRunning);
    EXPECT_EQ(pWin->nScreen, 3);
    EXPECT_EQ(pWin->nHero, 0) << "the starting click resets the hero choice";
    EXPECT_EQ(pWin->pScoreWin->nHero, 7008) << "the status bar keeps the hero";
    EXPECT_TRUE(pWin->pScoreWin->IsVisible());
    EXPECT_TRUE(pWin->bLevelCaption);
    EXPECT_TRUE(pWin->aPaintTimer.IsActive());
    EXPECT_EQ(pWin->pGegner->Count(), 10u);

    // A click during the caption does not fire; one during play does.
    pBackend->QueueClick(pWin, Point(320, 300));
    // The caption is still on its first step here, so the guard that stops the keys has to stop
    // the click as well.
    pBackend->RunSteps();
    EXPECT_EQ(pWin->pMunition->Count(), 0u);
    // Lets the caption run out, after which the same click launches a rocket.
    Wait(3000);
    pBackend->QueueClick(pWin, Point(320, 300), 0x0004);
    pBackend->RunSteps();
    EXPECT_EQ(pWin->pMunition->Count(), 1u);
}
