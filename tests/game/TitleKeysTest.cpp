// The keyboard on the intro screens: the arrows move the controller's highlight over the pilots, Return
// or Space picks, Return starts play; keys already down pick and start nothing.
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "status/ScoreWindow.h"
#include "toolkit/KeyEvent.h"
#include "toolkit/MessBox.h"

class TitleKeysTest : public GameTest {
protected:
    // A key as the backend delivers it to the focused window, also inside a modal run.
    void Press(uint16_t nCode, bool bRepeat = false) {
        BackendEvent aEvent;
        aEvent.eType = BackendEvent::Type::Key;
        aEvent.nCode = nCode;
        aEvent.bRepeat = bRepeat;
        pBackend->QueueCall([this, aEvent] { pBackend->PostEvent(aEvent); });
        pBackend->QueueWait(1);
    }
    // Picks the pilot under the highlight with nPick and closes the box with Return.
    void PickWith(uint16_t nPick) {
        Press(nPick);
        pBackend->QueueCall([this] { bBoxRan = MessBox::GetExecuting() != nullptr; });
        Press(KEY_RETURN);
        pBackend->RunSteps();
    }
    bool bBoxRan = false;
};

TEST_F(TitleKeysTest, ArrowsMoveTheHighlightAsTheDPadDoes) {
    const struct {
        uint16_t nCode;
        bool bRepeat;
        int32_t nHighlight;
    } aSteps[] = {
        {KEY_DOWN, false, 0}, // the first key only shows the highlight
        {KEY_DOWN, false, 1},
        {KEY_DOWN, true, 2}, // a held arrow walks on
        {KEY_DOWN, true, 3},
        {KEY_DOWN, true, 4},
        {KEY_DOWN, true, 4}, // and stops at the last pilot
        {KEY_UP, false, 3},
        {KEY_PAD_UP, false, 2},         // one highlight for both
        {KEY_UP | KEY_SHIFT, false, 2}, // with a modifier it is no title key
        {KEY_UP | KEY_MOD1, false, 2},
        {KEY_LEFT, false, 2},
        {KEY_RIGHT, false, 2},
        {KEY_UP, false, 1},
        {KEY_UP, false, 0},
        {KEY_UP, false, 0}, // and at the first
    };
    for (const auto& c : aSteps) {
        Press(c.nCode, c.bRepeat);
        pBackend->RunSteps();
        EXPECT_EQ(pWin->nPadHero, c.nHighlight) << "after key " << c.nCode << (c.bRepeat ? " (held)" : "");
    }
    EXPECT_TRUE(aRecorder.aBoxes.empty()) << "moving the highlight picks nobody";
    EXPECT_EQ(pWin->nScreen, 1);
}

TEST_F(TitleKeysTest, ReturnOrSpacePicksTheHighlightedPilot) {
    const struct {
        uint16_t nPick;
        int32_t nDowns; // arrow presses before the pick: the first only shows the highlight
        uint16_t nHero;
    } aCases[] = {
        {KEY_RETURN, 1, 7008},
        {KEY_SPACE, 1, 7008},
        {KEY_RETURN, 3, 7010},
        {KEY_SPACE, 5, 7012},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(testing::Message() << "pick with " << c.nPick << " after " << c.nDowns << " downs");
        TearDown();
        aRecorder.aBoxes.clear();
        SetUp();
        for (int32_t i = 0; i < c.nDowns; ++i)
            Press(KEY_DOWN);
        PickWith(c.nPick);
        EXPECT_TRUE(bBoxRan) << "the pilot's box runs after the pick";
        ASSERT_EQ(aRecorder.aBoxes.size(), 1u);
        EXPECT_EQ(aRecorder.aBoxes[0].aText, text::Description(c.nHero - 7008));
        EXPECT_EQ(MessBox::GetExecuting(), nullptr) << "Return closes the box";
        EXPECT_EQ(pWin->nScreen, 2);
        EXPECT_EQ(pWin->pScoreWin->nHero, c.nHero);
    }
}

TEST_F(TitleKeysTest, ThePickNeedsTheHighlightShownFirst) {
    Press(KEY_RETURN); // shows the highlight on the first pilot
    pBackend->RunSteps();
    EXPECT_TRUE(aRecorder.aBoxes.empty());
    EXPECT_EQ(pWin->nPadHero, 0);
}

TEST_F(TitleKeysTest, OnTheSecondScreenOnlyAFreshReturnStartsPlay) {
    Press(KEY_DOWN);
    PickWith(KEY_RETURN);
    ASSERT_EQ(pWin->nScreen, 2);

    const struct {
        uint16_t nCode;
        bool bRepeat;
    } aNoStart[] = {
        {KEY_RETURN, true}, // the Return that closed the box, still held
        {KEY_SPACE, false}, // the fire key does not start
        {KEY_SPACE, true},  {KEY_UP, false}, {KEY_RETURN | KEY_MOD2, false},
    };
    for (const auto& c : aNoStart) {
        Press(c.nCode, c.bRepeat);
        pBackend->RunSteps();
        EXPECT_FALSE(pWin->bGameRunning) << "key " << c.nCode << (c.bRepeat ? " (held)" : "");
        EXPECT_EQ(pWin->nScreen, 2);
    }

    const uint64_t nPressAt = pBackend->GetElapsedMs();
    Press(KEY_RETURN);
    pBackend->RunSteps();
    EXPECT_TRUE(pWin->bGameRunning);
    EXPECT_EQ(pWin->nScreen, 3);
    EXPECT_EQ(pWin->nHero, 0) << "as the click that starts play";
    EXPECT_TRUE(pWin->bLevelCaption);
    // The caption's frames follow a second apart from the start, as after the click.
    Wait(uint32_t(nPressAt + 2999 - pBackend->GetElapsedMs()));
    EXPECT_TRUE(pWin->bLevelCaption) << "at 2999 ms after the Return";
    Wait(1002);
    EXPECT_FALSE(pWin->bLevelCaption) << "at 3001 ms after the Return";
}

TEST_F(TitleKeysTest, AHeldPickKeyPicksNothing) {
    Press(KEY_DOWN);
    Press(KEY_RETURN, true);
    Press(KEY_SPACE, true);
    pBackend->RunSteps();
    EXPECT_TRUE(aRecorder.aBoxes.empty());
    EXPECT_EQ(pWin->nScreen, 1);
}
