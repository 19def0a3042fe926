/*
 * Puts a plain window on the screen through a private X connection, which the destructor closes
 * after destroying the window. XRefuseFocusOn instead borrows the connection SDL holds for a
 * window and provokes an error on it, so it must leave that connection open.
 */
#include "XOtherWindow.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <time.h>

struct XOtherWindow::Impl {
    Display* pDisplay = nullptr;
    ::Window nWindow = 0;
};

XOtherWindow::XOtherWindow(int nX, int nY, int nWidth, int nHeight, const char* pTitle)
    : mpImpl(std::make_unique<Impl>()) {
    Impl& r = *mpImpl;
    r.pDisplay = XOpenDisplay(nullptr);
    if (!r.pDisplay)
        return;
    const int nScreen = DefaultScreen(r.pDisplay);
    r.nWindow = XCreateSimpleWindow(r.pDisplay, RootWindow(r.pDisplay, nScreen), nX, nY, unsigned(nWidth),
                                    unsigned(nHeight), 0, BlackPixel(r.pDisplay, nScreen),
                                    WhitePixel(r.pDisplay, nScreen));
    XStoreName(r.pDisplay, r.nWindow, pTitle);
    XSizeHints aHints = {};
    // Window managers commonly choose a place themselves unless the hints say the position was
    // asked for.
    aHints.flags = USPosition | PPosition;
    aHints.x = nX;
    aHints.y = nY;
    XSetWMNormalHints(r.pDisplay, r.nWindow, &aHints);
    // Selected before mapping, or the MapNotify awaited below could be missed.
    XSelectInput(r.pDisplay, r.nWindow, StructureNotifyMask);
    XMapWindow(r.pDisplay, r.nWindow);
    XFlush(r.pDisplay);
    // Until it is mapped (a window manager frames it first), in 10 ms steps.
    for (int i = 0; i < 200; ++i) {
        XEvent aEvent;
        // The first MapNotify ends the wait. After 200 steps the constructor returns all the same,
        // so a nonzero Id() does not prove that the window is mapped.
        while (XCheckTypedWindowEvent(r.pDisplay, r.nWindow, MapNotify, &aEvent))
            return;
        const timespec aStep = {0, 10 * 1000 * 1000};
        nanosleep(&aStep, nullptr);
    }
}

XOtherWindow::~XOtherWindow() {
    Impl& r = *mpImpl;
    if (!r.pDisplay)
        return;
    if (r.nWindow)
        XDestroyWindow(r.pDisplay, r.nWindow);
    XCloseDisplay(r.pDisplay);
}

unsigned long XOtherWindow::Id() const {
    return mpImpl->nWindow;
}

void XRefuseFocusOn(SDL_Window* pWindow) {
    SDL_SysWMinfo aInfo;
    // SDL_GetWindowWMInfo reads the version the caller was built with, so it has to be filled in
    // first.
    SDL_VERSION(&aInfo.version);
    if (!SDL_GetWindowWMInfo(pWindow, &aInfo) || aInfo.subsystem != SDL_SYSWM_X11)
        return;
    Display* pDisplay = aInfo.info.x11.display;
    const ::Window nHidden =
        XCreateSimpleWindow(pDisplay, DefaultRootWindow(pDisplay), 0, 0, 10, 10, 0, 0, 0);
    XSetInputFocus(pDisplay, nHidden, RevertToNone, CurrentTime);
    // The round trip brings the BadMatch back and runs the error handler here, not during some
    // later call.
    XSync(pDisplay, False);
    XDestroyWindow(pDisplay, nHidden);
    XSync(pDisplay, False);
}
