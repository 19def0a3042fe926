// The window's surface way (SdlPresenter.h): the changed rectangles are zoomed here, from the picture
// straight into the window's surface (on X11 an image in memory shared with the display), and SDL sends
// those rectangles to the display. The picture's lock is let go before the display is waited for: the
// loop composes on meanwhile.
#include <SDL.h>

#include <algorithm>
#include <string>
#include <vector>

#include "backend/sdl/SdlBackend.h"
#include "backend/sdl/SdlChanges.h"
#include "backend/sdl/SdlPicture.h"
#include "backend/sdl/SdlPresenter.h"

namespace {

// Fills what the zoomed picture leaves of the surface uncovered with black.
void FillBars(SDL_Surface* pSurface, const SdlBackend::Viewport& rView, const Size& rPicture) {
    const int32_t nW = pSurface->w, nH = pSurface->h;
    const int32_t nLeft = std::max(rView.nX, 0), nTop = std::max(rView.nY, 0);
    const int32_t nRight = std::min(nW, rView.nX + rPicture.Width() * rView.nScale);
    const int32_t nBottom = std::min(nH, rView.nY + rPicture.Height() * rView.nScale);
    const SDL_Rect aBars[4] = {
        {0, 0, nW, nTop},
        {0, nBottom, nW, nH - nBottom},
        {0, nTop, nLeft, nBottom - nTop},
        {nRight, nTop, nW - nRight, nBottom - nTop},
    };
    for (const SDL_Rect& rBar : aBars) {
        if (rBar.w > 0 && rBar.h > 0)
            SDL_FillRect(pSurface, &rBar, 0);
    }
}

// The surface takes the composed pixels as they are: 32 bits, red, green and blue from the top, the
// top byte unused.
bool TakesPicturePixels(const SDL_Surface& rSurface) {
    const SDL_PixelFormat& rFormat = *rSurface.format;
    return rFormat.BytesPerPixel == 4 && rFormat.Rmask == 0x00FF0000u && rFormat.Gmask == 0x0000FF00u &&
           rFormat.Bmask == 0x000000FFu;
}

// True when SDL puts a window's surface on a renderer where the driver has none of its own:
// SDL_FRAMEBUFFER_ACCELERATION names a renderer or says yes ("0", "false" and "software" say no).
bool SurfaceOnRenderer() {
    const char* pHint = SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    return pHint && *pHint && *pHint != '0' && SDL_strcasecmp(pHint, "false") != 0 &&
           SDL_strcasecmp(pHint, "software") != 0;
}

class SurfacePresenter : public SdlPresenter {
public:
    explicit SurfacePresenter(SDL_Window* pWindow) : mpWindow(pWindow) {}

    SdlShown Show(SdlPicture& rPicture, SdlPictureLock& rLock, bool bAll) override;

private:
    SDL_Window* mpWindow;
    // What the surface shows: the surface, the picture's size and the zoom it was shown at. SDL makes a
    // new surface when the window's size changes; one that is not the one shown in is never trusted.
    SDL_Surface* mpSurface = nullptr;
    Size maSurfaceSize;
    Size maShownSize;
    int32_t mnShownZoom = 0;
    bool mbShowAll = true; // the display may not have all of the surface
    SdlChanges maChanges;
    std::vector<SDL_Rect> maSent; // the changed rectangles zoomed into the surface
};

SdlShown SurfacePresenter::Show(SdlPicture& rPicture, SdlPictureLock& rLock, bool bAll) {
    SdlShown aShown;
    // A surface of a window too large would not be had, or only at gigabytes; and a failure here would
    // hand the window to the next way for good.
    if (SdlWindowTooLarge(mpWindow, aShown.aWhy))
        return aShown;
    // Asking for the surface may talk to the display (a new one after a resize): before the lock.
    SDL_Surface* pSurface = SDL_GetWindowSurface(mpWindow);
    if (!pSurface || !TakesPicturePixels(*pSurface)) {
        aShown.eResult = SdlShown::Result::Failed;
        aShown.aWhy = pSurface ? std::string(SDL_GetPixelFormatName(pSurface->format->format)) + " pixels"
                               : std::string(SDL_GetError());
        return aShown;
    }
    const Size aOut(pSurface->w, pSurface->h);
    SdlBackend::Viewport aView;
    {
        std::lock_guard<SdlPictureLock> aPictureLock(rLock);
        const Size aSize = rPicture.maSize;
        if (aSize.Width() <= 0 || aSize.Height() <= 0)
            return aShown;
        aView = SdlBackend::FitViewport(aOut, aSize);
        bAll = bAll || mbShowAll || rPicture.mbAllChanged || pSurface != mpSurface || aOut != maSurfaceSize ||
               aSize != maShownSize || aView.nScale != mnShownZoom;
        if (SDL_MUSTLOCK(pSurface) && SDL_LockSurface(pSurface) != 0) {
            aShown.eResult = SdlShown::Result::Failed;
            aShown.aWhy = SDL_GetError();
            return aShown;
        }
        auto* pPixels = static_cast<uint8_t*>(pSurface->pixels);
        const size_t nPitch = size_t(pSurface->pitch);
        maSent.clear();
        if (bAll) {
            FillBars(pSurface, aView, aSize);
            rPicture.ZoomPart(SDL_Rect{0, 0, aSize.Width(), aSize.Height()}, aView.nX, aView.nY, aView.nScale,
                              pPixels, nPitch, aOut.Width(), aOut.Height());
        } else {
            maChanges.Find(rPicture.maChanged);
            for (const SDL_Rect& rPart : maChanges.Rects()) {
                const SDL_Rect aZoomed = rPicture.ZoomPart(rPart, aView.nX, aView.nY, aView.nScale, pPixels,
                                                           nPitch, aOut.Width(), aOut.Height());
                if (aZoomed.w > 0)
                    maSent.push_back(aZoomed);
            }
        }
        if (SDL_MUSTLOCK(pSurface))
            SDL_UnlockSurface(pSurface);
        rPicture.TakeChanges();
        aShown.nHandedNs = rPicture.mnHandedNs;
        aShown.aPicture = aSize;
    }
    int nResult = 0;
    if (bAll)
        nResult = SDL_UpdateWindowSurface(mpWindow);
    else if (!maSent.empty()) // an unchanged picture is on the screen already
        nResult = SDL_UpdateWindowSurfaceRects(mpWindow, maSent.data(), int(maSent.size()));
    // Whatever went wrong, the surface holds the new picture: only the display may not have all of it.
    mbShowAll = nResult != 0;
    mpSurface = pSurface;
    maSurfaceSize = aOut;
    maShownSize = aShown.aPicture;
    mnShownZoom = aView.nScale;
    aShown.eResult = SdlShown::Result::Shown;
    return aShown;
}

} // namespace

bool SdlTooManyPixels(int nWidth, int nHeight, std::string& rWhy) {
    if (int64_t(nWidth) * nHeight <= kSdlMaxWindowPixels)
        return false;
    rWhy = "the window is " + std::to_string(nWidth) + " x " + std::to_string(nHeight) +
           " pixels, more than the game draws into (40 million): it shows nothing until it is smaller";
    return true;
}

bool SdlWindowTooLarge(SDL_Window* pWindow, std::string& rWhy) {
    int nW = 0, nH = 0;
    SDL_GetWindowSizeInPixels(pWindow, &nW, &nH);
    return SdlTooManyPixels(nW, nH, rWhy);
}

std::unique_ptr<SdlPresenter> SdlMakeSurfacePresenter(SDL_Window* pWindow, std::string& rWhy) {
    rWhy.clear();
    // A Wayland window has no surface of SDL's own, only one that SDL puts on a renderer when
    // SDL_FRAMEBUFFER_ACCELERATION asks for one (the backend's default does not): there the way does not
    // apply, and the renderer way shows the pictures.
    const char* pDriver = SDL_GetCurrentVideoDriver();
    if (pDriver && SDL_strcmp(pDriver, "wayland") == 0 && !SurfaceOnRenderer())
        return nullptr;
    return pWindow ? std::make_unique<SurfacePresenter>(pWindow) : nullptr;
}
