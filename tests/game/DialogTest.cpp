// The messages between levels and what follows them, through real frames and message boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "objects/Bombe.h"
#include "objects/Fighter.h"
#include "objects/Gegner.h"
#include "objects/Munition.h"
#include "src/Backend.h"
#include "status/ScoreWindow.h"
#include "toolkit/KeyEvent.h"
#include "toolkit/MessBox.h"

namespace {
// Keeps the boxes in the order they were recorded, so one comparison of the result checks their
// number, order and wording together. Titles are left out.
std::vector<std::string> Texts(const std::vector<Recorder::Box>& rBoxes) {
    std::vector<std::string> a;
    for (const auto& r : rBoxes)
        a.push_back(r.aText);
    return a;
}
} // namespace

// Each test starts in play on level 1 with a single enemy, no bombs and an empty box record, then
// brings about one way of ending the level and checks the boxes and the state that follow.
class DialogTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        StartPlayPastCaption();
        EmptyField();
        // Starting play has already recorded the pilot's description box, which would otherwise
        // head each list of texts compared below.
        aRecorder.aBoxes.clear();
    }
    // A bomb whose first collision point lies in the ship's box.
    void DropBombOnShip() { pWin->pBombe->InsertBombe(Point(316, 430)); }
};

TEST_F(DialogTest, ClearedLevelReportsItAndSetsUpTheNext) {
    pWin->nScore = 350;
    // The next frame's collision pass finds the formation empty, which marks the level as cleared
    // and starts the 10 ms dialog timer.
    pWin->pGegner->ClearAll();
    // Long enough for one 100 ms frame, the dialog timer and the box, but far too short for the
    // three-second caption, which must still be showing below.
    WaitAnsweringBoxes(200);
    EXPECT_EQ(Texts(aRecorder.aBoxes),
              std::vector<std::string>{text::kClearedPre + "1" + text::kClearedPost});
    EXPECT_EQ(aRecorder.aBoxes[0].aTitle, text::kTitle);
    EXPECT_EQ(pWin->nLevel, 2);
    EXPECT_EQ(pWin->nLives, 3);
    EXPECT_EQ(pWin->nScore, 350);
    EXPECT_TRUE(pWin->bGameRunning);
    EXPECT_TRUE(pWin->bLevelCaption);
    EXPECT_FALSE(pWin->bDialogRunning);
    EXPECT_EQ(pWin->pGegner->Count(), 10u) << "level 2's formation";
    EXPECT_EQ(aRecorder.TextsOf(text::kCaption + " 2").size(), 1u)
        << "the first caption step follows at once";
}

TEST_F(DialogTest, LostLifeReplaysTheLevelWithTheDifficultyRaisedAgain) {
    pWin->nLevel = 5;
    // Setting up the level again adds 10, so 240 becomes 250 although the level number stays at 5.
    pWin->pGegner->nBombThreshold = 240;
    DropBombOnShip();
    // The message waits until the ship's explosion has gone, hence far more time than a cleared
    // level needs.
    WaitAnsweringBoxes(1000);
    EXPECT_EQ(Texts(aRecorder.aBoxes), std::vector<std::string>{text::kLostPre + "2" + text::kLostPost});
    EXPECT_EQ(pWin->nLives, 2);
    EXPECT_EQ(pWin->pScoreWin->nLives, 2);
    EXPECT_EQ(pWin->nLevel, 5);
    EXPECT_EQ(pWin->pGegner->nBombThreshold, 250);
    EXPECT_EQ(pWin->pGegner->Count(), 21u) << "level 5's formation again";
    EXPECT_EQ(pWin->pFighter->nState, Fighter::STATE_STRAIGHT) << "the ship is back";
    EXPECT_TRUE(pWin->bGameRunning);
}

TEST_F(DialogTest, FormationThatComesDownBesideTheShipEndsTheLevel) {
    // Level 46 is the first on which the formation steps down by the most, 30 pixels; levels 10, 20,
    // 30 and 40 to 45 have raised the step from 10 to 28 on the way.
    pWin->nLevel = 46;
    // The test jumps straight to level 46, so the step that the earlier levels would have built up
    // is set by hand; InitLevel adds the last 2.
    pWin->pGegner->nStepY = 28;
    pWin->nFrameTimeout = 12;
    pWin->InitLevel();
    ASSERT_EQ(pWin->pGegner->nStepY, 30);
    Wait(4000); // the caption's three steps, a second apart, from the next frame on
    ASSERT_FALSE(pWin->bLevelCaption);

    // A column of three, marching the whole width of the field, and no bombs.
    EmptyField();
    // EmptyField leaves one enemy in the corner. It has to go, or it would be entry 0, which Dodge
    // takes for the column. No frame runs before the inserts, so the empty list does not end the
    // level.
    pWin->pGegner->ClearAll();
    // A kind-0 enemy's contact point is 20 below its top, so the lowest starts at 100. Eleven
    // steps of 30 bring it to 430, just above the ship's row at 440; the twelfth would reach 460
    // and strike.
    for (uint16_t y : {20, 50, 80})
        pWin->pGegner->InsertGegner(0, 300, y);
    const int32_t nRowTop = pWin->pFighter->aPos.Y();
    const int32_t nMaxX = pWin->pFighter->nMaxX;
    pWin->pFighter->aPos.X() = nMaxX;

    // Between frames the ship keeps to the half of the field the column is not in, crossing under it
    // in one jump between two frames.
    bool bUnderTheColumn = false;
    int32_t nLowest = 0;
    auto Dodge = [&] {
        // Queued calls go on while a box is open, so Dodge also has to answer the box that ends
        // the level.
        if (MessBox* pBox = MessBox::GetExecuting()) {
            pBox->EndDialog(RET_OK);
            return;
        }
        // After a hit the formation may be empty, leaving no entry 0 to read, and the replayed
        // level's new formation must not count towards nLowest.
        if (pWin->bFighterHit || pWin->bLevelCaption || pWin->pGegner->Count() == 0)
            return;
        // All three enemies share one x and march together, so the first stands for the column.
        const int32_t nX = pWin->pGegner->GetKoll(0).Left();
        const int32_t nShipX = pWin->pFighter->aPos.X();
        if (nX >= nShipX && nX <= nShipX + pWin->pFighter->aSize.Width())
            bUnderTheColumn = true;
        for (uint32_t i = 0; i < pWin->pGegner->Count(); ++i)
            nLowest = std::max(nLowest, pWin->pGegner->GetKoll(int32_t(i)).Bottom());
        const int32_t nTarget = nX < 320 ? nMaxX : 1;
        const uint16_t nKey = nTarget > nShipX ? KEY_RIGHT : KEY_LEFT;
        // An arrow key moves the ship 10 pixels, so this posts the distance in steps, rounded up:
        // 25 pixels would give three keys, and a ship already at its target gets none.
        for (int32_t n = std::abs(nTarget - nShipX); n > 0; n -= 10) {
            BackendEvent aKey;
            aKey.nCode = nKey;
            pBackend->PostEvent(aKey);
        }
    };
    // Ten virtual seconds are far more than the column needs to come down; without the row rule it
    // marches on below the ship for ever and no box comes.
    for (int nChunk = 0; nChunk < 100 && aRecorder.aBoxes.empty(); ++nChunk) {
        // Waiting 1 ms at a time lets Dodge look between any two frames, since a frame lasts
        // longer than that.
        for (int i = 0; i < 100; ++i) {
            pBackend->QueueWait(1);
            pBackend->QueueCall(Dodge);
        }
        pBackend->RunSteps();
    }
    EXPECT_EQ(Texts(aRecorder.aBoxes), std::vector<std::string>{text::kLostPre + "2" + text::kLostPost});
    EXPECT_FALSE(bUnderTheColumn) << "the ship was meant to stay out of the column's way";
    EXPECT_GE(nLowest, nRowTop - 30) << "the last frame before the end had the column one step above the row";
    EXPECT_LT(nLowest, nRowTop);
    EXPECT_EQ(pWin->nLives, 2);
    EXPECT_EQ(pWin->nLevel, 46) << "the level is played again";
    EXPECT_TRUE(pWin->bLevelCaption);
    EXPECT_GT(pWin->pGegner->Count(), 0u);
    EXPECT_EQ(pWin->pFighter->nState, Fighter::STATE_STRAIGHT);
}

TEST_F(DialogTest, ShipHitInTheFrameTheLastEnemyFellCountsAsALostLife) {
    pWin->pGegner->GetEntry(0)->aHitRect = Rectangle(0, 0, 40, 40);
    // The fifth hit destroys this kind-3 enemy, so the rocket placed below is enough.
    pWin->pGegner->GetEntry(0)->nHits = 4;
    pWin->pMunition->Start(Point(20, 20));
    pWin->pMunition->GetEntry(0)->aKoll = Rectangle(Point(20, 20), Point(20, 20));
    pWin->pBombe->InsertBombe(Point(316, 430));
    pWin->pBombe->GetEntry(0)->aKoll = Rectangle(Point(320, 450), Point(320, 450));
    // Called directly so that the rocket and the bomb both strike within one pass.
    pWin->Kollision();
    // With both flags set the two outcomes compete: the lost life must win, and the level must not
    // advance to 2.
    ASSERT_TRUE(pWin->bLevelCleared);
    ASSERT_TRUE(pWin->bFighterHit);
    WaitAnsweringBoxes(1000);
    EXPECT_EQ(Texts(aRecorder.aBoxes), std::vector<std::string>{text::kLostPre + "2" + text::kLostPost});
    EXPECT_EQ(pWin->nLevel, 1);
}

TEST_F(DialogTest, GameOverWithANewHighScore) {
    pWin->nLives = 1;
    pWin->nScore = 900;
    pWin->nHighScore = 800;
    pWin->nLevel = 7;
    // The step and the frame time are moved off their starting values so that the reset to 10 and
    // 100 shows.
    pWin->pGegner->nStepY = 16;
    pWin->nFrameTimeout = 3;
    DropBombOnShip();
    WaitAnsweringBoxes(1000);
    const std::vector<std::string> aExpected = {
        text::kGameOver,
        text::kHighPre + "900" + text::kHighMid + "800" + text::kHighPost,
    };
    EXPECT_EQ(Texts(aRecorder.aBoxes), aExpected);
    EXPECT_EQ(pWin->nHighScore, 900);
    EXPECT_EQ(pWin->nScore, 0);
    EXPECT_EQ(pWin->nLevel, 1);
    EXPECT_EQ(pWin->nLives, 3);
    EXPECT_EQ(pWin->nScreen, 1);
    EXPECT_FALSE(pWin->bGameRunning);
    EXPECT_EQ(pWin->pGegner->nBombThreshold, 200);
    EXPECT_EQ(pWin->pGegner->nStepY, 10);
    EXPECT_EQ(pWin->nFrameTimeout, 100) << "slow mode";
    EXPECT_EQ(pWin->pScoreWin->nScore, 0);
    EXPECT_FALSE(pWin->pScoreWin->IsVisible()) << "the title screen is back";
    EXPECT_EQ(pWin->GetPixel(Point(5, 100)), 0x000000u);
    EXPECT_TRUE(pWin->bLevelCleared || pWin->bFighterHit) << "keys stay inert on the title screen";
}

TEST_F(DialogTest, GameOverWithoutANewHighScoreInFastMode) {
    pWin->nLives = 1;
    pWin->nScore = 800;
    // A score that only equals the high score is no new one, so the second box must not come.
    pWin->nHighScore = 800;
    pWin->bSlowMode = false;
    DropBombOnShip();
    WaitAnsweringBoxes(1000);
    EXPECT_EQ(Texts(aRecorder.aBoxes), std::vector<std::string>{text::kGameOver});
    EXPECT_EQ(pWin->nHighScore, 800);
    EXPECT_EQ(pWin->nScore, 0);
    EXPECT_EQ(pWin->nFrameTimeout, 30) << "fast mode";
}

// Built on GameTest rather than DialogTest, because it has to begin on the title screen.
TEST_F(GameTest, GameRunsFromTheTitleScreenThroughLevelsAndGameOverAndBackToPlay) {
    StartPlayPastCaption();
    aRecorder.aBoxes.clear();
    // Clear levels 1 and 2 by emptying their formations, as if every enemy had been shot.
    for (int32_t nLevel = 1; nLevel <= 2; ++nLevel) {
        ASSERT_EQ(pWin->nLevel, nLevel);
        // Without this a random bomb could cost a life and add a box; it is repeated each round
        // because setting up a level can raise the threshold.
        pWin->pGegner->nBombThreshold = 0;
        pWin->pGegner->ClearAll();
        // One frame, the dialog timer and the 3000 ms caption take about 3110 ms, so the next
        // level is in play afterwards.
        WaitAnsweringBoxes(3500);
        ASSERT_FALSE(pWin->bLevelCaption) << "level " << nLevel + 1 << " should be in play";
    }
    EXPECT_EQ(pWin->nFrameTimeout, 96) << "each level from 2 on plays 2 ms faster";
    EXPECT_EQ(pWin->nLevel, 3);

    // Three lost lives end the game.
    for (int nLife = 0; nLife < 3; ++nLife) {
        pWin->pGegner->nBombThreshold = 0;
        pWin->pBombe->InsertBombe(Point(316, 430));
        // Leaves time for the explosion as well as the caption; after the third loss the title
        // screen follows instead.
        WaitAnsweringBoxes(4500);
    }
    const std::vector<std::string> aExpected = {
        text::kClearedPre + "1" + text::kClearedPost,
        text::kClearedPre + "2" + text::kClearedPost,
        text::kLostPre + "2" + text::kLostPost,
        text::kLostPre + "1" + text::kLostPost,
        text::kGameOver,
    };
    EXPECT_EQ(Texts(aRecorder.aBoxes), aExpected);
    EXPECT_EQ(pWin->nScreen, 1);
    EXPECT_FALSE(pWin->bGameRunning);

    // And the next game begins as the first did.
    aRecorder.aBoxes.clear();
    StartPlayPastCaption();
    EXPECT_EQ(Texts(aRecorder.aBoxes), std::vector<std::string>{text::Description(0)});
    EXPECT_EQ(pWin->nLevel, 1);
    EXPECT_EQ(pWin->nLives, 3);
    EXPECT_EQ(pWin->pGegner->Count(), 10u);
    pBackend->QueueKey(KEY_SPACE);
    pBackend->RunSteps();
    EXPECT_EQ(pWin->pMunition->Count(), 1u) << "keys act again once the caption has run out";
}
