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
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrender.h>
#endif

namespace {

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
    if (pData)
        XFree(pData);
    return bFound;
#else
    return false;
#endif
}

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
    Clock::time_point aAsked = aStart - kAskAgain;
    for (;;) {
        const Clock::time_point aNow = Clock::now();
        if (aNow - aAsked >= kAskAgain) {
            // Each request to map a window that is not mapped goes to the manager anew.
            XMapRaised(pDisplay, nWindow);
            aAsked = aNow;
        }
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
    XChangeProperty(pDisplay, aInfo.info.x11.window, nType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&nDialog), 1);
    // A box is moved and closed, nothing else: no minimise or maximise button on its frame (the Motif
    // hints: functions and decorations given; move and close; border, title and window menu).
    const long aMotif[5] = {1 | 2, 4 | 32, 2 | 8 | 16, 0, 0};
    const Atom nMotif = XInternAtom(pDisplay, "_MOTIF_WM_HINTS", False);
    XChangeProperty(pDisplay, aInfo.info.x11.window, nMotif, nMotif, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(aMotif), 5);
    XFlush(pDisplay);
#endif
}

uint64_t SdlServerTimeNs(uint32_t nServerMs, uint64_t nNowNs) {
    constexpr uint64_t kNsPerMs = 1000000;
    constexpr uint32_t kLongestAgoMs = 1000;
    const uint64_t nNowMs = nNowNs / kNsPerMs;
    const uint32_t nAgoMs = uint32_t(nNowMs) - nServerMs; // modulo 2^32, as the server's clock wraps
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

#if defined(SDL_VIDEO_DRIVER_X11)

struct SdlServerPicture {
    Display* pDisplay = nullptr;
    ::Window nWindow = 0;
    XRenderPictFormat* pFormat = nullptr; // the window's, and the pixmap's
    Picture nWindowPicture = 0;
    GC pGc = nullptr;
    Pixmap nPixmap = 0; // the picture, unzoomed
    Picture nPixmapPicture = 0;
    int32_t nWidth = 0, nHeight = 0;
    int32_t nZoom = 1; // what the pixmap's picture is scaled by when composited
    // The pixmap is the picture's shared memory, mapped by the server (aSegment), of that generation.
    bool bShared = false;
    XShmSegmentInfo aSegment = {};
    uint64_t nGeneration = 0;
    bool bNoSharing = false; // the server refused to map one: pixels are sent from then on
    char aRefusal[128] = {}; // what it said
};

namespace {

// Catches the errors the server reports for the requests of one round (from a send, or a setting up, to
// the show that waits for the server), so that a refusal turns into a fallback instead of the display
// library's default, which ends the program. Errors of other requests go on to the handler there was.
struct ErrorTrap {
    Display* pDisplay = nullptr;
    unsigned long nFrom = 0;
    bool bHit = false;
    char aWhy[128] = {};
    int (*pPrevious)(Display*, XErrorEvent*) = nullptr;
};
ErrorTrap gTrap;

int TrapError(Display* pDisplay, XErrorEvent* pError) {
    if (pDisplay == gTrap.pDisplay && pError->serial >= gTrap.nFrom) {
        if (!gTrap.bHit)
            XGetErrorText(pDisplay, pError->error_code, gTrap.aWhy, int(sizeof gTrap.aWhy));
        gTrap.bHit = true;
        return 0;
    }
    return gTrap.pPrevious ? gTrap.pPrevious(pDisplay, pError) : 0;
}

void BeginTrap(Display* pDisplay) {
    if (gTrap.pDisplay)
        return;
    gTrap.pDisplay = pDisplay;
    gTrap.nFrom = NextRequest(pDisplay);
    gTrap.bHit = false;
    gTrap.pPrevious = XSetErrorHandler(TrapError);
}

// Waits for the server to have handled everything of the round; false, with rWhy, when it refused any.
bool EndTrap(const char*& rWhy) {
    if (!gTrap.pDisplay)
        return true;
    XSync(gTrap.pDisplay, False);
    XSetErrorHandler(gTrap.pPrevious);
    gTrap.pDisplay = nullptr;
    rWhy = gTrap.aWhy;
    return !gTrap.bHit;
}

// A format of 24-bit pixels with red, green and blue where the picture has them (0x00RRGGBB).
bool IsPictureFormat(const XRenderPictFormat* pFormat) {
    return pFormat && pFormat->type == PictTypeDirect && pFormat->depth == 24 && pFormat->direct.red == 16 &&
           pFormat->direct.redMask == 0xFF && pFormat->direct.green == 8 &&
           pFormat->direct.greenMask == 0xFF && pFormat->direct.blue == 0 &&
           pFormat->direct.blueMask == 0xFF && pFormat->direct.alphaMask == 0;
}

// The server keeps 24-bit pixels in 32 bits, as the picture holds them: they go as they are.
bool Holds24In32(Display* pDisplay) {
    int nCount = 0;
    XPixmapFormatValues* pFormats = XListPixmapFormats(pDisplay, &nCount);
    bool bFound = false;
    for (int i = 0; i < nCount; ++i)
        bFound = bFound || (pFormats[i].depth == 24 && pFormats[i].bits_per_pixel == 32);
    if (pFormats)
        XFree(pFormats);
    return bFound;
}

void FreePixmap(SdlServerPicture& rServer) {
    if (rServer.nPixmapPicture)
        XRenderFreePicture(rServer.pDisplay, rServer.nPixmapPicture);
    if (rServer.nPixmap)
        XFreePixmap(rServer.pDisplay, rServer.nPixmap);
    if (rServer.bShared)
        XShmDetach(rServer.pDisplay, &rServer.aSegment);
    rServer.bShared = false;
    rServer.nPixmapPicture = 0;
    rServer.nPixmap = 0;
    rServer.nWidth = rServer.nHeight = 0;
}

// A part narrower than the picture goes in bands of rows of at most this many bytes: the display
// library copies such a part into its output buffer when it fits there, and into a buffer of the part's
// size, which it keeps to the end, when not. Parts as wide as the picture go straight from its pixels.
constexpr int32_t kBandBytes = 8192;

// Has the server map the picture's segment nSharedId, at pPixels here, and makes its pixmap over it
// (rServer.aSegment, rServer.nPixmap). It must show what this process wrote there: a server in another
// IPC namespace (the program in a container that shares only the display's socket with the desktop)
// maps a segment of its own under the same id, which would put another program's memory on the screen.
// So a few marks go into the first row of pPixels (the picture, its lock held) and are read back from
// the pixmap, in the one round trip that also says whether the server refused anything (another user's
// server, no room); the pixels are then as they were. False, with rWhy and nothing left mapped or made,
// when the server refused or shows anything else.
bool MapSharedPicture(SdlServerPicture& rServer, uint32_t* pPixels, int32_t nWidth, int32_t nHeight,
                      int nSharedId, const char*& rWhy) {
    static constexpr uint32_t kMarks[] = {0x00A51C3E, 0x003EA51C, 0x001C3EA5, 0x00C35A69};
    const int32_t nCount = std::min<int32_t>(nWidth, int32_t(std::size(kMarks)));
    uint32_t aKept[std::size(kMarks)];
    std::copy(pPixels, pPixels + nCount, aKept);
    std::copy(kMarks, kMarks + nCount, pPixels);
    Display* pDisplay = rServer.pDisplay;
    // Mapped for writing too, as a pixmap's memory must be; nothing draws into it but the loop.
    rServer.aSegment = {};
    rServer.aSegment.shmid = nSharedId;
    rServer.aSegment.shmaddr = reinterpret_cast<char*>(pPixels);
    rServer.aSegment.readOnly = False;
    BeginTrap(pDisplay);
    XShmAttach(pDisplay, &rServer.aSegment);
    const Pixmap nPixmap = XShmCreatePixmap(pDisplay, rServer.nWindow, rServer.aSegment.shmaddr,
                                            &rServer.aSegment, unsigned(nWidth), unsigned(nHeight), 24);
    XImage* pImage = XGetImage(pDisplay, nPixmap, 0, 0, unsigned(nCount), 1, AllPlanes, ZPixmap);
    const bool bRefused = gTrap.bHit || !pImage;
    bool bSame = !bRefused;
    for (int32_t i = 0; bSame && i < nCount; ++i)
        bSame = (XGetPixel(pImage, i, 0) & 0xFFFFFF) == kMarks[i];
    if (pImage)
        XDestroyImage(pImage);
    std::copy(aKept, aKept + nCount, pPixels);
    if (!bSame) {
        // What was never made, the server's answer to freeing it is caught with the rest.
        XFreePixmap(pDisplay, nPixmap);
        XShmDetach(pDisplay, &rServer.aSegment);
    }
    EndTrap(rWhy);
    if (!bSame && !bRefused)
        rWhy = "it maps other memory under the same id";
    if (bSame)
        rServer.nPixmap = nPixmap;
    return bSame;
}

} // namespace

SdlServerPicture* SdlOpenServerPicture(SDL_Window* pWindow, const char*& rWhy) {
    rWhy = nullptr;
    SDL_SysWMinfo aInfo;
    if (!GetInfo(pWindow, aInfo) || aInfo.subsystem != SDL_SYSWM_X11)
        return nullptr;
    Display* pDisplay = aInfo.info.x11.display;
    int nEventBase = 0, nErrorBase = 0;
    if (!XRenderQueryExtension(pDisplay, &nEventBase, &nErrorBase))
        return nullptr;
    XWindowAttributes aAttributes;
    if (!XGetWindowAttributes(pDisplay, aInfo.info.x11.window, &aAttributes))
        return nullptr;
    XRenderPictFormat* pFormat = XRenderFindVisualFormat(pDisplay, aAttributes.visual);
    if (aAttributes.depth != 24 || !IsPictureFormat(pFormat) || !Holds24In32(pDisplay))
        return nullptr;
    auto pServer = std::make_unique<SdlServerPicture>();
    pServer->pDisplay = pDisplay;
    pServer->nWindow = aInfo.info.x11.window;
    pServer->pFormat = pFormat;
    BeginTrap(pDisplay);
    XRenderPictureAttributes aNone = {};
    pServer->nWindowPicture = XRenderCreatePicture(pDisplay, pServer->nWindow, pFormat, 0, &aNone);
    pServer->pGc = XCreateGC(pDisplay, pServer->nWindow, 0, nullptr);
    if (!EndTrap(rWhy)) {
        SdlCloseServerPicture(pServer.release());
        return nullptr;
    }
    return pServer.release();
}

void SdlCloseServerPicture(SdlServerPicture* pServer) {
    if (!pServer)
        return;
    // After a refusal some of these were never made: what the server says of freeing them is caught.
    BeginTrap(pServer->pDisplay);
    FreePixmap(*pServer);
    if (pServer->nWindowPicture)
        XRenderFreePicture(pServer->pDisplay, pServer->nWindowPicture);
    if (pServer->pGc)
        XFreeGC(pServer->pDisplay, pServer->pGc);
    const char* pWhy = nullptr;
    EndTrap(pWhy);
    delete pServer;
}

bool SdlServerPictureFits(const SdlServerPicture* pServer, SDL_Window* pWindow) {
    SDL_SysWMinfo aInfo;
    return pServer && GetInfo(pWindow, aInfo) && aInfo.subsystem == SDL_SYSWM_X11 &&
           aInfo.info.x11.display == pServer->pDisplay && aInfo.info.x11.window == pServer->nWindow;
}

bool SdlCanSharePictures(SDL_Window* pWindow) {
    SDL_SysWMinfo aInfo;
    if (!GetInfo(pWindow, aInfo) || aInfo.subsystem != SDL_SYSWM_X11)
        return false;
    Display* pDisplay = aInfo.info.x11.display;
    // Only a server on this machine can map this machine's shared memory (one elsewhere would map a
    // segment of its own with the same id): a display reached through a local socket.
    const char* pName = DisplayString(pDisplay);
    if (!pName || (pName[0] != ':' && std::strncmp(pName, "unix:", 5) != 0))
        return false;
    int nMajor = 0, nMinor = 0;
    Bool bPixmaps = False;
    return XShmQueryExtension(pDisplay) && XShmQueryVersion(pDisplay, &nMajor, &nMinor, &bPixmaps) &&
           bPixmaps && XShmPixmapFormat(pDisplay) == ZPixmap && Holds24In32(pDisplay);
}

bool SdlServerPictureIsShared(const SdlServerPicture* pServer) {
    return pServer && pServer->bShared;
}

const char* SdlSendToServerPicture(SdlServerPicture* pServer, const uint32_t* pPixels, int32_t nWidth,
                                   int32_t nHeight, int nSharedId, uint64_t nGeneration,
                                   const SDL_Rect* pParts, size_t nParts) {
    Display* pDisplay = pServer->pDisplay;
    const bool bShare = nSharedId >= 0 && !pServer->bNoSharing;
    const bool bNew = !pServer->nPixmap || nWidth != pServer->nWidth || nHeight != pServer->nHeight ||
                      pServer->bShared != bShare || (bShare && nGeneration != pServer->nGeneration);
    if (!bNew && (nParts == 0 || pServer->bShared))
        return nullptr;
    const char* pRefused = nullptr;
    if (bNew) {
        FreePixmap(*pServer);
        if (bShare) {
            // A refusal is caught in a round of its own, and the pixels then go as without.
            const char* pWhy = nullptr;
            if (MapSharedPicture(*pServer, const_cast<uint32_t*>(pPixels), nWidth, nHeight, nSharedId,
                                 pWhy)) {
                pServer->bShared = true;
                pServer->nGeneration = nGeneration;
            } else {
                pServer->bNoSharing = true;
                std::snprintf(pServer->aRefusal, sizeof pServer->aRefusal, "%s", pWhy);
                pRefused = pServer->aRefusal;
            }
        }
    }
    BeginTrap(pDisplay);
    if (bNew) {
        if (!pServer->bShared)
            pServer->nPixmap =
                XCreatePixmap(pDisplay, pServer->nWindow, unsigned(nWidth), unsigned(nHeight), 24);
        XRenderPictureAttributes aNone = {};
        pServer->nPixmapPicture =
            XRenderCreatePicture(pDisplay, pServer->nPixmap, pServer->pFormat, 0, &aNone);
        XRenderSetPictureFilter(pDisplay, pServer->nPixmapPicture, FilterNearest, nullptr, 0);
        pServer->nWidth = nWidth;
        pServer->nHeight = nHeight;
        pServer->nZoom = 1;
        if (pServer->bShared)
            return pRefused;
    }
    // The picture's pixels as an image, in this machine's byte order: the display library swaps them
    // only for a server of the other order.
    const uint32_t nOne = 1;
    const int nOrder = *reinterpret_cast<const unsigned char*>(&nOne) == 1 ? LSBFirst : MSBFirst;
    XImage aImage = {};
    aImage.width = nWidth;
    aImage.height = nHeight;
    aImage.format = ZPixmap;
    aImage.data = reinterpret_cast<char*>(const_cast<uint32_t*>(pPixels));
    aImage.byte_order = nOrder;
    aImage.bitmap_unit = 32;
    aImage.bitmap_bit_order = nOrder;
    aImage.bitmap_pad = 32;
    aImage.depth = 24;
    aImage.bytes_per_line = nWidth * int(sizeof(uint32_t));
    aImage.bits_per_pixel = 32;
    aImage.red_mask = 0xFF0000;
    aImage.green_mask = 0x00FF00;
    aImage.blue_mask = 0x0000FF;
    XInitImage(&aImage);
    auto Put = [&](int32_t nX, int32_t nY, int32_t nW, int32_t nH) {
        XPutImage(pDisplay, pServer->nPixmap, pServer->pGc, &aImage, nX, nY, nX, nY, unsigned(nW),
                  unsigned(nH));
    };
    if (bNew) {
        Put(0, 0, nWidth, nHeight);
        return pRefused;
    }
    for (size_t i = 0; i < nParts; ++i) {
        const SDL_Rect& rPart = pParts[i];
        const int32_t nX0 = std::max(rPart.x, 0), nY0 = std::max(rPart.y, 0);
        const int32_t nX1 = std::min(rPart.x + rPart.w, nWidth), nY1 = std::min(rPart.y + rPart.h, nHeight);
        if (nX0 >= nX1 || nY0 >= nY1)
            continue;
        const int32_t nW = nX1 - nX0;
        const int32_t nBand =
            nW == nWidth ? nY1 - nY0 : std::max(1, kBandBytes / (nW * int32_t(sizeof(uint32_t))));
        for (int32_t y = nY0; y < nY1; y += nBand)
            Put(nX0, y, nW, std::min(nBand, nY1 - y));
    }
    return pRefused;
}

bool SdlShowServerPicture(SdlServerPicture* pServer, const SDL_Rect* pParts, size_t nParts, int32_t nZoom,
                          int32_t nX, int32_t nY, int32_t nOutW, int32_t nOutH, bool bBars,
                          const char*& rWhy) {
    rWhy = nullptr;
    Display* pDisplay = pServer->pDisplay;
    if (nParts == 0 && !bBars)
        return EndTrap(rWhy);
    BeginTrap(pDisplay);
    if (nZoom != pServer->nZoom) {
        // The transform takes window pixels to pixmap pixels: a square of nZoom pixels samples one.
        const XFixed nScale = XFixed(65536 / nZoom);
        XTransform aTransform = {{{nScale, 0, 0}, {0, nScale, 0}, {0, 0, 65536}}};
        XRenderSetPictureTransform(pDisplay, pServer->nPixmapPicture, &aTransform);
        pServer->nZoom = nZoom;
    }
    for (size_t i = 0; i < nParts; ++i) {
        const SDL_Rect& rPart = pParts[i];
        XRenderComposite(pDisplay, PictOpSrc, pServer->nPixmapPicture, None, pServer->nWindowPicture,
                         rPart.x * nZoom, rPart.y * nZoom, 0, 0, nX + rPart.x * nZoom, nY + rPart.y * nZoom,
                         unsigned(rPart.w * nZoom), unsigned(rPart.h * nZoom));
    }
    if (bBars) {
        const int32_t nLeft = std::max(nX, 0), nTop = std::max(nY, 0);
        const int32_t nRight = std::min(nOutW, nX + pServer->nWidth * nZoom);
        const int32_t nBottom = std::min(nOutH, nY + pServer->nHeight * nZoom);
        const int32_t aBars[4][4] = {
            {0, 0, nOutW, nTop},
            {0, nBottom, nOutW, nOutH - nBottom},
            {0, nTop, nLeft, nBottom - nTop},
            {nRight, nTop, nOutW - nRight, nBottom - nTop},
        };
        XRectangle aRects[4];
        int nRects = 0;
        for (const auto& rBar : aBars) {
            if (rBar[2] > 0 && rBar[3] > 0)
                aRects[nRects++] = XRectangle{short(rBar[0]), short(rBar[1]), (unsigned short)(rBar[2]),
                                              (unsigned short)(rBar[3])};
        }
        const XRenderColor aBlack = {0, 0, 0, 0xFFFF};
        if (nRects > 0)
            XRenderFillRectangles(pDisplay, PictOpSrc, pServer->nWindowPicture, &aBlack, aRects, nRects);
    }
    return EndTrap(rWhy);
}

#else

struct SdlServerPicture {};

SdlServerPicture* SdlOpenServerPicture(SDL_Window*, const char*& rWhy) {
    rWhy = nullptr;
    return nullptr;
}
void SdlCloseServerPicture(SdlServerPicture* pServer) {
    delete pServer;
}
bool SdlServerPictureFits(const SdlServerPicture*, SDL_Window*) {
    return false;
}
bool SdlCanSharePictures(SDL_Window*) {
    return false;
}
const char* SdlSendToServerPicture(SdlServerPicture*, const uint32_t*, int32_t, int32_t, int, uint64_t,
                                   const SDL_Rect*, size_t) {
    return nullptr;
}
bool SdlServerPictureIsShared(const SdlServerPicture*) {
    return false;
}
bool SdlShowServerPicture(SdlServerPicture*, const SDL_Rect*, size_t, int32_t, int32_t, int32_t, int32_t,
                          int32_t, bool, const char*& rWhy) {
    rWhy = "no X11";
    return false;
}

#endif
