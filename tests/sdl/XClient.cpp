/*
 * Lets tests look at and act on windows from outside the toolkit, as a separate X client would.
 * Each exported free function opens its own connection to the default display, makes its requests
 * and closes it before returning, so no connection state carries over between calls. The helpers
 * work on a connection their caller has opened. XForgetfulManager instead holds one connection for
 * its lifetime: the constructor claims the root window, a thread then answers requests, and the
 * destructor joins that thread before it uses the connection again. Xlib's error handler is shared
 * by the whole process, so code that swaps it syncs first and then puts the old one back.
 */
#include "XClient.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

::Window FindByName(Display* pDisplay, ::Window nWin, const char* pTitle) {
    // The search goes depth first and tries a window's own name before its children's, so a parent
    // wins over a descendant with the same title. The match is exact, including case.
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

namespace {

void SendClose(Display* pDisplay, ::Window nWin) {
    XEvent aEvent;
    std::memset(&aEvent, 0, sizeof(aEvent));
    aEvent.xclient.type = ClientMessage;
    aEvent.xclient.window = nWin;
    aEvent.xclient.message_type = XInternAtom(pDisplay, "WM_PROTOCOLS", False);
    // Format 32 makes Xlib read the payload as the longs in data.l, the protocol atom first and
    // the timestamp second.
    aEvent.xclient.format = 32;
    aEvent.xclient.data.l[0] = static_cast<long>(XInternAtom(pDisplay, "WM_DELETE_WINDOW", False));
    aEvent.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window, whatever events that client selected.
    XSendEvent(pDisplay, nWin, False, NoEventMask, &aEvent);
    // On return the server has handled the message; the program that owns the window may not have
    // acted on it yet, so callers have to wait for the effect.
    XSync(pDisplay, False);
}

} // namespace

bool XRequestClose(const char* pTitle) {
    Display* pDisplay = XOpenDisplay(nullptr);
    if (!pDisplay)
        return false;
    const ::Window nWin = FindByName(pDisplay, DefaultRootWindow(pDisplay), pTitle);
    if (nWin)
        SendClose(pDisplay, nWin);
    XCloseDisplay(pDisplay);
    // The result says that a window was found and asked, not that it closed.
    return nWin != 0;
}

bool XRequestCloseId(unsigned long nWindow) {
    Display* pDisplay = XOpenDisplay(nullptr);
    if (!pDisplay)
        return false;
    SendClose(pDisplay, nWindow);
    XCloseDisplay(pDisplay);
    return true;
}

namespace {

// The values of a 32-bit property (windows or atoms); empty when it is not set.
std::vector<unsigned long> LongProperty(Display* pDisplay, ::Window nWin, const char* pName, Atom nType) {
    std::vector<unsigned long> aValues;
    Atom nActual = 0;
    int nFormat = 0;
    unsigned long nItems = 0, nAfter = 0;
    unsigned char* pData = nullptr;
    // Reads at most 4096 values. A property of another type than nType still reports Success but
    // with no items, so it gives an empty result just as an unset one does.
    if (XGetWindowProperty(pDisplay, nWin, XInternAtom(pDisplay, pName, False), 0, 4096, False, nType,
                           &nActual, &nFormat, &nItems, &nAfter, &pData) == Success &&
        pData) {
        if (nFormat == 32) {
            // Xlib hands over format 32 items as C longs, 8 bytes apart where long has 64 bits, so
            // reading them as uint32_t would split the values.
            const auto* pLongs = reinterpret_cast<const unsigned long*>(pData);
            aValues.assign(pLongs, pLongs + nItems);
        }
        XFree(pData);
    }
    return aValues;
}

} // namespace

std::vector<unsigned long> XStackingOrder() {
    std::vector<unsigned long> aOrder;
    Display* pDisplay = XOpenDisplay(nullptr);
    if (!pDisplay)
        return aOrder;
    const ::Window nRoot = DefaultRootWindow(pDisplay);
    // A running manager is recognised by its check property. Once that is set the list is taken as
    // it is, even when empty, with no fallback to the root's children; XForgetfulManager sets the
    // check but no list.
    if (!LongProperty(pDisplay, nRoot, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty()) {
        aOrder = LongProperty(pDisplay, nRoot, "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
    } else {
        ::Window nRootRet = 0, nParent = 0;
        ::Window* pChildren = nullptr;
        unsigned int nCount = 0;
        if (XQueryTree(pDisplay, nRoot, &nRootRet, &nParent, &pChildren, &nCount)) {
            // XQueryTree returns children from bottom to top, so appending them keeps the promised
            // order.
            for (unsigned int i = 0; i < nCount; ++i) {
                XWindowAttributes aAttr;
                if (XGetWindowAttributes(pDisplay, pChildren[i], &aAttr) && aAttr.map_state == IsViewable)
                    aOrder.push_back(pChildren[i]);
            }
            if (pChildren)
                XFree(pChildren);
        }
    }
    XCloseDisplay(pDisplay);
    return aOrder;
}

unsigned long XTransientFor(unsigned long nWindow) {
    Display* pDisplay = XOpenDisplay(nullptr);
    if (!pDisplay)
        return 0;
    ::Window nFor = 0;
    if (!XGetTransientForHint(pDisplay, nWindow, &nFor))
        nFor = 0;
    XCloseDisplay(pDisplay);
    return nFor;
}

std::vector<std::string> XAtomProperty(unsigned long nWindow, const char* pProperty) {
    std::vector<std::string> aNames;
    Display* pDisplay = XOpenDisplay(nullptr);
    if (!pDisplay)
        return aNames;
    for (unsigned long nAtom : LongProperty(pDisplay, nWindow, pProperty, XA_ATOM)) {
        if (char* pName = XGetAtomName(pDisplay, nAtom)) {
            aNames.emplace_back(pName);
            XFree(pName);
        }
    }
    XCloseDisplay(pDisplay);
    return aNames;
}

unsigned long XFocusWindow() {
    Display* pDisplay = XOpenDisplay(nullptr);
    if (!pDisplay)
        return 0;
    ::Window nFocus = 0;
    int nRevert = 0;
    XGetInputFocus(pDisplay, &nFocus, &nRevert);
    const ::Window nRoot = DefaultRootWindow(pDisplay);
    XCloseDisplay(pDisplay);
    // Focus on nothing is already 0; the root window and the special value PointerRoot are folded
    // into the same answer.
    return nFocus == nRoot || nFocus == PointerRoot ? 0 : nFocus;
}

// The constructor fills the plain fields before the thread starts, and the thread alone uses
// pDisplay until it is joined. Only nRequests and bStop are touched from both sides while it runs,
// hence the atomics.
struct XForgetfulManager::Impl {
    Display* pDisplay = nullptr;
    ::Window nCheck = 0;
    bool bStarted = false;
    int nMissed = 0;
    std::atomic<int> nRequests{0};
    std::atomic<bool> bStop{false};
    std::thread aThread;

    void Run() {
        const int nFd = ConnectionNumber(pDisplay);
        while (!bStop) {
            // The queue must be drained before polling: Xlib may already have read events from the
            // socket into its own queue, where poll cannot see them.
            while (XPending(pDisplay) > 0) {
                XEvent aEvent;
                XNextEvent(pDisplay, &aEvent);
                if (aEvent.type == MapRequest) {
                    // fetch_add gives the count before this request. With nMissed 2 the first two
                    // requests see 0 and 1 and go unanswered, and the third sees 2 and is mapped.
                    // The count runs over all windows together, not per window.
                    if (nRequests.fetch_add(1) >= nMissed)
                        XMapWindow(pDisplay, aEvent.xmaprequest.window);
                } else if (aEvent.type == ConfigureRequest) {
                    // While the redirect is held the server leaves such changes to the manager, so
                    // they are carried out here. Passing on value_mask applies just the fields the
                    // client asked for.
                    const XConfigureRequestEvent& rAsked = aEvent.xconfigurerequest;
                    XWindowChanges aChanges;
                    aChanges.x = rAsked.x;
                    aChanges.y = rAsked.y;
                    aChanges.width = rAsked.width;
                    aChanges.height = rAsked.height;
                    aChanges.border_width = rAsked.border_width;
                    aChanges.sibling = rAsked.above;
                    aChanges.stack_mode = rAsked.detail;
                    XConfigureWindow(pDisplay, rAsked.window, static_cast<unsigned>(rAsked.value_mask),
                                     &aChanges);
                }
            }
            XFlush(pDisplay);
            pollfd aFd = {nFd, POLLIN, 0};
            // The 20 ms limit lets the loop notice bStop even when no event arrives.
            poll(&aFd, 1, 20);
        }
    }
};

namespace {

// An Xlib error handler gets no user data, so the outcome is passed back through this global.
bool gbRedirectRefused = false;
int NoteRedirectRefused(Display*, XErrorEvent* pError) {
    // BadAccess is the server's reply when another client already holds the redirect on the root
    // window.
    if (pError->error_code == BadAccess)
        gbRedirectRefused = true;
    return 0;
}

} // namespace

XForgetfulManager::XForgetfulManager(int nMissed) : mpImpl(std::make_unique<Impl>()) {
    Impl& r = *mpImpl;
    r.nMissed = nMissed;
    r.pDisplay = XOpenDisplay(nullptr);
    if (!r.pDisplay)
        return;
    const ::Window nRoot = DefaultRootWindow(r.pDisplay);
    gbRedirectRefused = false;
    XErrorHandler pOld = XSetErrorHandler(NoteRedirectRefused);
    XSelectInput(r.pDisplay, nRoot, SubstructureRedirectMask);
    // XSelectInput is only queued; the sync brings any refusal back while NoteRedirectRefused is
    // still installed.
    XSync(r.pDisplay, False);
    XSetErrorHandler(pOld);
    // Leaves bStarted false, nCheck 0 and no thread; the destructor still closes the display.
    if (gbRedirectRefused)
        return;
    // The check window names the manager, on itself and on the root window.
    r.nCheck = XCreateSimpleWindow(r.pDisplay, nRoot, -1, -1, 1, 1, 0, 0, 0);
    const Atom nCheckAtom = XInternAtom(r.pDisplay, "_NET_SUPPORTING_WM_CHECK", False);
    const Atom nName = XInternAtom(r.pDisplay, "_NET_WM_NAME", False);
    const Atom nUtf8 = XInternAtom(r.pDisplay, "UTF8_STRING", False);
    for (const ::Window nOn : {r.nCheck, nRoot})
        XChangeProperty(r.pDisplay, nOn, nCheckAtom, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&r.nCheck), 1);
    static const char kName[] = "quorvan-forgetful";
    // The length leaves out the terminating zero, so 17 bytes are stored.
    XChangeProperty(r.pDisplay, r.nCheck, nName, nUtf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(kName), int(sizeof kName - 1));
    // Makes the announcement visible to other clients before the constructor returns.
    XSync(r.pDisplay, False);
    r.bStarted = true;
    // Started last, since from here the connection belongs to the thread. The captured Impl lives
    // on the heap and outlasts the thread, because the destructor joins it first.
    r.aThread = std::thread([&r] { r.Run(); });
}

XForgetfulManager::~XForgetfulManager() {
    Impl& r = *mpImpl;
    if (r.aThread.joinable()) {
        r.bStop = true;
        r.aThread.join();
    }
    if (r.pDisplay) {
        // The root window outlives this connection, so its property has to be removed by hand,
        // while the check window goes with the connection. Without a check window the takeover
        // failed, and the property may be another manager's.
        if (r.nCheck)
            XDeleteProperty(r.pDisplay, DefaultRootWindow(r.pDisplay),
                            XInternAtom(r.pDisplay, "_NET_SUPPORTING_WM_CHECK", False));
        XCloseDisplay(r.pDisplay);
    }
}

bool XForgetfulManager::Started() const {
    return mpImpl->bStarted;
}

int XForgetfulManager::MapRequests() const {
    return mpImpl->nRequests;
}

unsigned long XFindWindow(const char* pTitle) {
    Display* pDisplay = XOpenDisplay(nullptr);
    if (!pDisplay)
        return 0;
    const ::Window nWin = FindByName(pDisplay, DefaultRootWindow(pDisplay), pTitle);
    XCloseDisplay(pDisplay);
    return nWin;
}

std::vector<uint32_t> XReadWindow(unsigned long nWindow, int& rWidth, int& rHeight) {
    rWidth = rHeight = 0;
    std::vector<uint32_t> aPixels;
    Display* pDisplay = XOpenDisplay(nullptr);
    if (!pDisplay)
        return aPixels;
    // A window that went meanwhile is an error reply, not the end of the test.
    auto* pOld = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    XWindowAttributes aAttributes;
    // XGetImage on a window that is not viewable is an error, so the state is checked first.
    if (XGetWindowAttributes(pDisplay, nWindow, &aAttributes) && aAttributes.map_state == IsViewable) {
        XImage* pImage = XGetImage(pDisplay, nWindow, 0, 0, unsigned(aAttributes.width),
                                   unsigned(aAttributes.height), AllPlanes, ZPixmap);
        if (pImage) {
            // The size is set only once the image is there, so an empty result goes with 0 x 0.
            rWidth = aAttributes.width;
            rHeight = aAttributes.height;
            aPixels.resize(size_t(rWidth) * size_t(rHeight));
            // Pixels are stored by row: in a window 3 wide, x 2 and y 1 land at index 5. The mask
            // clears the top byte, which may hold padding or alpha.
            for (int y = 0; y < rHeight; ++y)
                for (int x = 0; x < rWidth; ++x)
                    aPixels[size_t(y) * size_t(rWidth) + size_t(x)] =
                        uint32_t(XGetPixel(pImage, x, y)) & 0xFFFFFFu;
            XDestroyImage(pImage);
        }
    }
    // Late errors must arrive while the ignoring handler is still in place.
    XSync(pDisplay, False);
    XSetErrorHandler(pOld);
    XCloseDisplay(pDisplay);
    return aPixels;
}

bool XIsViewable(unsigned long nWindow) {
    Display* pDisplay = XOpenDisplay(nullptr);
    if (!pDisplay)
        return false;
    auto* pOld = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    XWindowAttributes aAttributes;
    // A mapped window with an unmapped ancestor is IsUnviewable and counts as false.
    const bool bViewable =
        XGetWindowAttributes(pDisplay, nWindow, &aAttributes) && aAttributes.map_state == IsViewable;
    XSync(pDisplay, False);
    XSetErrorHandler(pOld);
    XCloseDisplay(pDisplay);
    return bViewable;
}

bool XFillWindow(unsigned long nWindow, uint32_t nColor) {
    Display* pDisplay = XOpenDisplay(nullptr);
    if (!pDisplay)
        return false;
    XWindowAttributes aAttributes;
    bool bDone = false;
    if (XGetWindowAttributes(pDisplay, nWindow, &aAttributes)) {
        GC pGc = XCreateGC(pDisplay, nWindow, 0, nullptr);
        XSetForeground(pDisplay, pGc, nColor);
        // Drawing from another client sends the owner no Expose event, so the owner is not told
        // that its content was overwritten.
        XFillRectangle(pDisplay, nWindow, pGc, 0, 0, unsigned(aAttributes.width),
                       unsigned(aAttributes.height));
        XFreeGC(pDisplay, pGc);
        bDone = true;
    }
    XSync(pDisplay, False);
    XCloseDisplay(pDisplay);
    return bDone;
}
