#include "backend/sdl/SdlGoneWindows.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <atomic>

namespace {

// The watched windows' ids and states. Written by the loop thread (a new window) and by the error
// handler, which runs on whichever thread's request failed and may not call Xlib: plain atomics, no
// lock. An entry is kept when its window has gone, so that an error that comes late still finds it,
// until a new window has its id.
enum State : int { kFree, kWatched, kGone, kTaken };
struct Entry {
    std::atomic<unsigned long> nId{0};
    std::atomic<int> eState{kFree};
};
Entry gaEntries[kMaxWatchedWindows];
std::atomic<int> gnEntries{0};
std::atomic<bool> gbAnyGone{false};
XErrorHandler gpPrevious = nullptr;
bool gbInstalled = false;

Entry* FindEntry(unsigned long nId) {
    const int n = gnEntries.load();
    for (int i = 0; i < n; ++i) {
        if (gaEntries[i].nId.load() == nId && gaEntries[i].eState.load() != kFree)
            return &gaEntries[i];
    }
    return nullptr;
}

unsigned long XWindowOf(SDL_Window* pWindow) {
    SDL_SysWMinfo aInfo;
    SDL_VERSION(&aInfo.version);
    if (!pWindow || !SDL_GetWindowWMInfo(pWindow, &aInfo) || aInfo.subsystem != SDL_SYSWM_X11)
        return 0;
    return aInfo.info.x11.window;
}

void MarkGone(Entry& rEntry) {
    int eWatched = kWatched;
    rEntry.eState.compare_exchange_strong(eWatched, kGone);
    gbAnyGone.store(true);
}

int GoneWindowError(Display* pDisplay, XErrorEvent* pError) {
    if (pError->error_code == BadWindow || pError->error_code == BadDrawable) {
        if (Entry* pEntry = FindEntry(pError->resourceid)) {
            MarkGone(*pEntry);
            return 0;
        }
    }
    if (gbAnyGone.load())
        return 0;
    return gpPrevious ? gpPrevious(pDisplay, pError) : 0;
}

} // namespace

void SdlWatchWindow(SDL_Window* pWindow) {
    const unsigned long nId = XWindowOf(pWindow);
    if (nId == 0)
        return;
    if (!gbInstalled) {
        gpPrevious = XSetErrorHandler(GoneWindowError);
        gbInstalled = true;
    }
    // The server may hand a new window the id of one that has gone: that of a connection that ended
    // (a backend before this one), or one freed and handed out again. The id is this window's now.
    if (Entry* pEntry = FindEntry(nId)) {
        pEntry->eState.store(kWatched);
        return;
    }
    const int n = gnEntries.load();
    if (n >= kMaxWatchedWindows)
        return;
    gaEntries[n].nId.store(nId);
    gaEntries[n].eState.store(kWatched);
    gnEntries.store(n + 1);
}

void SdlNoteGoneWindow(const SDL_SysWMmsg& rMessage) {
    if (rMessage.subsystem != SDL_SYSWM_X11 || rMessage.msg.x11.event.type != DestroyNotify)
        return;
    if (Entry* pEntry = FindEntry(rMessage.msg.x11.event.xdestroywindow.window))
        MarkGone(*pEntry);
}

bool SdlTakeGone(SDL_Window* pWindow) {
    Entry* pEntry = FindEntry(XWindowOf(pWindow));
    int eGone = kGone;
    return pEntry && pEntry->eState.compare_exchange_strong(eGone, kTaken);
}

bool SdlIsGone(SDL_Window* pWindow) {
    const Entry* pEntry = FindEntry(XWindowOf(pWindow));
    return pEntry && pEntry->eState.load() >= kGone;
}

bool SdlHasGone(SDL_Window* pWindow) {
    if (SdlIsGone(pWindow))
        return true;
    SDL_SysWMinfo aInfo;
    SDL_VERSION(&aInfo.version);
    if (!gbInstalled || !pWindow || !SDL_GetWindowWMInfo(pWindow, &aInfo) ||
        aInfo.subsystem != SDL_SYSWM_X11 || !FindEntry(aInfo.info.x11.window))
        return false;
    // A request about the window itself: the server refuses it (BadWindow) for one that has gone, and
    // the handler above marks it gone.
    XWindowAttributes aAttributes;
    XGetWindowAttributes(aInfo.info.x11.display, aInfo.info.x11.window, &aAttributes);
    return SdlIsGone(pWindow);
}

namespace {

void ReleaseGone(SDL_Window* pWindow) {
    SDL_SysWMinfo aInfo;
    SDL_VERSION(&aInfo.version);
    if (!SdlIsGone(pWindow) || !SDL_GetWindowWMInfo(pWindow, &aInfo) || aInfo.subsystem != SDL_SYSWM_X11)
        return;
    XEvent aEvent = {};
    aEvent.xunmap.type = UnmapNotify;
    aEvent.xunmap.send_event = True;
    aEvent.xunmap.display = aInfo.info.x11.display;
    aEvent.xunmap.event = aInfo.info.x11.window;
    aEvent.xunmap.window = aInfo.info.x11.window;
    XPutBackEvent(aInfo.info.x11.display, &aEvent);
}

} // namespace

void SdlHideWindow(SDL_Window* pWindow) {
    ReleaseGone(pWindow);
    SDL_HideWindow(pWindow);
}

void SdlDestroyWindow(SDL_Window* pWindow) {
    ReleaseGone(pWindow);
    // SDL destroys a window that has gone once more, which the server refuses (BadWindow). The refusal
    // is waited for here, while the handler above takes it: on a busy machine it came back only as
    // the program ended, after the handler had gone, and Xlib printed it and exited with status 1.
    Display* pDisplay = nullptr;
    SDL_SysWMinfo aInfo;
    SDL_VERSION(&aInfo.version);
    if (SdlIsGone(pWindow) && SDL_GetWindowWMInfo(pWindow, &aInfo) && aInfo.subsystem == SDL_SYSWM_X11)
        pDisplay = aInfo.info.x11.display;
    SDL_DestroyWindow(pWindow);
    if (pDisplay)
        XSync(pDisplay, False);
}
