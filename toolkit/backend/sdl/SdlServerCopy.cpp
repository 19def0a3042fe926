#include "backend/sdl/SdlServerCopy.h"

#include <SDL_syswm.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrender.h>

struct SdlServerCopy::X {
    Display* mpDisplay = nullptr;
    ::Window mnWindow = 0;
    XRenderPictFormat* mpFormat = nullptr; // the window's, and the pixmap's
    Picture mnWindowPicture = 0;
    GC mpGc = nullptr;
    Pixmap mnPixmap = 0; // the picture, unzoomed
    Picture mnPicture = 0;
    Size maSize;
    int32_t mnZoom = 1; // what mnPicture is scaled by when composited
    // The pixmap is the picture's shared memory, mapped by the server (maSegment), of that generation.
    bool mbShared = false;
    XShmSegmentInfo maSegment = {};
    uint64_t mnGeneration = 0;
    bool mbNoSharing = false; // the server refused to map one: pixels are sent from then on

    void Free();
    // Has the server map the picture's shared segment nSharedId (at pPixels) as the pixmap; false, with
    // rWhy, when it would not.
    bool MapShared(uint32_t* pPixels, const Size& rSize, int nSharedId, std::string& rWhy);
    void Put(uint32_t* pPixels, const Size& rSize, int32_t nX, int32_t nY, int32_t nW, int32_t nH);
    void Update(uint32_t* pPixels, const Size& rSize, int nSharedId, uint64_t nGeneration,
                const std::vector<SDL_Rect>& rParts, std::string& rNote);
    // The pixmap as RENDER's source, sampled one pixel per nZoom x nZoom square of the window.
    Picture Source(int32_t nZoom);
};

namespace {

// Catches the errors the server reports for the requests of one round (from an update, or a setting up,
// to the composite that waits for the server), so that a refusal turns into a fallback instead of the
// display library's default, which ends the program. Errors of other requests go on to the handler
// there was.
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

// A round begun while one is open joins it.
void BeginTrap(Display* pDisplay) {
    if (gTrap.pDisplay)
        return;
    gTrap.pDisplay = pDisplay;
    gTrap.nFrom = NextRequest(pDisplay);
    gTrap.bHit = false;
    gTrap.pPrevious = XSetErrorHandler(TrapError);
}

// Waits for the server to have handled everything of the round; false, with rWhy, when it refused any.
bool EndTrap(std::string& rWhy) {
    if (!gTrap.pDisplay)
        return true;
    XSync(gTrap.pDisplay, False);
    XSetErrorHandler(gTrap.pPrevious);
    gTrap.pDisplay = nullptr;
    if (gTrap.bHit)
        rWhy = gTrap.aWhy;
    return !gTrap.bHit;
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

bool GetX11(SDL_Window* pWindow, SDL_SysWMinfo& rInfo) {
    SDL_VERSION(&rInfo.version);
    return pWindow && SDL_GetWindowWMInfo(pWindow, &rInfo) && rInfo.subsystem == SDL_SYSWM_X11;
}

// A format of 24-bit pixels with red, green and blue where the picture has them (0x00RRGGBB).
bool IsPictureFormat(const XRenderPictFormat* pFormat) {
    return pFormat && pFormat->type == PictTypeDirect && pFormat->depth == 24 && pFormat->direct.red == 16 &&
           pFormat->direct.redMask == 0xFF && pFormat->direct.green == 8 &&
           pFormat->direct.greenMask == 0xFF && pFormat->direct.blue == 0 &&
           pFormat->direct.blueMask == 0xFF && pFormat->direct.alphaMask == 0;
}

} // namespace

void SdlServerCopy::X::Free() {
    if (mnPicture)
        XRenderFreePicture(mpDisplay, mnPicture);
    if (mnPixmap)
        XFreePixmap(mpDisplay, mnPixmap);
    if (mbShared)
        XShmDetach(mpDisplay, &maSegment);
    if (mpGc)
        XFreeGC(mpDisplay, mpGc);
    mpGc = nullptr;
    mbShared = false;
    mnPicture = 0;
    mnPixmap = 0;
    maSize = Size();
}

// It must show what this process wrote there: a server in another IPC namespace (the program in a
// container that shares only the display's socket with the desktop) maps a segment of its own under the
// same id, which would put another program's memory on the screen. So a few marks go into the first row
// of the picture and are read back from the pixmap, in the one round trip that also says whether the
// server refused anything (another user's server, no room); the pixels are then as they were. Nothing
// is left mapped or made when it fails.
bool SdlServerCopy::X::MapShared(uint32_t* pPixels, const Size& rSize, int nSharedId, std::string& rWhy) {
    static constexpr uint32_t kMarks[] = {0x00A51C3E, 0x003EA51C, 0x001C3EA5, 0x00C35A69};
    const int32_t nWidth = rSize.Width(), nHeight = rSize.Height();
    const int32_t nCount = std::min<int32_t>(nWidth, int32_t(std::size(kMarks)));
    uint32_t aKept[std::size(kMarks)];
    std::copy(pPixels, pPixels + nCount, aKept);
    std::copy(kMarks, kMarks + nCount, pPixels);
    // Mapped for writing too, as a pixmap's memory must be; nothing draws into it but the loop.
    maSegment = {};
    maSegment.shmid = nSharedId;
    maSegment.shmaddr = reinterpret_cast<char*>(pPixels);
    maSegment.readOnly = False;
    BeginTrap(mpDisplay);
    XShmAttach(mpDisplay, &maSegment);
    const Pixmap nPixmap = XShmCreatePixmap(mpDisplay, mnWindow, maSegment.shmaddr, &maSegment,
                                            unsigned(nWidth), unsigned(nHeight), 24);
    XImage* pImage = XGetImage(mpDisplay, nPixmap, 0, 0, unsigned(nCount), 1, AllPlanes, ZPixmap);
    const bool bRefused = gTrap.bHit || !pImage;
    bool bSame = !bRefused;
    for (int32_t i = 0; bSame && i < nCount; ++i)
        bSame = (XGetPixel(pImage, i, 0) & 0xFFFFFF) == kMarks[i];
    if (pImage)
        XDestroyImage(pImage);
    std::copy(aKept, aKept + nCount, pPixels);
    if (!bSame) {
        // What was never made, the server's answer to freeing it is caught with the rest.
        XFreePixmap(mpDisplay, nPixmap);
        XShmDetach(mpDisplay, &maSegment);
    }
    EndTrap(rWhy);
    if (!bSame && !bRefused)
        rWhy = "it maps other memory under the same id";
    if (bSame)
        mnPixmap = nPixmap;
    return bSame;
}

void SdlServerCopy::X::Put(uint32_t* pPixels, const Size& rSize, int32_t nX, int32_t nY, int32_t nW,
                           int32_t nH) {
    // The picture's pixels as an image, in this machine's byte order: the display library swaps them
    // only for a server of the other order.
    const uint32_t nOne = 1;
    const int nOrder = *reinterpret_cast<const unsigned char*>(&nOne) == 1 ? LSBFirst : MSBFirst;
    XImage aImage = {};
    aImage.width = rSize.Width();
    aImage.height = rSize.Height();
    aImage.format = ZPixmap;
    aImage.data = reinterpret_cast<char*>(pPixels);
    aImage.byte_order = nOrder;
    aImage.bitmap_unit = 32;
    aImage.bitmap_bit_order = nOrder;
    aImage.bitmap_pad = 32;
    aImage.depth = 24;
    aImage.bytes_per_line = aImage.width * int(sizeof(uint32_t));
    aImage.bits_per_pixel = 32;
    aImage.red_mask = 0xFF0000;
    aImage.green_mask = 0x00FF00;
    aImage.blue_mask = 0x0000FF;
    XInitImage(&aImage);
    XPutImage(mpDisplay, mnPixmap, mpGc, &aImage, nX, nY, nX, nY, unsigned(nW), unsigned(nH));
}

void SdlServerCopy::X::Update(uint32_t* pPixels, const Size& rSize, int nSharedId, uint64_t nGeneration,
                              const std::vector<SDL_Rect>& rParts, std::string& rNote) {
    const Size aSize = rSize;
    const bool bShare = nSharedId >= 0 && !mbNoSharing;
    const bool bNew =
        !mnPixmap || aSize != maSize || mbShared != bShare || (bShare && nGeneration != mnGeneration);
    if (!bNew && (rParts.empty() || mbShared))
        return;
    if (bNew) {
        Free();
        std::string aWhy;
        if (bShare && MapShared(pPixels, aSize, nSharedId, aWhy)) {
            mbShared = true;
            mnGeneration = nGeneration;
        } else if (bShare) {
            // A refusal is caught in a round of its own, and the pixels then go as without.
            mbNoSharing = true;
            rNote = "the X server did not map the pictures' shared memory (" + aWhy + "): sending them";
        }
    }
    BeginTrap(mpDisplay);
    if (bNew) {
        if (!mbShared) {
            mnPixmap =
                XCreatePixmap(mpDisplay, mnWindow, unsigned(aSize.Width()), unsigned(aSize.Height()), 24);
            mpGc = XCreateGC(mpDisplay, mnPixmap, 0, nullptr);
        }
        XRenderPictureAttributes aNone = {};
        mnPicture = XRenderCreatePicture(mpDisplay, mnPixmap, mpFormat, 0, &aNone);
        XRenderSetPictureFilter(mpDisplay, mnPicture, FilterNearest, nullptr, 0);
        maSize = aSize;
        mnZoom = 1;
        if (!mbShared)
            Put(pPixels, aSize, 0, 0, aSize.Width(), aSize.Height());
        return;
    }
    for (const SDL_Rect& rPart : rParts) {
        const int32_t nX0 = std::max(rPart.x, 0), nY0 = std::max(rPart.y, 0);
        const int32_t nX1 = std::min(rPart.x + rPart.w, aSize.Width());
        const int32_t nY1 = std::min(rPart.y + rPart.h, aSize.Height());
        if (nX0 >= nX1 || nY0 >= nY1)
            continue;
        const int32_t nW = nX1 - nX0;
        const int32_t nBand = nW == aSize.Width()
                                  ? nY1 - nY0
                                  : std::max(1, SdlServerCopy::kBandBytes / (nW * int32_t(sizeof(uint32_t))));
        for (int32_t y = nY0; y < nY1; y += nBand)
            Put(pPixels, aSize, nX0, y, nW, std::min(nBand, nY1 - y));
    }
}

Picture SdlServerCopy::X::Source(int32_t nZoom) {
    if (nZoom != mnZoom) {
        // The transform takes window pixels to pixmap pixels: a square of nZoom pixels samples one.
        const XFixed nScale = XFixed(65536 / nZoom);
        XTransform aTransform = {{{nScale, 0, 0}, {0, nScale, 0}, {0, 0, 65536}}};
        XRenderSetPictureTransform(mpDisplay, mnPicture, &aTransform);
        mnZoom = nZoom;
    }
    return mnPicture;
}

void SdlServerCopy::Update(uint32_t* pPixels, const Size& rSize, int nSharedId, uint64_t nGeneration,
                           const std::vector<SDL_Rect>& rParts, std::string& rNote) {
    mpX->Update(pPixels, rSize, nSharedId, nGeneration, rParts, rNote);
}

bool SdlServerCopy::IsShared() const {
    return mpX->mbShared;
}

bool SdlServerCopy::Composite(const std::vector<SDL_Rect>& rParts, int32_t nZoom, int32_t nX, int32_t nY,
                              const Size& rOut, bool bBars, std::string& rWhy) {
    X& r = *mpX;
    if (rParts.empty() && !bBars)
        return EndTrap(rWhy);
    BeginTrap(r.mpDisplay);
    const Picture nSource = r.Source(nZoom);
    for (const SDL_Rect& rPart : rParts) {
        XRenderComposite(r.mpDisplay, PictOpSrc, nSource, None, r.mnWindowPicture, rPart.x * nZoom,
                         rPart.y * nZoom, 0, 0, nX + rPart.x * nZoom, nY + rPart.y * nZoom,
                         unsigned(rPart.w * nZoom), unsigned(rPart.h * nZoom));
    }
    if (bBars) {
        const int32_t nOutW = rOut.Width(), nOutH = rOut.Height();
        const int32_t nLeft = std::max(nX, 0), nTop = std::max(nY, 0);
        const int32_t nRight = std::min(nOutW, nX + r.maSize.Width() * nZoom);
        const int32_t nBottom = std::min(nOutH, nY + r.maSize.Height() * nZoom);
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
            XRenderFillRectangles(r.mpDisplay, PictOpSrc, r.mnWindowPicture, &aBlack, aRects, nRects);
    }
    return EndTrap(rWhy);
}

SdlServerCopy::SdlServerCopy(std::unique_ptr<X> pX) : mpX(std::move(pX)) {}

std::unique_ptr<SdlServerCopy> SdlServerCopy::Open(SDL_Window* pWindow, std::string& rWhy) {
    rWhy.clear();
    SDL_SysWMinfo aInfo;
    if (!GetX11(pWindow, aInfo))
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
    auto pX = std::make_unique<X>();
    pX->mpDisplay = pDisplay;
    pX->mnWindow = aInfo.info.x11.window;
    pX->mpFormat = pFormat;
    std::unique_ptr<SdlServerCopy> pCopy(new SdlServerCopy(std::move(pX)));
    BeginTrap(pDisplay);
    XRenderPictureAttributes aNone = {};
    pCopy->mpX->mnWindowPicture = XRenderCreatePicture(pDisplay, pCopy->mpX->mnWindow, pFormat, 0, &aNone);
    if (!EndTrap(rWhy))
        return nullptr;
    return pCopy;
}

SdlServerCopy::~SdlServerCopy() {
    // After a refusal some of these were never made: what the server says of freeing them is caught.
    BeginTrap(mpX->mpDisplay);
    mpX->Free();
    if (mpX->mnWindowPicture)
        XRenderFreePicture(mpX->mpDisplay, mpX->mnWindowPicture);
    std::string aWhy;
    EndTrap(aWhy);
}

bool SdlServerCopy::Fits(SDL_Window* pWindow) const {
    SDL_SysWMinfo aInfo;
    return GetX11(pWindow, aInfo) && aInfo.info.x11.display == mpX->mpDisplay &&
           aInfo.info.x11.window == mpX->mnWindow;
}

bool SdlCanSharePictures(SDL_Window* pWindow) {
    SDL_SysWMinfo aInfo;
    if (!GetX11(pWindow, aInfo))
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

#else

struct SdlServerCopy::X {};

SdlServerCopy::SdlServerCopy(std::unique_ptr<X> pX) : mpX(std::move(pX)) {}
SdlServerCopy::~SdlServerCopy() = default;
std::unique_ptr<SdlServerCopy> SdlServerCopy::Open(SDL_Window*, std::string& rWhy) {
    rWhy.clear();
    return nullptr;
}
bool SdlServerCopy::Fits(SDL_Window*) const {
    return false;
}
void SdlServerCopy::Update(uint32_t*, const Size&, int, uint64_t, const std::vector<SDL_Rect>&,
                           std::string&) {}
bool SdlServerCopy::IsShared() const {
    return false;
}
bool SdlServerCopy::Composite(const std::vector<SDL_Rect>&, int32_t, int32_t, int32_t, const Size&, bool,
                              std::string& rWhy) {
    rWhy = "no X11";
    return false;
}
bool SdlCanSharePictures(SDL_Window*) {
    return false;
}

#endif
