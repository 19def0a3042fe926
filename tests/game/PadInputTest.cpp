// A game controller's keys: the highlight over the pilots and the start on the intro screens, steering,
// firing and pause during play, closing a message box, and the pause when a controller is unplugged.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "GameFixture.h"
#include "objects/Fighter.h"
#include "objects/Gegner.h"
#include "objects/Munition.h"
#include "status/ScoreWindow.h"
#include "toolkit/KeyEvent.h"
#include "toolkit/MessBox.h"

namespace {
std::string Hex(uint32_t n) {
    char a[16];
    snprintf(a, sizeof a, "%06X", n);
    return a;
}
constexpr uint32_t kHighlight = 0xFFE632;
// The highlight's top-left corner for pilot i; the pixel inside it is the title screen's black.
Point HighlightCorner(int32_t i) {
    return Point(50, 206 + 44 * i);
}
} // namespace

class PadTest : public GameTest {
protected:
    void Press(uint16_t nKey) {
        pBackend->QueueKey(nKey);
        pBackend->RunSteps();
    }
    // A key that says the player is gone pauses play, never resumes it, and acts like any other game key
    // between levels (not at all).
    void ExpectGoneKeyPausesPlay(uint16_t nGone) {
        Press(nGone); // on the title screen: nothing
        EXPECT_FALSE(pWin->bPaused);
        StartPlayPastCaption();
        Press(nGone);
        EXPECT_TRUE(pWin->bPaused);
        Press(nGone);
        EXPECT_TRUE(pWin->bPaused) << "a second one keeps the pause";
        Press(KEY_P);
        EXPECT_FALSE(pWin->bPaused);

        // Between a level's end and the next caption's end no key acts, this one neither.
        pWin->pGegner->ClearAll();
        Wait(100);
        ASSERT_TRUE(pWin->bLevelCleared);
        Press(nGone);
        EXPECT_FALSE(pWin->bPaused);
        WaitAnsweringBoxes(20);
    }
};

TEST_F(PadTest, DPadMovesAHighlightOverThePilotsThatShowsOnlyOnceThePadIsUsed) {
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(Hex(pWin->GetPixel(HighlightCorner(i))), Hex(0x000000))
            << "pilot " << i << " before any pad";

    const struct {
        uint16_t nKey;
        int32_t nHighlight;
    } aSteps[] = {
        {KEY_PAD_DOWN, 0}, // the first key only shows the highlight
        {KEY_PAD_DOWN, 1}, {KEY_PAD_DOWN, 2},  {KEY_PAD_UP, 1},
        {KEY_PAD_UP, 0},   {KEY_PAD_UP, 0}, // stays on the first pilot
        {KEY_PAD_DOWN, 1}, {KEY_PAD_DOWN, 2},  {KEY_PAD_DOWN, 3},
        {KEY_PAD_DOWN, 4}, {KEY_PAD_DOWN, 4}, // and on the last
        {KEY_UP, 3},       {KEY_DOWN, 4},     // the keyboard's arrows move it too
        {KEY_PAD_LEFT, 4}, {KEY_PAD_START, 4},
    };
    for (const auto& c : aSteps) {
        Press(c.nKey);
        Wait(1);
        EXPECT_EQ(pWin->nPadHero, c.nHighlight) << "after key " << c.nKey;
        for (int32_t i = 0; i < 5; ++i)
            EXPECT_EQ(Hex(pWin->GetPixel(HighlightCorner(i))), Hex(i == c.nHighlight ? kHighlight : 0x000000))
                << "pilot " << i << " after key " << c.nKey;
    }
    EXPECT_TRUE(aRecorder.aBoxes.empty()) << "moving the highlight picks nobody";
    EXPECT_EQ(pWin->nScreen, 1);
}

TEST_F(PadTest, APicksTheHighlightedPilotAndClosesTheBoxThenStartsPlay) {
    Press(KEY_PAD_A); // shows the highlight on the first pilot, picks nobody
    EXPECT_TRUE(aRecorder.aBoxes.empty());
    Press(KEY_PAD_DOWN);
    Press(KEY_PAD_DOWN);
    pBackend->QueueKey(KEY_PAD_A);
    pBackend->QueueWait(MessBox::kSpaceDelayMs); // A fires too, so the box waits before it takes it
    pBackend->QueueKey(KEY_PAD_A);
    pBackend->RunSteps();
    ASSERT_EQ(aRecorder.aBoxes.size(), 1u);
    EXPECT_EQ(aRecorder.aBoxes[0].aText, text::Description(2));
    EXPECT_EQ(MessBox::GetExecuting(), nullptr) << "A closes the box";
    EXPECT_EQ(pWin->nScreen, 2);
    EXPECT_EQ(pWin->pScoreWin->nHero, 7010);

    Press(KEY_PAD_START); // only A starts
    EXPECT_FALSE(pWin->bGameRunning);
    Press(KEY_PAD_A);
    EXPECT_TRUE(pWin->bGameRunning);
    EXPECT_EQ(pWin->nScreen, 3);
    EXPECT_TRUE(pWin->bLevelCaption);
}

TEST_F(PadTest, StartClosesAMessageBox) {
    pBackend->QueueClick(pWin, Point(70, 220));
    pBackend->QueueWait(10);
    pBackend->QueueKey(KEY_PAD_START);
    pBackend->RunSteps();
    ASSERT_EQ(aRecorder.aBoxes.size(), 1u);
    EXPECT_EQ(MessBox::GetExecuting(), nullptr);
    EXPECT_EQ(pWin->nScreen, 2);
}

TEST_F(PadTest, DuringPlayThePadActsAsTheArrowsSpaceAndP) {
    StartPlayPastCaption();
    EmptyField();
    const int32_t x = pWin->pFighter->aPos.X();
    pWin->pGegner->bAiming = 1;
    pWin->nIdleFrames = 9;
    Press(KEY_PAD_LEFT);
    EXPECT_EQ(pWin->pFighter->aPos.X(), x - 10) << "one step, as the left arrow";
    EXPECT_EQ(pWin->nIdleFrames, 0);
    EXPECT_EQ(pWin->pGegner->bAiming, 0);
    Press(KEY_PAD_RIGHT);
    Press(KEY_PAD_RIGHT);
    EXPECT_EQ(pWin->pFighter->aPos.X(), x + 10);
    Press(KEY_PAD_UP);
    Press(KEY_PAD_DOWN);
    EXPECT_EQ(pWin->pFighter->aPos.X(), x + 10);
    EXPECT_EQ(pWin->nPadHero, -1) << "no highlight comes from play";

    Press(KEY_PAD_A);
    EXPECT_EQ(pWin->pMunition->Count(), 1u);
    Press(KEY_PAD_TRIGGER);
    EXPECT_EQ(pWin->pMunition->Count(), 2u);

    Press(KEY_PAD_START);
    EXPECT_TRUE(pWin->bPaused);
    EXPECT_FALSE(pWin->aPaintTimer.IsActive());
    Press(KEY_PAD_LEFT);
    EXPECT_EQ(pWin->pFighter->aPos.X(), x) << "steering works while paused, as with the arrows";
    Press(KEY_PAD_START);
    EXPECT_FALSE(pWin->bPaused);
    EXPECT_TRUE(pWin->aPaintTimer.IsActive());
}

TEST_F(PadTest, UnpluggingAControllerPausesPlayAndNeverResumesIt) {
    ExpectGoneKeyPausesPlay(KEY_PAD_REMOVED);
}

TEST_F(PadTest, LookingAwayPausesPlayAsUnpluggingDoes) {
    ExpectGoneKeyPausesPlay(KEY_AWAY);
}

// The player looks away (or unplugs the controller) while a caption shows, when no game key acts: the
// caption runs on to its end on time, and play begins paused, as after P, unless a key or a click since
// showed the player back. The first caption and those between levels alike.
class AwayInCaptionTest : public PadTest {
protected:
    // Steps the clock 1 ms at a time, answering the boxes of a level's end, until a caption's first
    // frame has been drawn; false when none comes within nMaxMs.
    bool WaitForCaption(uint32_t nMaxMs) {
        for (uint32_t n = 0; n < nMaxMs; ++n) {
            if (pWin->bLevelCaption && pWin->nCaptionStep == 1)
                return true;
            WaitAnsweringBoxes(1);
        }
        return false;
    }
    // Steps the clock 1 ms at a time until the caption has run out: not paused before. Returns the ms
    // of the clock then.
    uint64_t WaitOutCaption() {
        for (uint32_t n = 0; n < 4000 && pWin->bLevelCaption; ++n) {
            EXPECT_FALSE(pWin->bPaused) << "paused while the caption shows";
            Wait(1);
        }
        EXPECT_FALSE(pWin->bLevelCaption) << "the caption did not run out";
        return pBackend->GetElapsedMs();
    }
    // Where the one enemy that EmptyField leaves stands.
    Point EnemyPos() const {
        const auto* pEntry = static_cast<const GegnerEntry*>(pWin->pGegner->GetObject(0));
        return pEntry ? pEntry->aPos : Point(-1, -1);
    }
};

TEST_F(AwayInCaptionTest, PlayBeginsPausedUnlessThePlayerCameBack) {
    enum class Then { Nothing, Key, SoundKey, Click };
    const struct {
        const char* pName;
        uint16_t nGone;
        Then eThen;
        bool bPaused;
    } aCases[] = {
        {"looked away", KEY_AWAY, Then::Nothing, true},
        {"controller unplugged", KEY_PAD_REMOVED, Then::Nothing, true},
        {"looked away, then a game key", KEY_AWAY, Then::Key, false},
        {"looked away, then the sound key", KEY_AWAY, Then::SoundKey, false},
        {"looked away, then a click", KEY_AWAY, Then::Click, false},
        {"looked away again", KEY_AWAY, Then::Nothing, true},
    };
    StartPlay();
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pName);
        if (!pWin->bLevelCaption)
            pWin->pGegner->ClearAll(); // the level is won: its box, then the next caption
        ASSERT_TRUE(WaitForCaption(5000)) << "no caption";
        EmptyField(); // no bombs: nothing ends the level meanwhile
        const uint64_t nCaptionStart = pBackend->GetElapsedMs();
        const int32_t nLevel = pWin->nLevel;

        Wait(500);
        Press(c.nGone);
        EXPECT_FALSE(pWin->bPaused) << "no pause while the caption shows";
        Wait(500);
        if (c.eThen == Then::Key) {
            Press(KEY_LEFT);
        } else if (c.eThen == Then::SoundKey) {
            Press(KEY_M);
            Press(KEY_M);
        } else if (c.eThen == Then::Click) {
            pBackend->QueueClick(pWin, Point(320, 300));
            pBackend->RunSteps();
        }
        EXPECT_EQ(WaitOutCaption(), nCaptionStart + 3000) << "the caption's end came on time";
        EXPECT_EQ(pWin->bPaused, c.bPaused) << "at the caption's end";
        EXPECT_EQ(pWin->nLevel, nLevel);
        EXPECT_EQ(pWin->aPaintTimer.IsActive(), !c.bPaused);

        const Point aEnemy = EnemyPos();
        const int32_t nFighterX = pWin->pFighter->aPos.X();
        Wait(2000);
        if (c.bPaused) {
            EXPECT_EQ(EnemyPos(), aEnemy) << "nothing moves while paused";
            Press(KEY_P);
            EXPECT_FALSE(pWin->bPaused) << "P resumes";
        } else {
            EXPECT_NE(EnemyPos(), aEnemy) << "play goes on";
        }
        EXPECT_EQ(pWin->pFighter->aPos.X(), nFighterX);
    }
}

// Looking away after a level has ended, before its box: answering the box shows the player back, and
// the next level begins unpaused.
TEST_F(AwayInCaptionTest, AnsweringTheLevelsBoxShowsThePlayerBack) {
    StartPlayPastCaption();
    pWin->pGegner->ClearAll();
    for (uint32_t n = 0; n < 1000 && !pWin->bLevelCleared; ++n)
        Wait(1);
    ASSERT_TRUE(pWin->bLevelCleared);
    ASSERT_EQ(MessBox::GetExecuting(), nullptr) << "the box should come only 10 ms later";
    Press(KEY_AWAY);
    ASSERT_TRUE(WaitForCaption(5000));
    WaitOutCaption();
    EXPECT_FALSE(pWin->bPaused);
    EXPECT_TRUE(pWin->aPaintTimer.IsActive());
}
