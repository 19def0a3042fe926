#pragma once
// Another program's window on the default display, for the tests where the player turns to another
// window: a plain window on a display connection of its own, mapped while the object lives. In its own
// translation unit, as the X headers define names the toolkit uses.
#include <memory>
#include <string>

struct SDL_Window;

// Makes the server refuse a request on pWindow's own display connection, as a race with a window
// manager does: the keyboard asked for a window of that connection that is not mapped (BadMatch). Waits
// until the server has answered, so that the connection's error handler has run.
void XRefuseFocusOn(SDL_Window* pWindow);

class XOtherWindow {
public:
    // Maps a window of nWidth x nHeight at (nX, nY) titled pTitle and waits (up to two seconds) until the
    // server shows it; Id() is 0 when the display cannot be opened.
    XOtherWindow(int nX, int nY, int nWidth, int nHeight, const char* pTitle);
    ~XOtherWindow();
    XOtherWindow(const XOtherWindow&) = delete;
    XOtherWindow& operator=(const XOtherWindow&) = delete;
    unsigned long Id() const;
    std::string IdText() const { return std::to_string(Id()); }

private:
    struct Impl;
    std::unique_ptr<Impl> mpImpl;
};
