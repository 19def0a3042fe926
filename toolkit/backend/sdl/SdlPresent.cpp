// Presenting: the backend keeps one picture per window, at the toolkit's size, as the display is to show it
// (SdlPicture). At each present the loop composes the rows the window wrote since the last picture
// (Window::TakeChangedRows), one by one (its own row with its visible children over it, in a row buffer that
// stays in the cache; a row no child lies over is the window's own), compares that with the same row of the
// picture, copies in only the spans that differ and notes them per row, beside what an earlier present left
// there that the present thread has not taken yet; then it hands the present thread the word. The thread
// takes the noted rows under the picture's lock and turns them into a few rectangles (SdlChanges): in play a
// small part of the window. Under X11 with RENDER the server composites those onto the window, zoomed by
// the largest integer factor that fits the window as it is then (nearest pixel), with black bars around
// it (ShowOnServer), from a pixmap of the picture's size: the process holds no zoomed copy. Where the
// server maps the picture's shared memory that pixmap is the picture, nothing is sent and the lock is held
// until the server has read it; else the thread sends the rectangles, unzoomed, into a pixmap of the
// server's own and lets go of the lock before the composite. Elsewhere, or when the server failed to, it
// zooms them from the picture straight into the window's own surface (on X11 an image in memory shared with
// the display), lets go of the lock and sends them to the display (ShowInSurface). The lock is held only
// while pixels are copied in, sent, zoomed out or read by the server; showing waits for the display to have
// done it, and on its own thread that wait holds up neither the frames nor the reading of input. A window
// that was exposed, resized, switched to or from fullscreen, zoomed otherwise or given a picture of a new
// size is shown whole, and one that was exposed, resized or toggled is composed again from its toolkit window
// without the loop's help. A window whose surface cannot take the pictures (none, or not 32-bit pixels) shows
// all of each through a renderer instead.
#include <SDL.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <utility>

#include "backend/sdl/SdlWindows.h"
#include "backend/sdl/SdlX11.h"
#include "toolkit/Window.h"

namespace {

// Writes the part rPart (in picture pixels) of rPicture (its lock held), zoomed and placed as rView says,
// into the nOutW x nOutH pixels at pDest, whose rows lie nPitch bytes apart: each picture pixel becomes a
// square of rView.nScale pixels. Clipped to the output; returns the output rectangle written (empty
// when the part lies outside).
SDL_Rect ZoomPart(const SdlPicture& rPicture, const SDL_Rect& rPart, const SdlBackend::Viewport& rView,
                  uint8_t* pDest, size_t nPitch, int32_t nOutW, int32_t nOutH) {
    const int32_t nZoom = rView.nScale;
    const int32_t nX0 = rView.nX + rPart.x * nZoom, nY0 = rView.nY + rPart.y * nZoom;
    const int32_t nX1 = nX0 + rPart.w * nZoom, nY1 = nY0 + rPart.h * nZoom;
    const int32_t nLeft = std::max(nX0, 0), nTop = std::max(nY0, 0);
    const int32_t nRight = std::min(nX1, nOutW), nBottom = std::min(nY1, nOutH);
    if (nLeft >= nRight || nTop >= nBottom)
        return SDL_Rect{0, 0, 0, 0};
    const bool bWhole = nLeft == nX0 && nRight == nX1;
    const size_t nBytes = size_t(nRight - nLeft) * sizeof(uint32_t);
    const size_t nWidth = size_t(rPicture.maSize.Width());
    for (int32_t nRow = nTop; nRow < nBottom;) {
        const int32_t nSrcY = (nRow - rView.nY) / nZoom;
        const int32_t nRowsEnd = std::min(nBottom, rView.nY + (nSrcY + 1) * nZoom);
        const uint32_t* pSrc = rPicture.maPixels.data() + size_t(nSrcY) * nWidth;
        uint8_t* pRow = pDest + size_t(nRow) * nPitch + size_t(nLeft) * sizeof(uint32_t);
        uint32_t* pOut = reinterpret_cast<uint32_t*>(pRow);
        if (nZoom == 1) {
            std::memcpy(pOut, pSrc + (nLeft - rView.nX), nBytes);
        } else if (bWhole && nZoom == 2) {
            for (int32_t x = 0; x < rPart.w; ++x)
                pOut[2 * x] = pOut[2 * x + 1] = pSrc[rPart.x + x];
        } else if (bWhole) {
            for (int32_t x = 0; x < rPart.w; ++x)
                std::fill(pOut + size_t(x) * size_t(nZoom), pOut + size_t(x + 1) * size_t(nZoom),
                          pSrc[rPart.x + x]);
        } else {
            for (int32_t x = nLeft; x < nRight; ++x)
                pOut[x - nLeft] = pSrc[(x - rView.nX) / nZoom];
        }
        for (int32_t nCopy = nRow + 1; nCopy < nRowsEnd; ++nCopy)
            std::memcpy(pRow + size_t(nCopy - nRow) * nPitch, pRow, nBytes);
        nRow = nRowsEnd;
    }
    return SDL_Rect{nLeft, nTop, nRight - nLeft, nBottom - nTop};
}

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

// The window's surface takes the composed pixels as they are: 32 bits, red, green and blue from the
// top, the top byte unused.
bool TakesPicturePixels(const SDL_Surface& rSurface) {
    const SDL_PixelFormat& rFormat = *rSurface.format;
    return rFormat.BytesPerPixel == 4 && rFormat.Rmask == 0x00FF0000u && rFormat.Gmask == 0x0000FF00u &&
           rFormat.Bmask == 0x000000FFu;
}

// All of the picture goes again when anything it was last shown with has changed: asked for (an
// expose, a toggle), a new picture size (the loop marks it), another output size or zoom. With the
// picture's lock.
bool ShowsAll(const SdlNative& rNative, const Size& rOut, const Size& rPicture, int32_t nZoom) {
    return rNative.mbShowAll || rNative.maPicture.mbAllChanged || rOut != rNative.maSurfaceSize ||
           rPicture != rNative.maShownSize || nZoom != rNative.mnShownZoom;
}

} // namespace

SdlBackend::Viewport SdlBackend::Impl::ViewportIn(const SdlNative& rNative, const Size& rOutput) const {
    if (!rNative.mbUseRenderer && rNative.maShownSize.Width() > 0)
        return FitViewport(rOutput, rNative.maShownSize);
    return FitViewport(rOutput, rNative.mpTexture ? rNative.maTextureSize : rNative.maClient);
}

void SdlBackend::Impl::Show(SdlNative& rNative) {
    if (!rNative.mpSdl)
        return;
    if (!rNative.mbUseRenderer && ShowOnServer(rNative))
        return;
    if (!rNative.mbUseRenderer && !ShowInSurface(rNative)) {
        if (!mbRendererNoted) {
            std::fprintf(stderr,
                         "quorvan: the window's surface cannot take the pictures (%s): presenting "
                         "through a renderer\n",
                         SDL_GetError());
            mbRendererNoted = true;
        }
        rNative.mbUseRenderer = true;
    }
    if (rNative.mbUseRenderer)
        ShowThroughRenderer(rNative);
}

bool SdlBackend::Impl::ShowOnServer(SdlNative& rNative) {
    if (rNative.mbNoServer)
        return false;
    if (rNative.mpServer && !SdlServerPictureFits(rNative.mpServer, rNative.mpSdl)) {
        SdlCloseServerPicture(rNative.mpServer);
        rNative.mpServer = nullptr;
    }
    const char* pWhy = nullptr;
    if (!rNative.mpServer) {
        rNative.mpServer = SdlOpenServerPicture(rNative.mpSdl, pWhy);
        rNative.mbShowAll = true;
    }
    bool bShown = rNative.mpServer != nullptr;
    bool bAll = false;
    uint64_t nHanded = 0;
    Viewport aView = {0, 0, 1};
    Size aOut;
    std::unique_lock<std::mutex> aPictureLock(rNative.maPictureLock, std::defer_lock);
    if (bShown) {
        // The size SDL knows the window at, as its surface would have.
        int nOutW = 0, nOutH = 0;
        SDL_GetWindowSizeInPixels(rNative.mpSdl, &nOutW, &nOutH);
        aOut = Size(nOutW, nOutH);
        aPictureLock.lock();
        SdlPicture& rPicture = rNative.maPicture;
        const Size aSize = rPicture.maSize;
        if (aSize.Width() <= 0 || aSize.Height() <= 0)
            return true;
        aView = FitViewport(aOut, aSize);
        bAll = ShowsAll(rNative, aOut, aSize, aView.nScale);
        // The server's copy takes only what changed (all of it after a new size, even one the same as
        // the copy's); the pixels are read before the lock goes.
        const SDL_Rect aWhole = {0, 0, aSize.Width(), aSize.Height()};
        if (rPicture.mbAllChanged) {
            rNative.maSent.assign(1, aWhole);
        } else {
            rNative.maChanges.Find(rPicture.maChanged);
            rNative.maSent = rNative.maChanges.Rects();
        }
        const char* pNotShared =
            SdlSendToServerPicture(rNative.mpServer, rPicture.maPixels.data(), aSize.Width(), aSize.Height(),
                                   rPicture.maPixels.SharedId(), rPicture.maPixels.Generation(),
                                   rNative.maSent.data(), rNative.maSent.size());
        if (pNotShared && !mbSharingNoted) {
            std::fprintf(stderr,
                         "quorvan: the X server did not map the pictures' shared memory (%s): sending "
                         "them\n",
                         pNotShared);
            mbSharingNoted = true;
        }
        if (bAll)
            rNative.maSent.assign(1, aWhole);
        rPicture.TakeChanges();
        nHanded = rPicture.mnHandedNs;
        rNative.maShownSize = aSize;
        // The server zooms from a copy of its own without the picture's lock (the loop composes on
        // meanwhile); from the picture's shared memory with it, until it has.
        if (!SdlServerPictureIsShared(rNative.mpServer))
            aPictureLock.unlock();
    }
    if (bShown)
        bShown =
            SdlShowServerPicture(rNative.mpServer, rNative.maSent.data(), rNative.maSent.size(), aView.nScale,
                                 aView.nX, aView.nY, aOut.Width(), aOut.Height(), bAll, pWhy);
    if (aPictureLock.owns_lock())
        aPictureLock.unlock();
    if (!bShown) {
        if (pWhy && !mbServerNoted) {
            std::fprintf(stderr,
                         "quorvan: the X server did not show the pictures (%s): presenting through the "
                         "window's surface\n",
                         pWhy);
            mbServerNoted = true;
        }
        SdlCloseServerPicture(rNative.mpServer);
        rNative.mpServer = nullptr;
        rNative.mbNoServer = true;
        rNative.mbShowAll = true;
        return false;
    }
    rNative.mbShowAll = false;
    rNative.maSurfaceSize = aOut;
    rNative.mnShownZoom = aView.nScale;
    NoteShown(rNative, nHanded);
    return true;
}

bool SdlBackend::Impl::ShowInSurface(SdlNative& rNative) {
    // Asking for the surface may talk to the display (a new one after a resize): before the lock.
    SDL_Surface* pSurface = SDL_GetWindowSurface(rNative.mpSdl);
    if (!pSurface)
        return false;
    if (!TakesPicturePixels(*pSurface)) {
        SDL_SetError("%s pixels", SDL_GetPixelFormatName(pSurface->format->format));
        return false;
    }
    const Size aOut(pSurface->w, pSurface->h);
    bool bAll = false;
    uint64_t nHanded = 0;
    Viewport aView = {0, 0, 1};
    {
        std::lock_guard<std::mutex> aPictureLock(rNative.maPictureLock);
        SdlPicture& rPicture = rNative.maPicture;
        const Size aSize = rPicture.maSize;
        if (aSize.Width() <= 0 || aSize.Height() <= 0)
            return true;
        aView = FitViewport(aOut, aSize);
        // SDL makes a new surface when the window's size changes; the events that tell of it ask for
        // all of the picture too, but a surface that is not the one shown in is never trusted.
        bAll = ShowsAll(rNative, aOut, aSize, aView.nScale) || pSurface != rNative.mpSurface;
        if (SDL_MUSTLOCK(pSurface) && SDL_LockSurface(pSurface) != 0)
            return false;
        auto* pPixels = static_cast<uint8_t*>(pSurface->pixels);
        const size_t nPitch = size_t(pSurface->pitch);
        rNative.maSent.clear();
        if (bAll) {
            FillBars(pSurface, aView, aSize);
            ZoomPart(rPicture, SDL_Rect{0, 0, aSize.Width(), aSize.Height()}, aView, pPixels, nPitch,
                     aOut.Width(), aOut.Height());
        } else {
            rNative.maChanges.Find(rPicture.maChanged);
            for (const SDL_Rect& rPart : rNative.maChanges.Rects()) {
                const SDL_Rect aZoomed =
                    ZoomPart(rPicture, rPart, aView, pPixels, nPitch, aOut.Width(), aOut.Height());
                if (aZoomed.w > 0)
                    rNative.maSent.push_back(aZoomed);
            }
        }
        if (SDL_MUSTLOCK(pSurface))
            SDL_UnlockSurface(pSurface);
        rPicture.TakeChanges();
        nHanded = rPicture.mnHandedNs;
        rNative.maShownSize = aSize;
    }
    // The display is waited for without the picture's lock: the loop composes on meanwhile.
    int nResult = 0;
    if (bAll)
        nResult = SDL_UpdateWindowSurface(rNative.mpSdl);
    else if (!rNative.maSent.empty()) // an unchanged picture is on the screen already
        nResult =
            SDL_UpdateWindowSurfaceRects(rNative.mpSdl, rNative.maSent.data(), int(rNative.maSent.size()));
    // Whatever went wrong, the surface holds the new picture: only the display may not have all of it.
    rNative.mbShowAll = nResult != 0;
    rNative.mpSurface = pSurface;
    rNative.maSurfaceSize = aOut;
    rNative.mnShownZoom = aView.nScale;
    NoteShown(rNative, nHanded);
    return true;
}

void SdlBackend::Impl::ShowThroughRenderer(SdlNative& rNative) {
    Size aSize;
    {
        std::lock_guard<std::mutex> aPictureLock(rNative.maPictureLock);
        aSize = rNative.maPicture.maSize;
    }
    if (aSize.Width() <= 0 || aSize.Height() <= 0)
        return;
    if (!rNative.mpRenderer) {
        rNative.mpRenderer = SDL_CreateRenderer(rNative.mpSdl, -1, SDL_RENDERER_ACCELERATED);
        if (!rNative.mpRenderer)
            rNative.mpRenderer = SDL_CreateRenderer(rNative.mpSdl, -1, SDL_RENDERER_SOFTWARE);
        if (!rNative.mpRenderer) {
            std::fprintf(stderr, "quorvan: cannot create a renderer: %s\n", SDL_GetError());
            return;
        }
    }
    int nOutW = 0, nOutH = 0;
    SDL_GetRendererOutputSize(rNative.mpRenderer, &nOutW, &nOutH);
    const Viewport aView = FitViewport(Size(nOutW, nOutH), aSize);
    // The texture holds the picture already zoomed to the size it shows at: the renderer then copies
    // it one to one, which costs a fraction of its own per-pixel scaling.
    if (!rNative.mpTexture || aSize != rNative.maTextureSize || aView.nScale != rNative.mnTextureZoom) {
        if (rNative.mpTexture)
            SDL_DestroyTexture(rNative.mpTexture);
        rNative.mpTexture =
            SDL_CreateTexture(rNative.mpRenderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                              aSize.Width() * aView.nScale, aSize.Height() * aView.nScale);
        rNative.maTextureSize = aSize;
        rNative.mnTextureZoom = aView.nScale;
        if (!rNative.mpTexture)
            return;
    }
    void* pTexels = nullptr;
    int nPitch = 0;
    if (SDL_LockTexture(rNative.mpTexture, nullptr, &pTexels, &nPitch) != 0)
        return;
    uint64_t nHanded = 0;
    {
        std::lock_guard<std::mutex> aPictureLock(rNative.maPictureLock);
        SdlPicture& rPicture = rNative.maPicture;
        // The loop gave the picture a new size meanwhile: it queued that one too, and the next round
        // shows it with a texture to fit.
        if (rPicture.maSize != aSize) {
            SDL_UnlockTexture(rNative.mpTexture);
            return;
        }
        const Viewport aInTexture = {0, 0, aView.nScale};
        ZoomPart(rPicture, SDL_Rect{0, 0, aSize.Width(), aSize.Height()}, aInTexture,
                 static_cast<uint8_t*>(pTexels), size_t(nPitch), aSize.Width() * aView.nScale,
                 aSize.Height() * aView.nScale);
        rPicture.TakeChanges();
        nHanded = rPicture.mnHandedNs;
    }
    SDL_UnlockTexture(rNative.mpTexture);

    const SDL_Rect aDest = {aView.nX, aView.nY, aSize.Width() * aView.nScale, aSize.Height() * aView.nScale};
    // The bars exist only when the zoomed picture leaves some of the output uncovered; a clear of the
    // whole output costs as much as the copy.
    if (aDest.x > 0 || aDest.y > 0 || aDest.w < nOutW || aDest.h < nOutH) {
        SDL_SetRenderDrawColor(rNative.mpRenderer, 0, 0, 0, 255);
        SDL_RenderClear(rNative.mpRenderer);
    }
    SDL_RenderCopy(rNative.mpRenderer, rNative.mpTexture, nullptr, &aDest);
    SDL_RenderPresent(rNative.mpRenderer);
    NoteShown(rNative, nHanded);
}

void SdlBackend::Impl::NoteShown(SdlNative& rNative, uint64_t nHandedNs) {
    const uint64_t nShown = MonotonicNs();
    {
        std::lock_guard<std::mutex> aHandoff(maHandoffLock);
        rNative.mnShownHandedNs = nHandedNs;
        rNative.mnShownNs = nShown;
    }
    rNative.mbPresented = true;
}

void SdlBackend::Impl::NextPresentInterval() {
    const uint64_t nDue = mnCadenceUs + mnRefreshUs;
    // At least 1: 0 would mean no limit at all.
    mnPresentInterval = std::max<uint64_t>(1, nDue / 1000);
    mnCadenceUs = nDue % 1000;
}

void SdlBackend::Impl::Draw(SdlNative& rNative) {
    rNative.mbRedraw = false;
    const Window& rWin = *rNative.mpWindow;
    const Size aSize = rWin.GetOutputSizePixel();
    if (aSize.Width() <= 0 || aSize.Height() <= 0)
        return;
    rNative.maPicture.Compose(rWin, rNative.maPictureLock, MonotonicNs());
    {
        std::lock_guard<std::mutex> aHandoff(maHandoffLock);
        rNative.mbQueued = true;
        mbAnyQueued = true;
        mbRoundOpen = maPresentThread.joinable();
    }
    maHandoffCv.notify_one();
}

void SdlBackend::Impl::DrawPending() {
    for (auto& [nId, pNative] : maWindows) {
        if (!pNative->mbRedraw || !pNative->mbPresented)
            continue;
        // What the display shows of the window may be gone or in the wrong place: all of it goes again.
        pNative->mbShowAll = true;
        Draw(*pNative);
        if (!maPresentThread.joinable()) {
            Unqueue(*pNative);
            Show(*pNative);
        }
    }
}

void SdlBackend::Impl::Unqueue(SdlNative& rNative) {
    std::lock_guard<std::mutex> aHandoff(maHandoffLock);
    rNative.mbQueued = false;
}

bool SdlBackend::Impl::StartPresenter() {
    if (maPresentThread.joinable())
        return true;
    // Without a display descriptor the loop waits inside SDL, holding the SDL lock: pictures are then
    // shown at once.
    ProbeDisplayFd();
    if (mnDisplayFd < 0)
        return false;
    if (mnPresentDoneFd < 0)
        mnPresentDoneFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (mnPresentDoneFd < 0)
        return false;
    try {
        // Started with the stop signals blocked (they are, outside the loop's wait), so that only the
        // loop's thread takes them.
        maPresentThread = std::thread([this] { PresentLoop(); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void SdlBackend::Impl::StopPresenter() {
    if (maPresentThread.joinable()) {
        {
            std::lock_guard<std::mutex> aHandoff(maHandoffLock);
            mbPresentStop = true;
        }
        maHandoffCv.notify_one();
        maPresentThread.join();
    }
    mbRoundOpen = false;
    if (mnPresentDoneFd >= 0)
        close(mnPresentDoneFd);
    mnPresentDoneFd = -1;
}

void SdlBackend::Impl::PresentLoop() {
    for (;;) {
        {
            std::unique_lock<std::mutex> aHandoff(maHandoffLock);
            maHandoffCv.wait(aHandoff, [this] { return mbPresentStop || mbAnyQueued; });
            if (mbPresentStop)
                return;
            mbAnyQueued = false;
        }
        // Input that came while the thread had the connection: the loop is to read it now.
        bool bInputWaits = false;
        {
            // The windows are made and destroyed by the loop with this lock: the list stays as it is.
            std::lock_guard<std::recursive_mutex> aSdl(maSdlLock);
            for (auto& [nId, pNative] : maWindows) {
                {
                    std::lock_guard<std::mutex> aHandoff(maHandoffLock);
                    if (!pNative->mbQueued)
                        continue;
                    pNative->mbQueued = false;
                }
                Show(*pNative);
            }
            // Waiting for the server's replies reads the events that came before them.
            bInputWaits = mbLoopOnFrames && (SdlDisplayHasQueued(mpDisplay) || SocketReadable());
        }
        {
            // A picture queued meanwhile keeps the round open: the thread shows it next.
            std::lock_guard<std::mutex> aHandoff(maHandoffLock);
            if (!mbAnyQueued)
                mbRoundOpen = false;
        }
        // A loop that sleeps until a frame reads the display at its wake anyway, unless input came
        // during the round (it does not look while one is open). It sets the flag before it looks at
        // mbRoundOpen, the thread clears that before it looks at the flag: one of them sees the other.
        if (mbLoopOnFrames && !bInputWaits)
            continue;
        const uint64_t nOne = 1;
        [[maybe_unused]] const ssize_t nWritten = write(mnPresentDoneFd, &nOne, sizeof nOne);
    }
}

void SdlBackend::Present(NativeWindow* pBase, const Window& /*rTop*/) {
    auto* pNative = static_cast<SdlNative*>(pBase);
    if (!pNative || !pNative->mpSdl)
        return;
    Impl& r = *mpImpl;
    r.NextPresentInterval();
    r.mnPresentDueNs = (GetMonotonicMs() + r.mnPresentInterval) * 1000000ull;
    // A window's first picture is shown before this returns, so that it is on the screen as soon as the
    // program can have it there.
    if (pNative->mbPresented && r.StartPresenter()) {
        r.Draw(*pNative);
        return;
    }
    // Without a thread (or for the first picture) the picture is shown at once.
    std::lock_guard<std::recursive_mutex> aSdl(r.maSdlLock);
    r.Draw(*pNative);
    r.Unqueue(*pNative);
    r.Show(*pNative);
}

bool SdlBackend::GetShown(NativeWindow* pBase, uint64_t& rHandedNs, uint64_t& rShownNs) {
    auto* pNative = static_cast<SdlNative*>(pBase);
    if (!pNative)
        return false;
    std::lock_guard<std::mutex> aHandoff(mpImpl->maHandoffLock);
    if (pNative->mnShownNs == 0)
        return false;
    rHandedNs = pNative->mnShownHandedNs;
    rShownNs = pNative->mnShownNs;
    return true;
}
