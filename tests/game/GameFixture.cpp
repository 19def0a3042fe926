/*
 * Runs a real game window in virtual time for the tests. SetUp opens it on a headless backend, the
 * helpers bring it to a known state by advancing the clock and queueing steps, and TearDown
 * destroys it with the game. Nothing moves until the clock advances or the queued steps run.
 */
#include "GameFixture.h"

#include "objects/Bombe.h"
#include "objects/Gegner.h"
#include "toolkit/Application.h"
#include "toolkit/MessBox.h"

void GameTest::SetUp() {
    pGame = std::make_unique<HeadlessGame>(&aRecorder);
    pBackend = &pGame->Backend();
    aRecorder.pBackend = pBackend;
    pWin = pGame->Open(new MyWindow(nullptr, new TestResMgr(&bResDeleted)));
}

void GameTest::TearDown() {
    EXPECT_FALSE(Application::IsQuitting()) << "the queued steps ran out while a message box was open";
    Application::ResetQuit();
    pGame.reset();
    pWin = nullptr;
}

void GameTest::Wait(uint32_t nMs) {
    pBackend->Advance(nMs);
}

void GameTest::StartPlay() {
    pGame->StartPlay();
}

void GameTest::StartPlayPastCaption() {
    StartPlay();
    // Three caption frames a second apart; the fourth ends the caption.
    Wait(3000);
    ASSERT_FALSE(pWin->bLevelCaption) << "the caption should have run out after 3000 ms";
}

void GameTest::WaitAnsweringBoxes(uint32_t nMs) {
    for (uint32_t i = 0; i < nMs; ++i) {
        // Waiting a single millisecond at a time lets each box be closed right after it opens,
        // before the time still queued goes on.
        pBackend->QueueWait(1);
        pBackend->QueueCall([] {
            if (MessBox* pBox = MessBox::GetExecuting())
                pBox->EndDialog(RET_OK);
        });
    }
    pBackend->RunSteps();
}

void GameTest::EmptyField() {
    pWin->pGegner->ClearAll();
    pWin->pBombe->ClearAll();
    pWin->pGegner->nBombThreshold = 0;
    pWin->pGegner->InsertGegner(3, 10, 0);
}
