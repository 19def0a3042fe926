#pragma once
// A small X client for the real-window tests, in its own translation unit because the X headers define
// names (Window, Time) that the toolkit uses for classes. Window ids are the X ids of client windows,
// as xdotool prints them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Asks the top-level window whose title is pTitle to close, as its frame's close button would
// (a WM_DELETE_WINDOW message). False when no such window exists or the display cannot be opened.
bool XRequestClose(const char* pTitle);
// The same for the window nWindow. False when the display cannot be opened.
bool XRequestCloseId(unsigned long nWindow);

// The client windows from the bottom of the stack to the top: as the window manager lists them
// (_NET_CLIENT_LIST_STACKING), or without one, the root window's mapped children.
std::vector<unsigned long> XStackingOrder();

// The window nWindow is transient for (WM_TRANSIENT_FOR); 0 for none.
unsigned long XTransientFor(unsigned long nWindow);

// The atom names of a window's property of type ATOM (_NET_WM_WINDOW_TYPE, _NET_WM_STATE).
std::vector<std::string> XAtomProperty(unsigned long nWindow, const char* pProperty);

// The top-level window whose title is pTitle (searched from the root down); 0 when there is none.
unsigned long XFindWindow(const char* pTitle);

// The pixels the server shows in window nWindow, read straight from it: 0x00RRGGBB, rWidth x rHeight,
// row by row. Empty when they cannot be read (no display, no such window, not mapped).
std::vector<uint32_t> XReadWindow(unsigned long nWindow, int& rWidth, int& rHeight);
// True when window nWindow is mapped and all its ancestors are (it shows on the screen).
bool XIsViewable(unsigned long nWindow);
// Paints all of window nWindow in nColor on the server, as a window whose content was lost shows
// anything. False when the display cannot be opened.
bool XFillWindow(unsigned long nWindow, uint32_t nColor);

// The window that has the keyboard focus (0 for none or the root).
unsigned long XFocusWindow();

// A window manager of the tests' own on the default display while it lives, as one that is still
// starting: it answers no request to map a window until nMissed of them went unanswered, then maps the
// window on each; it moves and sizes windows as asked. It announces itself on the root window as
// managers do. Started() is false when it could not take the display (another manager runs).
class XForgetfulManager {
public:
    explicit XForgetfulManager(int nMissed);
    ~XForgetfulManager();
    XForgetfulManager(const XForgetfulManager&) = delete;
    XForgetfulManager& operator=(const XForgetfulManager&) = delete;
    bool Started() const;
    // The requests to map a window it had, answered or not.
    int MapRequests() const;

private:
    struct Impl;
    std::unique_ptr<Impl> mpImpl;
};
