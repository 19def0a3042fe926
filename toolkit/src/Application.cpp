#include "toolkit/Application.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

#include "LoopState.h"
#include "backend/Backend.h"
#include "toolkit/MessBox.h"
#include "toolkit/ToolkitObserver.h"
#include "toolkit/Window.h"

namespace {

struct LoopData {
    Backend* pBackend = nullptr;
    ToolkitObserver* pObserver = nullptr;
    bool bQuit = false;
    uint64_t nLastSerial = 0;
    std::unordered_map<uint64_t, Window*> aBySerial;
    std::unordered_map<const Window*, uint64_t> aByWindow;
    std::vector<Window*> aTopLevels;
    std::unordered_map<const Window*, uint64_t> aLastPresent;
    Window* pFocus = nullptr;
};

// Never destroyed: windows and timers that outlive main still unregister themselves.
LoopData& Data() {
    static auto* pData = new LoopData;
    return *pData;
}

bool IsPaintPending(const Window& rWin) {
    if (rWin.IsVisible() && rWin.IsInvalid())
        return true;
    if (!rWin.IsVisible())
        return false;
    for (const Window* pChild : rWin.GetChildren()) {
        if (IsPaintPending(*pChild))
            return true;
    }
    return false;
}

uint64_t PresentDue(const Window& rTop, uint64_t nNow) {
    if (!rTop.IsVisible() || !rTop.ImplNeedsPresent())
        return UINT64_MAX;
    const uint64_t nInterval = loopstate::RequireBackend("presenting a window").GetPresentInterval();
    auto& rLast = Data().aLastPresent;
    auto it = rLast.find(&rTop);
    if (nInterval == 0 || it == rLast.end() || it->second + nInterval <= nNow)
        return nNow;
    return it->second + nInterval;
}

// The window that takes a key: the innermost modal box, else the focused window when it lies in the
// event's window, else the event's window, else the last visible top-level window.
Window* KeyTarget(const BackendEvent& rEvent) {
    if (MessBox* pBox = MessBox::GetExecuting())
        return pBox;
    LoopData& r = Data();
    Window* pEventWin = loopstate::IsAliveWindow(rEvent.pWindow) ? rEvent.pWindow : nullptr;
    if (r.pFocus && (!pEventWin || r.pFocus->GetTopLevel() == pEventWin))
        return r.pFocus;
    if (pEventWin)
        return pEventWin;
    for (auto it = r.aTopLevels.rbegin(); it != r.aTopLevels.rend(); ++it) {
        if ((*it)->IsVisible())
            return *it;
    }
    return nullptr;
}

void Deliver(const BackendEvent& rEvent) {
    if (rEvent.eType == BackendEvent::Type::Key) {
        if (Window* pTarget = KeyTarget(rEvent))
            pTarget->KeyInput(KeyEvent(rEvent.nCode));
        return;
    }
    Window* pTop = rEvent.pWindow;
    if (!loopstate::IsAliveWindow(pTop))
        return;
    MessBox* pModal = MessBox::GetExecuting();
    if (pModal && pTop != pModal)
        return; // a modal box blocks input to every other window
    if (rEvent.eType == BackendEvent::Type::Close) {
        pTop->Close();
        return;
    }
    Point aLocal;
    Window* pTarget = pTop->ImplFindWindow(rEvent.aPos, aLocal);
    if (!pTarget)
        return;
    const MouseEvent aMouse(aLocal, rEvent.nButtons);
    switch (rEvent.eType) {
    case BackendEvent::Type::MouseMove:
        pTarget->MouseMove(aMouse);
        break;
    case BackendEvent::Type::MouseButtonDown:
        pTarget->MouseButtonDown(aMouse);
        break;
    case BackendEvent::Type::MouseButtonUp:
        pTarget->MouseButtonUp(aMouse);
        break;
    default:
        break;
    }
}

// Snapshot of the top-level windows with their serials, so that a handler deleting any of them is safe.
std::vector<std::pair<Window*, uint64_t>> TopLevelSnapshot() {
    std::vector<std::pair<Window*, uint64_t>> aList;
    for (Window* p : Data().aTopLevels)
        aList.emplace_back(p, p->ImplGetSerial());
    return aList;
}

void PaintAll() {
    for (auto& [pWin, nSerial] : TopLevelSnapshot()) {
        if (Application::IsAlive(nSerial) && pWin->IsVisible())
            pWin->ImplPaintTree();
    }
}

void PresentAll() {
    Backend& rBackend = loopstate::RequireBackend("presenting a window");
    const uint64_t nNow = rBackend.GetMonotonicMs();
    for (auto& [pWin, nSerial] : TopLevelSnapshot()) {
        if (!Application::IsAlive(nSerial) || PresentDue(*pWin, nNow) > nNow || !pWin->ImplGetNative())
            continue;
        rBackend.Present(pWin->ImplGetNative(), *pWin);
        if (ToolkitObserver* pObserver = Application::GetObserver();
            pObserver && Application::IsAlive(nSerial))
            pObserver->OnPresent(*pWin);
        if (Application::IsAlive(nSerial)) {
            pWin->ImplSetPresented();
            Data().aLastPresent[pWin] = nNow;
        }
    }
}

} // namespace

namespace loopstate {

uint64_t Register(Window* pWindow) {
    LoopData& r = Data();
    const uint64_t nSerial = ++r.nLastSerial;
    r.aBySerial[nSerial] = pWindow;
    r.aByWindow[pWindow] = nSerial;
    return nSerial;
}

void Unregister(Window* pWindow, uint64_t nSerial) {
    LoopData& r = Data();
    r.aBySerial.erase(nSerial);
    r.aByWindow.erase(pWindow);
    r.aLastPresent.erase(pWindow);
    if (r.pFocus == pWindow)
        r.pFocus = nullptr;
}

bool IsAliveWindow(const Window* pWindow) {
    return pWindow && Data().aByWindow.count(pWindow) != 0;
}

std::vector<Window*> AllWindows() {
    std::vector<Window*> aList;
    for (auto& [nSerial, pWin] : Data().aBySerial)
        aList.push_back(pWin);
    return aList;
}

void AddTopLevel(Window* pWindow) {
    Data().aTopLevels.push_back(pWindow);
}

void RemoveTopLevel(Window* pWindow) {
    auto& rList = Data().aTopLevels;
    rList.erase(std::remove(rList.begin(), rList.end(), pWindow), rList.end());
}

Backend& RequireBackend(const char* pUse) {
    if (Backend* pBackend = Data().pBackend)
        return *pBackend;
    std::fprintf(stderr, "toolkit: no backend: call Application::SetBackend before %s\n", pUse);
    std::abort();
}

void SetFocus(Window* pWindow) {
    LoopData& r = Data();
    Window* pOldTop = r.pFocus ? r.pFocus->GetTopLevel() : nullptr;
    r.pFocus = pWindow;
    Window* pTop = pWindow ? pWindow->GetTopLevel() : nullptr;
    if (pTop && pTop != pOldTop && pTop->IsVisible() && pTop->ImplGetNative())
        RequireBackend("focusing a window").FocusNative(pTop->ImplGetNative());
}

} // namespace loopstate

void Application::SetBackend(Backend* pBackend) {
    Data().pBackend = pBackend;
}

Backend* Application::GetBackend() {
    return Data().pBackend;
}

bool Application::PressOk() {
    MessBox* pBox = MessBox::GetExecuting();
    if (!pBox)
        return false;
    pBox->EndDialog(RET_OK);
    return true;
}

void Application::SetObserver(ToolkitObserver* pObserver) {
    Data().pObserver = pObserver;
}
ToolkitObserver* Application::GetObserver() {
    return Data().pObserver;
}

bool Application::Yield(bool bWait) {
    LoopData& r = Data();
    if (r.bQuit)
        return false;
    Backend& rBackend = loopstate::RequireBackend("running the event loop (Application::Yield)");
    const uint64_t nDeadline = bWait ? GetNextDue() : rBackend.GetMonotonicMs();
    std::vector<BackendEvent> aEvents;
    const bool bMore = rBackend.WaitEvents(nDeadline, aEvents);
    for (const BackendEvent& rEvent : aEvents)
        Deliver(rEvent);
    TimerQueue::FireDue(rBackend.GetMonotonicMs());
    PaintAll();
    PresentAll();
    if (!bMore)
        r.bQuit = true;
    return !r.bQuit;
}

void Application::Execute() {
    while (!Data().aTopLevels.empty() && Yield(true)) {
    }
}

void Application::Quit() {
    Data().bQuit = true;
}
bool Application::IsQuitting() {
    return Data().bQuit;
}
void Application::ResetQuit() {
    Data().bQuit = false;
}

uint64_t Application::GetNow() {
    return loopstate::RequireBackend("reading the loop's clock (Application::GetNow)").GetMonotonicMs();
}

uint64_t Application::GetNextDue() {
    const uint64_t nNow = GetNow();
    uint64_t nDue = TimerQueue::NextDue();
    for (const Window* pTop : Data().aTopLevels) {
        if (IsPaintPending(*pTop))
            return nNow;
        nDue = std::min(nDue, PresentDue(*pTop, nNow));
    }
    return nDue;
}

const std::vector<Window*>& Application::GetTopLevelWindows() {
    return Data().aTopLevels;
}

Window* Application::GetFocusWindow() {
    return Data().pFocus;
}

bool Application::IsAlive(uint64_t nSerial) {
    return nSerial && Data().aBySerial.count(nSerial) != 0;
}
