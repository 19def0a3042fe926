/*
 * Installs a headless backend for the toolkit, holds one game window on it and plays scripted
 * input into that window. Opening or adopting a window must come before StartPlay, whose clicks
 * are aimed at it.
 */
#include "support/HeadlessGame.h"

#include <vector>

#include "game/ResourceIds.h"
#include "toolkit/Application.h"
#include "toolkit/ResMgr.h"
#include "toolkit/Window.h"

HeadlessGame::HeadlessGame(ToolkitObserver* pObserver) {
    Application::SetBackend(&maBackend);
    Application::ResetQuit();
    Application::SetObserver(pObserver);
}

HeadlessGame::~HeadlessGame() {
    // The window may have been deleted elsewhere, leaving mpWin dangling; the serial is checked
    // without touching the pointer. The backend is uninstalled only after the delete.
    if (mpWin && Application::IsAlive(mnSerial))
        delete mpWin;
    Application::SetObserver(nullptr);
    Application::SetBackend(nullptr);
}

void HeadlessGame::OpenWindow(Window* pWin) {
    Adopt(pWin);
    pWin->Show(TRUE);
    maBackend.Advance(1);
}

void HeadlessGame::Adopt(Window* pWin) {
    mpWin = pWin;
    mnSerial = pWin->GetSerial();
}

void HeadlessGame::StartPlay() {
    maBackend.QueueClick(mpWin, Point(70, 220));
    maBackend.QueueWait(1);
    maBackend.QueueOk();
    maBackend.QueueWait(1);
    maBackend.QueueClick(mpWin, Point(320, 240));
    maBackend.RunSteps();
}

std::unique_ptr<ResMgr> OpenGamePack(const std::string& rDir, const std::string& rLang, std::string& rError) {
    std::vector<std::string> aErrors;
    std::unique_ptr<ResMgr> pMgr = ResMgr::OpenPack(rDir, rLang, GameResources(), aErrors);
    // On success rError keeps its old value, even if aErrors has entries.
    if (!pMgr)
        rError = aErrors.empty() ? "cannot open the pack " + rDir : aErrors.front();
    return pMgr;
}
