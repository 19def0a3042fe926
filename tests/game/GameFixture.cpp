#include "GameFixture.h"

#include "objects/Bombe.h"
#include "objects/Gegner.h"
#include "toolkit/Application.h"
#include "toolkit/MessBox.h"

void GameTest::SetUp() {
    pBackend = std::make_unique<HeadlessBackend>();
    Application::SetBackend(pBackend.get());
    Application::ResetQuit();
    aRecorder.pBackend = pBackend.get();
    Application::SetObserver(&aRecorder);
    pWin = new MyWindow(nullptr, new TestResMgr(&bResDeleted));
    pWin->Show(TRUE);
    Wait(1);
}

void GameTest::TearDown() {
    EXPECT_FALSE(Application::IsQuitting()) << "the queued steps ran out while a message box was open";
    Application::ResetQuit();
    delete pWin;
    Application::SetObserver(nullptr);
    Application::SetBackend(nullptr);
}

void GameTest::Wait(uint32_t nMs) {
    pBackend->Advance(nMs);
}

void GameTest::StartPlay() {
    pBackend->QueueClick(pWin, Point(70, 220));
    pBackend->QueueWait(1);
    pBackend->QueueOk();
    pBackend->QueueWait(1);
    pBackend->QueueClick(pWin, Point(320, 240));
    pBackend->RunSteps();
}

void GameTest::StartPlayPastCaption() {
    StartPlay();
    // Three caption frames a second apart; the fourth ends the caption.
    Wait(3000);
    ASSERT_FALSE(pWin->bLevelCaption) << "the caption should have run out after 3000 ms";
}

void GameTest::WaitAnsweringBoxes(uint32_t nMs) {
    for (uint32_t i = 0; i < nMs; ++i) {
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
