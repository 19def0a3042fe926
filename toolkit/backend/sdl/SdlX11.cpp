/*
 * Reaches past SDL to the X11 connection beneath it, for what the backend needs and SDL's own
 * calls here do not give: the descriptor to sleep on, window manager hints, mapping, raw key state
 * and event times. The functions that take a window first ask SDL for its native handles and fall
 * back to a neutral answer when SDL has none or runs on another video driver. Nothing is kept
 * between calls. The display handle from SdlGetDisplay is what SdlDisplayHasQueued later expects.
 */
#include "backend/sdl/SdlX11.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <thread>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#endif

namespace {

// SDL reads the version field to learn which layout of the struct the caller was built with, so it
// must be filled in before the query. A null window gives false.
bool GetInfo(SDL_Window* pWindow, SDL_SysWMinfo& rInfo) {
    SDL_VERSION(&rInfo.version);
    return pWindow && SDL_GetWindowWMInfo(pWindow, &rInfo);
}

} // namespace

int SdlGetDisplayFd(SDL_Window* pWindow) {
    SDL_SysWMinfo aInfo;
    if (!GetInfo(pWindow, aInfo))
        return -1;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (aInfo.subsystem == SDL_SYSWM_X11)
        return ConnectionNumber(aInfo.info.x11.display);
#endif
    return -1;
}

// The connection stays SDL's: callers borrow it and must not close it.
void* SdlGetDisplay(SDL_Window* pWindow) {
    SDL_SysWMinfo aInfo;
    if (!GetInfo(pWindow, aInfo))
        return nullptr;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (aInfo.subsystem == SDL_SYSWM_X11)
        return aInfo.info.x11.display;
#endif
    return nullptr;
}

// QueuedAlready counts only events Xlib holds in memory, without reading or flushing the
// connection. Such events no longer make the descriptor readable, so a poll alone would miss them.
bool SdlDisplayHasQueued(void* pDisplay) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (pDisplay)
        return XEventsQueued(static_cast<Display*>(pDisplay), QueuedAlready) > 0;
#else
    (void)pDisplay;
#endif
    return false;
}

bool SdlHasWindowManager(SDL_Window* pWindow) {
    SDL_SysWMinfo aInfo;
    if (!GetInfo(pWindow, aInfo))
        return false;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (aInfo.subsystem != SDL_SYSWM_X11)
        return false;
    Display* pDisplay = aInfo.info.x11.display;
    Atom nActual = 0;
    int nFormat = 0;
    unsigned long nItems = 0, nAfter = 0;
    unsigned char* pData = nullptr;
    const bool bFound =
        XGetWindowProperty(pDisplay, DefaultRootWindow(pDisplay),
                           XInternAtom(pDisplay, "_NET_SUPPORTING_WM_CHECK", False), 0, 1, False, XA_WINDOW,
                           &nActual, &nFormat, &nItems, &nAfter, &pData) == Success &&
        pData && nItems == 1;
    // Xlib allocates the buffer, which is freed even when the item count did not match.
    if (pData)
        XFree(pData);
    return bFound;
#else
    return false;
#endif
}

// Returns true at once where there is no X11 window to wait for.
bool SdlMapWindow(SDL_Window* pWindow, uint32_t nTimeoutMs, const std::function<bool()>& rGiveUp) {
    SDL_SysWMinfo aInfo;
    if (!GetInfo(pWindow, aInfo))
        return true;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (aInfo.subsystem != SDL_SYSWM_X11)
        return true;
    Display* pDisplay = aInfo.info.x11.display;
    const ::Window nWindow = aInfo.info.x11.window;
    // A round trip: the server has seen every request before it.
    auto Mapped = [&] {
        XWindowAttributes aAttributes;
        return XGetWindowAttributes(pDisplay, nWindow, &aAttributes) && aAttributes.map_state != IsUnmapped;
    };
    if (Mapped())
        return true;
    using Clock = std::chrono::steady_clock;
    constexpr auto kAskAgain = std::chrono::milliseconds(500);
    constexpr auto kPoll = std::chrono::milliseconds(2);
    const Clock::time_point aStart = Clock::now();
    // Set one period back so that the first pass asks immediately. With a timeout of 1200 ms the
    // requests go out at about 0, 500 and 1000 ms.
    Clock::time_point aAsked = aStart - kAskAgain;
    for (;;) {
        const Clock::time_point aNow = Clock::now();
        if (aNow - aAsked >= kAskAgain) {
            // Each request to map a window that is not mapped goes to the manager anew.
            XMapRaised(pDisplay, nWindow);
            aAsked = aNow;
        }
        // Checked before the timeout, so even a timeout of 0 gets one request and one check.
        if (Mapped())
            return true;
        if (aNow - aStart >= std::chrono::milliseconds(nTimeoutMs) || rGiveUp())
            return false;
        std::this_thread::sleep_for(kPoll);
    }
#else
    (void)nTimeoutMs;
    (void)rGiveUp;
    return true;
#endif
}

void SdlMarkAsDialog(SDL_Window* pWindow) {
    SDL_SysWMinfo aInfo;
    if (!GetInfo(pWindow, aInfo))
        return;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (aInfo.subsystem != SDL_SYSWM_X11)
        return;
    Display* pDisplay = aInfo.info.x11.display;
    const Atom nType = XInternAtom(pDisplay, "_NET_WM_WINDOW_TYPE", False);
    const Atom nDialog = XInternAtom(pDisplay, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    // Xlib takes format 32 data as an array of long, whatever its size, which is why an Atom and
    // the long array below are passed.
    XChangeProperty(pDisplay, aInfo.info.x11.window, nType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&nDialog), 1);
    // A box is moved and closed, nothing else: no minimise or maximise button on its frame (the Motif
    // hints: functions and decorations given; move and close; border, title and window menu).
    const long aMotif[5] = {1 | 2, 4 | 32, 2 | 8 | 16, 0, 0};
    const Atom nMotif = XInternAtom(pDisplay, "_MOTIF_WM_HINTS", False);
    XChangeProperty(pDisplay, aInfo.info.x11.window, nMotif, nMotif, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(aMotif), 5);
    // No reply is awaited after these requests, so without the flush they could linger in Xlib's
    // buffer.
    XFlush(pDisplay);
#endif
}

// Both clocks must count from the same start. At 5000.2 ms, a stamp of 4990 gives 4990.5 ms, while
// a stamp of 5000 is capped to 5000.2 ms.
uint64_t SdlServerTimeNs(uint32_t nServerMs, uint64_t nNowNs) {
    constexpr uint64_t kNsPerMs = 1000000;
    constexpr uint32_t kLongestAgoMs = 1000;
    const uint64_t nNowMs = nNowNs / kNsPerMs;
    const uint32_t nAgoMs = uint32_t(nNowMs) - nServerMs; // modulo 2^32, as the server's clock wraps
    // A stamp slightly in the future wraps to a huge age and gives 0, meaning unknown. The second
    // test keeps the subtraction below from underflowing.
    if (nAgoMs > kLongestAgoMs || nAgoMs > nNowMs)
        return 0;
    // The middle of the stamped ms (the stamp is cut to whole ms), never after now.
    return std::min(nNowNs, (nNowMs - nAgoMs) * kNsPerMs + kNsPerMs / 2);
}

SdlRawKey SdlReadRawKey(const SDL_SysWMmsg& rMessage) {
    SdlRawKey aKey;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (rMessage.subsystem != SDL_SYSWM_X11)
        return aKey;
    const XEvent& rEvent = rMessage.msg.x11.event;
    if (rEvent.type == KeyPress || rEvent.type == KeyRelease) {
        aKey.eKind = rEvent.type == KeyPress ? SdlRawKey::Kind::Press : SdlRawKey::Kind::Release;
        aKey.nKeycode = rEvent.xkey.keycode;
        aKey.nTimeMs = uint32_t(rEvent.xkey.time);
    }
#else
    (void)rMessage;
#endif
    return aKey;
}

// Asks the server for its key bitmap, 32 bytes of 8 keys, hence the limit of 255. Keycode 38 is
// bit 6 of byte 4.
bool SdlIsKeyDown(SDL_Window* pWindow, uint32_t nKeycode) {
    SDL_SysWMinfo aInfo;
    if (!GetInfo(pWindow, aInfo) || nKeycode > 255)
        return false;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (aInfo.subsystem != SDL_SYSWM_X11)
        return false;
    char aKeys[32];
    XQueryKeymap(aInfo.info.x11.display, aKeys);
    return (aKeys[nKeycode / 8] >> (nKeycode % 8)) & 1;
#else
    return false;
#endif
}
