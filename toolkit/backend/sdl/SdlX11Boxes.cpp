#include "backend/sdl/SdlX11Boxes.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#endif

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

bool GetX11(SDL_Window* pWindow, Display*& rDisplay, ::Window& rWindow) {
    SDL_SysWMinfo aInfo;
    SDL_VERSION(&aInfo.version);
    if (!pWindow || !SDL_GetWindowWMInfo(pWindow, &aInfo) || aInfo.subsystem != SDL_SYSWM_X11)
        return false;
    rDisplay = aInfo.info.x11.display;
    rWindow = aInfo.info.x11.window;
    return true;
}

bool ReadExtents(Display* pDisplay, ::Window nWindow, Atom nExtents, int32_t* pBorder) {
    Atom nActual = 0;
    int nFormat = 0;
    unsigned long nItems = 0, nAfter = 0;
    unsigned char* pData = nullptr;
    const bool bFound = XGetWindowProperty(pDisplay, nWindow, nExtents, 0, 4, False, XA_CARDINAL, &nActual,
                                           &nFormat, &nItems, &nAfter, &pData) == Success &&
                        pData && nFormat == 32 && nItems == 4;
    if (bFound) {
        // The property holds left, right, top, bottom.
        const long* pValues = reinterpret_cast<const long*>(pData);
        const int aOrder[4] = {0, 2, 1, 3};
        for (int i = 0; i < 4; ++i)
            pBorder[i] = int32_t(std::clamp<long>(pValues[aOrder[i]], 0, 1000));
    }
    if (pData)
        XFree(pData);
    return bFound;
}

// Whether the window manager lists nAtom among what it supports (_NET_SUPPORTED on the root window).
bool Supports(Display* pDisplay, Atom nAtom) {
    Atom nActual = 0;
    int nFormat = 0;
    unsigned long nItems = 0, nAfter = 0;
    unsigned char* pData = nullptr;
    bool bFound = false;
    if (XGetWindowProperty(pDisplay, DefaultRootWindow(pDisplay),
                           XInternAtom(pDisplay, "_NET_SUPPORTED", False), 0, 4096, False, XA_ATOM, &nActual,
                           &nFormat, &nItems, &nAfter, &pData) == Success &&
        pData && nFormat == 32) {
        const Atom* pAtoms = reinterpret_cast<const Atom*>(pData);
        bFound = std::find(pAtoms, pAtoms + nItems, nAtom) != pAtoms + nItems;
    }
    if (pData)
        XFree(pData);
    return bFound;
}

// The shift that puts a colour mask's lowest bit at bit 0, and the mask's width in bits.
void MaskBits(unsigned long nMask, int& rShift, int& rBits) {
    rShift = 0;
    rBits = 0;
    while (nMask && !(nMask & 1)) {
        nMask >>= 1;
        ++rShift;
    }
    while (nMask & 1) {
        nMask >>= 1;
        ++rBits;
    }
}

} // namespace
#endif

bool SdlFrameExtents(SDL_Window* pWindow, bool bManager, int32_t* pBorder, uint32_t nTimeoutMs) {
    std::fill(pBorder, pBorder + 4, 0);
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* pDisplay = nullptr;
    ::Window nWindow = 0;
    if (!GetX11(pWindow, pDisplay, nWindow))
        return false;
    if (!bManager)
        return true;
    const Atom nExtents = XInternAtom(pDisplay, "_NET_FRAME_EXTENTS", False);
    if (ReadExtents(pDisplay, nWindow, nExtents, pBorder))
        return true;
    // Only a manager that says it answers is asked (fluxbox does not: the box would wait in vain).
    const Atom nRequest = XInternAtom(pDisplay, "_NET_REQUEST_FRAME_EXTENTS", False);
    if (!Supports(pDisplay, nRequest))
        return false;
    XEvent aEvent{};
    aEvent.xclient.type = ClientMessage;
    aEvent.xclient.window = nWindow;
    aEvent.xclient.message_type = nRequest;
    aEvent.xclient.format = 32;
    XSendEvent(pDisplay, DefaultRootWindow(pDisplay), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &aEvent);
    XFlush(pDisplay);
    // Each look is a round trip; a manager answers within a few.
    using Clock = std::chrono::steady_clock;
    const Clock::time_point aEnd = Clock::now() + std::chrono::milliseconds(nTimeoutMs);
    while (!ReadExtents(pDisplay, nWindow, nExtents, pBorder)) {
        if (Clock::now() >= aEnd)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
#else
    (void)pWindow;
    (void)bManager;
    (void)nTimeoutMs;
    return false;
#endif
}

void SdlMoveFrame(SDL_Window* pWindow, int nX, int nY) {
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* pDisplay = nullptr;
    ::Window nWindow = 0;
    if (GetX11(pWindow, pDisplay, nWindow))
        XMoveWindow(pDisplay, nWindow, nX, nY);
#else
    (void)pWindow;
    (void)nX;
    (void)nY;
#endif
}

bool SdlSetPictureBackground(SDL_Window* pWindow, const uint32_t* pPixels, int nWidth, int nHeight, int nZoom,
                             int nX, int nY) {
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* pDisplay = nullptr;
    ::Window nWindow = 0;
    XWindowAttributes aAttributes;
    if (!pPixels || nWidth <= 0 || nHeight <= 0 || nZoom < 1 || !GetX11(pWindow, pDisplay, nWindow) ||
        !XGetWindowAttributes(pDisplay, nWindow, &aAttributes) || aAttributes.width <= 0 ||
        aAttributes.height <= 0)
        return false;
    Visual* pVisual = aAttributes.visual;
    // The pixels go in as the presenters put them into the window: red, green and blue in the visual's
    // masks (SDL may give a window a direct-colour visual, with its colour map as a ramp).
    if (!pVisual || (pVisual->c_class != TrueColor && pVisual->c_class != DirectColor))
        return false;
    const int nOutW = aAttributes.width, nOutH = aAttributes.height;
    // The picture goes to the server in bands of rows, each built in one buffer of at most kBandBytes
    // (a row at the least), so the zoomed picture is never held whole in the process: at zoom 2 a
    // box's would take the better part of a megabyte, for a moment, at every box's first present.
    constexpr size_t kBandBytes = 64 * 1024;
    XImage* pImage = XCreateImage(pDisplay, pVisual, unsigned(aAttributes.depth), ZPixmap, 0, nullptr,
                                  unsigned(nOutW), 1, 32, 0);
    if (!pImage)
        return false;
    const size_t nLine = size_t(pImage->bytes_per_line);
    const int nBand = int(std::clamp<size_t>(kBandBytes / std::max<size_t>(nLine, 1), 1, size_t(nOutH)));
    pImage->data = static_cast<char*>(std::malloc(nLine * size_t(nBand)));
    if (!pImage->data) {
        XDestroyImage(pImage);
        return false;
    }
    int aShift[3], aBits[3];
    MaskBits(pVisual->red_mask, aShift[0], aBits[0]);
    MaskBits(pVisual->green_mask, aShift[1], aBits[1]);
    MaskBits(pVisual->blue_mask, aShift[2], aBits[2]);
    const bool bDirect = pImage->bits_per_pixel == 32 && pVisual->red_mask == 0xFF0000 &&
                         pVisual->green_mask == 0xFF00 && pVisual->blue_mask == 0xFF &&
                         pImage->byte_order == LSBFirst;
    const Pixmap nPixmap =
        XCreatePixmap(pDisplay, nWindow, unsigned(nOutW), unsigned(nOutH), unsigned(aAttributes.depth));
    GC pGc = XCreateGC(pDisplay, nPixmap, 0, nullptr);
    for (int nTop = 0; nTop < nOutH; nTop += nBand) {
        const int nRows = std::min(nBand, nOutH - nTop);
        pImage->height = nRows;
        std::memset(pImage->data, 0, nLine * size_t(nRows)); // black outside the picture
        for (int y = std::max(nTop, nY); y < std::min({nTop + nRows, nOutH, nY + nHeight * nZoom}); ++y) {
            const uint32_t* pRow = pPixels + size_t((y - nY) / nZoom) * size_t(nWidth);
            for (int x = std::max(0, nX); x < std::min(nOutW, nX + nWidth * nZoom); ++x) {
                const uint32_t nColor = pRow[(x - nX) / nZoom];
                if (bDirect) {
                    reinterpret_cast<uint32_t*>(pImage->data + size_t(y - nTop) * nLine)[x] = nColor;
                    continue;
                }
                unsigned long nPixel = 0;
                for (int c = 0; c < 3; ++c) {
                    const unsigned long nPart = (nColor >> (16 - 8 * c)) & 0xFF;
                    nPixel |= (aBits[c] >= 8 ? nPart << (aBits[c] - 8) : nPart >> (8 - aBits[c]))
                              << aShift[c];
                }
                XPutPixel(pImage, x, y - nTop, nPixel);
            }
        }
        XPutImage(pDisplay, nPixmap, pGc, pImage, 0, 0, 0, nTop, unsigned(nOutW), unsigned(nRows));
    }
    XFreeGC(pDisplay, pGc);
    XDestroyImage(pImage);
    // The server keeps the pixmap while it is the window's background.
    XSetWindowBackgroundPixmap(pDisplay, nWindow, nPixmap);
    XFreePixmap(pDisplay, nPixmap);
    return true;
#else
    (void)pWindow;
    (void)pPixels;
    (void)nWidth;
    (void)nHeight;
    (void)nZoom;
    (void)nX;
    (void)nY;
    return false;
#endif
}
