#pragma once
// A game window on the headless backend with the test resource manager.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "TestResources.h"
#include "backend/headless/HeadlessBackend.h"
#include "game/MyWindow.h"
#include "support/HeadlessGame.h"
#include "support/ToolkitPrint.h"

class GameTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Advances the virtual clock, running timers and paints as the live loop would.
    void Wait(uint32_t nMs);
    // Clicks a hero box, presses OK on its box and clicks the second intro screen: play starts with the
    // level caption.
    void StartPlay();
    // StartPlay, then lets the caption run out; play frames follow every nFrameTimeout ms.
    void StartPlayPastCaption();
    // Presses OK on each message box as it comes during the next nMs.
    void WaitAnsweringBoxes(uint32_t nMs);
    // Empties the formation and the bombs and stops random bombing, so that a test places exactly
    // what it needs. One enemy stays, far up in the top-left corner, so that the level goes on.
    void EmptyField();

    Recorder aRecorder;
    std::unique_ptr<HeadlessGame> pGame;
    HeadlessBackend* pBackend = nullptr;
    MyWindow* pWin = nullptr; // deleted with pGame unless a test closed it
    bool bResDeleted = false;
};
