#include "XClient.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstring>

namespace {

::Window FindByName(Display* pDisplay, ::Window nWin, const char* pTitle) {
    char* pName = nullptr;
    if (XFetchName(pDisplay, nWin, &pName) && pName) {
        const bool bMatch = std::strcmp(pName, pTitle) == 0;
        XFree(pName);
        if (bMatch)
            return nWin;
    }
    ::Window nRoot = 0, nParent = 0;
    ::Window* pChildren = nullptr;
    unsigned int nCount = 0;
    ::Window nFound = 0;
    if (XQueryTree(pDisplay, nWin, &nRoot, &nParent, &pChildren, &nCount)) {
        for (unsigned int i = 0; i < nCount && !nFound; ++i)
            nFound = FindByName(pDisplay, pChildren[i], pTitle);
        if (pChildren)
            XFree(pChildren);
    }
    return nFound;
}

} // namespace

bool XRequestClose(const char* pTitle) {
    Display* pDisplay = XOpenDisplay(nullptr);
    if (!pDisplay)
        return false;
    const ::Window nWin = FindByName(pDisplay, DefaultRootWindow(pDisplay), pTitle);
    if (nWin) {
        XEvent aEvent;
        std::memset(&aEvent, 0, sizeof(aEvent));
        aEvent.xclient.type = ClientMessage;
        aEvent.xclient.window = nWin;
        aEvent.xclient.message_type = XInternAtom(pDisplay, "WM_PROTOCOLS", False);
        aEvent.xclient.format = 32;
        aEvent.xclient.data.l[0] = static_cast<long>(XInternAtom(pDisplay, "WM_DELETE_WINDOW", False));
        aEvent.xclient.data.l[1] = CurrentTime;
        XSendEvent(pDisplay, nWin, False, NoEventMask, &aEvent);
        XSync(pDisplay, False);
    }
    XCloseDisplay(pDisplay);
    return nWin != 0;
}
