/*
 * Runs the toolkit's event loop over the state held in one LoopContext. Each turn, made by Yield,
 * waits for input until GetNextDue, delivers the events, serves a postponed close, fires due
 * timers, then paints and presents the windows. Handlers may delete windows or start a turn inside
 * a turn, so windows are checked for life by pointer or serial before they are used again. A
 * backend must be set before a turn can run.
 */
#include "toolkit/Application.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "Backend.h"
#include "LoopContext.h"
#include "PixelSpans.h"
#include "WindowInternal.h"
#include "toolkit/MessBox.h"
#include "toolkit/ToolkitObserver.h"
#include "toolkit/Window.h"

namespace {

bool IsPaintPending(const Window& rWin) {
    if (rWin.IsVisible() && rWin.IsInvalid())
        return true;
    if (!rWin.IsVisible())
        return false;
    // Children are searched only below a visible window, so an invalid child of a hidden parent
    // does not keep the loop awake.
    for (const Window* pChild : rWin.GetChildren()) {
        if (IsPaintPending(*pChild))
            return true;
    }
    return false;
}

// When the window may next be presented: UINT64_MAX if there is nothing to show, nNow if it may go
// at once. With the last present at 1000 and an interval of 16, a call at 1010 gives 1016.
uint64_t PresentDue(const Window& rTop, uint64_t nNow) {
    if (!rTop.IsVisible() || !WindowInternal::NeedsPresent(rTop))
        return UINT64_MAX;
    LoopContext& rLoop = LoopContext::Get();
    const uint64_t nInterval = rLoop.RequireBackend("presenting a window").GetPresentInterval();
    uint64_t nLast = 0;
    if (nInterval == 0 || !rLoop.GetLastPresent(rTop, nLast) || nLast + nInterval <= nNow)
        return nNow;
    return nLast + nInterval;
}

// The window that takes a key: the innermost modal box, else the focused window when it lies in the
// event's window, else the event's window, else the last visible top-level window.
Window* KeyTarget(const BackendEvent& rEvent) {
    LoopContext& rLoop = LoopContext::Get();
    if (MessBox* pBox = rLoop.mpExecutingBox)
        return pBox;
    // An earlier event of the same batch may have deleted the window, so the pointer is checked
    // before use.
    Window* pEventWin = rLoop.IsAliveWindow(rEvent.pWindow) ? rEvent.pWindow : nullptr;
    Window* pFocus = rLoop.GetFocus();
    // Focus in another top-level window does not count when the event names a live window; the key
    // then goes to that window itself.
    if (pFocus && (!pEventWin || pFocus->GetTopLevel() == pEventWin))
        return pFocus;
    if (pEventWin)
        return pEventWin;
    const std::vector<Window*>& rTops = rLoop.GetTopLevels();
    for (auto it = rTops.rbegin(); it != rTops.rend(); ++it) {
        if ((*it)->IsVisible())
            return *it;
    }
    return nullptr;
}

void Deliver(const BackendEvent& rEvent) {
    if (rEvent.eType == BackendEvent::Type::Key) {
        if (Window* pTarget = KeyTarget(rEvent))
            pTarget->KeyInput(KeyEvent(rEvent.nCode, rEvent.bRepeat));
        // Told after the handler has run, and also when no window took the key.
        if (ToolkitObserver* pObserver = Application::GetObserver())
            pObserver->OnKeyHandled(rEvent.nCode, rEvent.nArrivalNs);
        return;
    }
    Window* pTop = rEvent.pWindow;
    // Handlers of earlier events in the batch may have deleted this window.
    if (!LoopContext::Get().IsAliveWindow(pTop))
        return;
    LoopContext& rLoop = LoopContext::Get();
    MessBox* pModal = rLoop.mpExecutingBox;
    if (pModal && pTop != pModal) {
        // A modal box blocks input to every other window; a close request is never lost, though: the
        // box closes now and the window once no box runs.
        if (rEvent.eType == BackendEvent::Type::Close) {
            rLoop.mpCloseAfterBox = pTop;
            // The serial is what ServeCloseAfterBox checks before it touches the pointer. There is
            // room for one request, so a later one replaces it.
            rLoop.mnCloseAfterBox = pTop->GetSerial();
            pModal->Close();
        }
        return;
    }
    // Handled before the search by position, since a close request concerns the whole top-level
    // window.
    if (rEvent.eType == BackendEvent::Type::Close) {
        pTop->Close();
        return;
    }
    Point aLocal;
    Window* pTarget = WindowInternal::FindWindow(*pTop, rEvent.aPos, aLocal);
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
    for (Window* p : LoopContext::Get().GetTopLevels())
        aList.emplace_back(p, p->GetSerial());
    return aList;
}

// Goes on with a close request that came while a box ran: the box running now closes, and once none
// runs, the window that was asked.
void ServeCloseAfterBox() {
    LoopContext& rLoop = LoopContext::Get();
    // A serial of zero means that no request is waiting.
    if (!rLoop.mnCloseAfterBox)
        return;
    if (!rLoop.IsAliveSerial(rLoop.mnCloseAfterBox)) {
        rLoop.mnCloseAfterBox = 0;
        rLoop.mpCloseAfterBox = nullptr;
        return;
    }
    if (MessBox* pBox = rLoop.mpExecutingBox) {
        // The request stays set, so with nested boxes each turn closes the one then running, and
        // GetNextDue lets the next turn follow without waiting.
        pBox->Close();
        return;
    }
    Window* pWindow = rLoop.mpCloseAfterBox;
    // Cleared before Close, so that a turn of the loop started from within it does not serve the
    // same request again.
    rLoop.mnCloseAfterBox = 0;
    rLoop.mpCloseAfterBox = nullptr;
    pWindow->Close();
}

void PaintAll() {
    for (auto& [pWin, nSerial] : TopLevelSnapshot()) {
        // The serial is tested first: painting an earlier window may have deleted this one, and
        // pWin must not be followed then.
        if (Application::IsAlive(nSerial) && pWin->IsVisible())
            WindowInternal::PaintTree(*pWin);
    }
}

void PresentAll() {
    Backend& rBackend = LoopContext::Get().RequireBackend("presenting a window");
    // Read once, so all windows of this pass are judged by the same time and the interval counts
    // from the start of the pass.
    const uint64_t nNow = rBackend.GetMonotonicMs();
    for (auto& [pWin, nSerial] : TopLevelSnapshot()) {
        if (!Application::IsAlive(nSerial) || PresentDue(*pWin, nNow) > nNow ||
            !WindowInternal::GetNative(*pWin))
            continue;
        rBackend.Present(WindowInternal::GetNative(*pWin), *pWin);
        if (ToolkitObserver* pObserver = Application::GetObserver();
            pObserver && Application::IsAlive(nSerial))
            pObserver->OnPresent(*pWin);
        // Checked again because the observer may have deleted the window.
        if (Application::IsAlive(nSerial)) {
            WindowInternal::SetPresented(*pWin);
            LoopContext::Get().SetLastPresent(*pWin, nNow);
        }
    }
}

} // namespace

// Made at first use and never destroyed: windows and timers that outlive main still unregister.
LoopContext* Application::spLoop = nullptr;

LoopContext& Application::ImplGetLoop() {
    if (!spLoop)
        spLoop = new LoopContext;
    return *spLoop;
}

void Application::ResetLoop() {
    LoopContext& rOld = ImplGetLoop();
    // A running Yield holds a reference to the context, which would dangle after the delete below.
    if (rOld.mnTurnDepth > 0) {
        std::fprintf(stderr, "toolkit: Application::ResetLoop inside a turn of the loop\n");
        std::abort();
    }
    if (const size_t nLeft = rOld.GetWindowCount()) {
        std::fprintf(stderr,
                     "toolkit: Application::ResetLoop with %zu window(s) still alive; delete them first\n",
                     nLeft);
        std::abort();
    }
    rOld.maTimers.StopAll();
    delete spLoop;
    // Nothing is carried over: the backend and observer were held by the old context and must be
    // set again.
    spLoop = new LoopContext;
}

void Application::SetBackend(Backend* pBackend) {
    ImplGetLoop().mpBackend = pBackend;
    // The toolkit starts with the first backend: the drawing kernels take the widest vectors the
    // processor has, unless QUORVAN_DRAW_VECTORS asks for narrower ones. Chosen once for the process.
    static bool sbVectorsChosen = false;
    // A null backend only detaches the current one and leaves the choice of vectors open.
    if (pBackend && !sbVectorsChosen) {
        PixelSpans::UseVectors(PixelSpans::VectorsFromEnvironment());
        sbVectorsChosen = true;
    }
}

Backend* Application::GetBackend() {
    return ImplGetLoop().mpBackend;
}

bool Application::PressOk() {
    MessBox* pBox = ImplGetLoop().mpExecutingBox;
    if (!pBox)
        return false;
    pBox->EndDialog(RET_OK);
    return true;
}

void Application::SetObserver(ToolkitObserver* pObserver) {
    ImplGetLoop().mpObserver = pObserver;
}
ToolkitObserver* Application::GetObserver() {
    return ImplGetLoop().mpObserver;
}

bool Application::Yield(bool bWait) {
    LoopContext& rLoop = ImplGetLoop();
    if (rLoop.mbQuit)
        return false;
    Backend& rBackend = rLoop.RequireBackend("running the event loop (Application::Yield)");
    // A depth rather than a flag, since a handler may call Yield again; ResetLoop needs to know
    // when the outermost turn is over.
    ++rLoop.mnTurnDepth;
    // Without waiting, the deadline is the present moment, so only input already there is
    // collected.
    const uint64_t nDeadline = bWait ? GetNextDue() : rBackend.GetMonotonicMs();
    std::vector<BackendEvent> aEvents;
    const bool bMore = rBackend.WaitEvents(nDeadline, aEvents);
    for (const BackendEvent& rEvent : aEvents)
        Deliver(rEvent);
    ServeCloseAfterBox();
    // The clock is read afresh, so timers that fell due during the wait or the handlers fire in
    // this turn.
    rLoop.maTimers.FireDue(rBackend.GetMonotonicMs());
    PaintAll();
    PresentAll();
    --rLoop.mnTurnDepth;
    // Acted on last, so that events which came with the final call are still delivered and their
    // effects shown.
    if (!bMore)
        rLoop.mbQuit = true;
    return !rLoop.mbQuit;
}

void Application::Execute() {
    // The list is tested before each turn, so the loop also ends once the last top-level window is
    // gone.
    while (!ImplGetLoop().GetTopLevels().empty() && Yield(true)) {
    }
}

void Application::Quit() {
    // The current turn still runs to its end; Yield then returns false, and keeps doing so until
    // ResetQuit.
    ImplGetLoop().mbQuit = true;
}
bool Application::IsQuitting() {
    return ImplGetLoop().mbQuit;
}
void Application::ResetQuit() {
    ImplGetLoop().mbQuit = false;
}

uint64_t Application::GetNow() {
    return ImplGetLoop().RequireBackend("reading the loop's clock (Application::GetNow)").GetMonotonicMs();
}

// Earliest time the loop has work. With a timer due at 1050 and a present at 1016 the answer is
// 1016; a postponed close or a pending paint makes it now.
uint64_t Application::GetNextDue() {
    const uint64_t nNow = GetNow();
    if (ImplGetLoop().mnCloseAfterBox)
        return nNow;
    uint64_t nDue = ImplGetLoop().maTimers.NextDue();
    for (const Window* pTop : ImplGetLoop().GetTopLevels()) {
        if (IsPaintPending(*pTop))
            return nNow;
        nDue = std::min(nDue, PresentDue(*pTop, nNow));
    }
    return nDue;
}

const std::vector<Window*>& Application::GetTopLevelWindows() {
    return ImplGetLoop().GetTopLevels();
}

Window* Application::GetFocusWindow() {
    return ImplGetLoop().GetFocus();
}

bool Application::IsAlive(uint64_t nSerial) {
    return ImplGetLoop().IsAliveSerial(nSerial);
}
