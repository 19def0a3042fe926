/*
 * Checks the display's colours and decides where windows fit, with no state kept between calls.
 * The colour check and the fullscreen check ask SDL about display 0, and a question SDL cannot
 * answer never refuses the display or forces fullscreen. Box placement reads the live geometry of
 * both windows, then passes plain numbers to the centring arithmetic, which needs no display and
 * works in desktop coordinates.
 */
#include "backend/sdl/SdlScreen.h"

#include <SDL.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Bits a pixel of the X display's default visual, asked on a connection of its own; 0 when that
// cannot be asked.
int XDisplayDepth() {
    Display* pDisplay = XOpenDisplay(nullptr);
    if (!pDisplay)
        return 0;
    // Read before the connection closes, because the macro looks inside the Display structure that
    // XCloseDisplay frees.
    const int nDepth = DefaultDepth(pDisplay, DefaultScreen(pDisplay));
    XCloseDisplay(pDisplay);
    return nDepth;
}

} // namespace

bool SdlScreenTakesPictures(std::string& rWhy) {
    SDL_DisplayMode aMode;
    if (SDL_GetDesktopDisplayMode(0, &aMode) != 0)
        return true;
    int nBits = int(SDL_BITSPERPIXEL(aMode.format));
    // SDL names no pixel format for a display of a palette (an X server's 8-bit visual).
    const char* pDriver = SDL_GetCurrentVideoDriver();
    if (aMode.format == SDL_PIXELFORMAT_UNKNOWN && pDriver && std::strcmp(pDriver, "x11") == 0)
        nBits = XDisplayDepth();
    // An unknown format gives 0 bits, which passes unless X supplied a depth: a depth of 8 is
    // refused, 15 is accepted.
    if (nBits == 0 || nBits >= kLeastBitsPerPixel)
        return true;
    rWhy = "the display shows " + std::to_string(nBits) + " bits a pixel; the game needs " +
           std::to_string(kLeastBitsPerPixel) + " or more";
    return false;
}

bool SdlFitsWithFrame(const Size& rClient, int32_t nBorderW, int32_t nBorderH, const Size& rRoom) {
    return rClient.Width() + nBorderW <= rRoom.Width() && rClient.Height() + nBorderH <= rRoom.Height();
}

void SdlCentreOnScreen(int32_t nOwnerX, int32_t nOwnerY, const Size& rOwner, const Size& rBox, int32_t nLeft,
                       int32_t nTop, int32_t nRight, int32_t nBottom, int32_t nScreenX, int32_t nScreenY,
                       const Size& rScreen, int32_t& rX, int32_t& rY) {
    // On a screen from 0 to 1920 with 4-pixel borders, a 400-wide box wanted at 1700 moves back to
    // 1516. A 2000-wide one gets min = -84, which the outer max raises to 4.
    const auto Place = [](int32_t nMiddle, int32_t nSize, int32_t nBefore, int32_t nAfter, int32_t nStart,
                          int32_t nRoom) {
        // The far edge first, then the near one, so that a box too large for the screen keeps its start.
        return std::max(nStart + nBefore, std::min(nMiddle, nStart + nRoom - nAfter - nSize));
    };
    // The difference is negative for a box wider than its owner: 800 over 640 at x 100 gives 20,
    // before the screen limits apply.
    rX = Place(nOwnerX + (rOwner.Width() - rBox.Width()) / 2, rBox.Width(), nLeft, nRight, nScreenX,
               rScreen.Width());
    rY = Place(nOwnerY + (rOwner.Height() - rBox.Height()) / 2, rBox.Height(), nTop, nBottom, nScreenY,
               rScreen.Height());
}

bool SdlStartFullscreenToFit(const Size& rClient, int32_t nBorderW, int32_t nBorderH) {
    SDL_Rect aUsable;
    // The order matters: aUsable is filled only when the first call succeeds.
    if (SDL_GetDisplayUsableBounds(0, &aUsable) != 0 ||
        SdlFitsWithFrame(rClient, nBorderW, nBorderH, Size(aUsable.w, aUsable.h)))
        return false;
    std::fprintf(stderr,
                 "quorvan: the window (%d x %d and its frame) does not fit the room for windows on the "
                 "screen (%d x %d): playing fullscreen (F11 for a window)\n",
                 int(rClient.Width()), int(rClient.Height()), aUsable.w, aUsable.h);
    return true;
}

void SdlBoxPlace(SDL_Window* pOwner, SDL_Window* pBox, const int32_t (&aFrame)[4], int& rX, int& rY) {
    int nX = 0, nY = 0, nW = 0, nH = 0, nBoxW = 0, nBoxH = 0;
    SDL_GetWindowPosition(pOwner, &nX, &nY);
    SDL_GetWindowSize(pOwner, &nW, &nH);
    SDL_GetWindowSize(pBox, &nBoxW, &nBoxH);
    // Set before the screen is asked, so that the early return below leaves a usable position.
    rX = nX + (nW - nBoxW) / 2;
    rY = nY + (nH - nBoxH) / 2;
    SDL_Rect aScreen;
    const int nDisplay = SDL_GetWindowDisplayIndex(pOwner);
    // A negative index is SDL's error value, and display 0 then stands in.
    if (SDL_GetDisplayBounds(nDisplay < 0 ? 0 : nDisplay, &aScreen) != 0)
        return;
    int32_t nBoxX = 0, nBoxY = 0;
    SdlCentreOnScreen(nX, nY, Size(nW, nH), Size(nBoxW, nBoxH), aFrame[0], aFrame[1], aFrame[2], aFrame[3],
                      aScreen.x, aScreen.y, Size(aScreen.w, aScreen.h), nBoxX, nBoxY);
    rX = nBoxX;
    rY = nBoxY;
}
