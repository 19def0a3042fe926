// The game with the shipped resource pack: real pictures, real sizes, real texts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestResources.h"
#include "backend/headless/HeadlessBackend.h"
#include "game/MyWindow.h"
#include "game/ResourceIds.h"
#include "objects/Fighter.h"
#include "toolkit/Application.h"
#include "toolkit/MessBox.h"

TEST(ShippedPack, IdleShipIsBombedAndTheLostLifeIsReportedInThePacksWords) {
    std::vector<std::string> aErrors;
    std::unique_ptr<ResMgr> pMgr = ResMgr::OpenPack(QUORVAN_PACK_DIR, "en", GameResources(), aErrors);
    ASSERT_NE(pMgr, nullptr) << (aErrors.empty() ? std::string("no error") : aErrors[0]);
    const std::string aLostPre = *pMgr->FindString(7019), aLostPost = *pMgr->FindString(7020);
    const std::string aCaption = *pMgr->FindString(7007) + " 1";

    HeadlessBackend aBackend;
    Application::SetBackend(&aBackend);
    Application::ResetQuit();
    Recorder aRecorder;
    aRecorder.pBackend = &aBackend;
    Application::SetObserver(&aRecorder);
    MyWindow* pWin = new MyWindow(nullptr, pMgr.release());

    aBackend.QueueClick(pWin, Point(70, 220));
    aBackend.QueueWait(1);
    aBackend.QueueOk();
    aBackend.QueueClick(pWin, Point(320, 240));
    aBackend.QueueWait(3000);
    aBackend.RunSteps();
    EXPECT_EQ(aRecorder.TextsOf(aCaption).size(), 3u);
    EXPECT_EQ(pWin->pFighter->aPos.Y(), 480 - pWin->pFighter->aSize.Height() - 10);

    // Standing still, the ship draws aimed bombs after 50 frames; wait for the first lost life.
    aRecorder.aBoxes.clear();
    for (int i = 0; i < 60000 && aRecorder.aBoxes.empty(); i += 100) {
        aBackend.QueueWait(100);
        aBackend.QueueCall([] {
            if (MessBox* pBox = MessBox::GetExecuting())
                pBox->EndDialog(RET_OK);
        });
        aBackend.RunSteps();
    }
    ASSERT_EQ(aRecorder.aBoxes.size(), 1u) << "no message within a minute of play";
    EXPECT_EQ(aRecorder.aBoxes[0].aText, aLostPre + "2" + aLostPost);
    EXPECT_FALSE(Application::IsQuitting());
    EXPECT_EQ(pWin->nLives, 2);
    EXPECT_EQ(pWin->nLevel, 1);

    delete pWin;
    Application::SetObserver(nullptr);
    Application::SetBackend(nullptr);
}
