// Presenting: the loop composes the window's picture at the toolkit's size and hands it to the present
// thread, which zooms it straight into the window's streaming texture, by the largest integer factor
// that fits the window as it is then, and has the renderer copy the texture one to one into the
// window, with black bars around it. Showing a picture waits for the display to copy it (about a
// millisecond for a zoomed screenful); on its own thread that wait holds up neither the frames nor the
// reading of input. A picture the thread has not taken yet when the next one comes is replaced by it.
// A window that was exposed, resized or switched to or from fullscreen is drawn again the same way
// from its toolkit window, without the loop's help.
#include <SDL.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <system_error>
#include <utility>

#include "backend/sdl/SdlWindows.h"
#include "toolkit/Window.h"

namespace {

uint64_t NowNs() {
    timespec aTs;
    clock_gettime(CLOCK_MONOTONIC, &aTs);
    return uint64_t(aTs.tv_sec) * 1000000000ull + uint64_t(aTs.tv_nsec);
}

// Writes rPicture zoomed by nZoom into pDest, whose rows lie nPitch bytes apart: each pixel becomes
// an nZoom x nZoom square.
void Zoom(const SdlNative::Picture& rPicture, int32_t nZoom, uint8_t* pDest, size_t nPitch) {
    const int32_t nW = rPicture.aSize.Width();
    const size_t nRowBytes = size_t(nW) * size_t(nZoom) * sizeof(uint32_t);
    for (int32_t y = 0; y < rPicture.aSize.Height(); ++y) {
        const uint32_t* pSrc = rPicture.aPixels.data() + size_t(y) * size_t(nW);
        uint8_t* pRow = pDest + size_t(y) * size_t(nZoom) * nPitch;
        uint32_t* pOut = reinterpret_cast<uint32_t*>(pRow);
        if (nZoom == 1)
            std::memcpy(pOut, pSrc, nRowBytes);
        else if (nZoom == 2)
            for (int32_t x = 0; x < nW; ++x)
                pOut[2 * x] = pOut[2 * x + 1] = pSrc[x];
        else
            for (int32_t x = 0; x < nW; ++x)
                std::fill(pOut + size_t(x) * size_t(nZoom), pOut + size_t(x + 1) * size_t(nZoom), pSrc[x]);
        for (int32_t k = 1; k < nZoom; ++k)
            std::memcpy(pRow + size_t(k) * nPitch, pRow, nRowBytes);
    }
}

} // namespace

SdlBackend::Viewport SdlBackend::Impl::ViewportIn(const SdlNative& rNative, const Size& rOutput) const {
    return FitViewport(rOutput, rNative.mpTexture ? rNative.maTextureSize : rNative.maClient);
}

void SdlBackend::Impl::Show(SdlNative& rNative) {
    const SdlNative::Picture& rPicture = rNative.maFront;
    const Size aSize = rPicture.aSize;
    if (!rNative.mpSdl || aSize.Width() <= 0 || aSize.Height() <= 0)
        return;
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
    Zoom(rPicture, aView.nScale, static_cast<uint8_t*>(pTexels), size_t(nPitch));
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
    const uint64_t nShown = NowNs();
    {
        std::lock_guard<std::mutex> aHandoff(maHandoffLock);
        rNative.mnShownHandedNs = rPicture.nHandedNs;
        rNative.mnShownNs = nShown;
    }
    rNative.mbPresented = true;
}

void SdlBackend::Impl::Draw(SdlNative& rNative) {
    rNative.mbRedraw = false;
    const Window& rWin = *rNative.mpWindow;
    const Size aSize = rWin.GetOutputSizePixel();
    if (aSize.Width() <= 0 || aSize.Height() <= 0)
        return;
    SdlNative::Picture& rBack = rNative.maBack;
    rBack.nHandedNs = NowNs();
    // The buffers take memory only when the window's size changes.
    rBack.aPixels.resize(size_t(aSize.Width()) * size_t(aSize.Height()));
    rBack.aSize = aSize;
    rWin.ComposeZoomed(reinterpret_cast<uint8_t*>(rBack.aPixels.data()),
                       size_t(aSize.Width()) * sizeof(uint32_t), 1);
    {
        std::lock_guard<std::mutex> aHandoff(maHandoffLock);
        std::swap(rNative.maBack, rNative.maMid);
        rNative.mbQueued = true;
        mbAnyQueued = true;
    }
    maHandoffCv.notify_one();
}

void SdlBackend::Impl::DrawPending() {
    for (auto& [nId, pNative] : maWindows) {
        if (!pNative->mbRedraw || !pNative->mbPresented)
            continue;
        Draw(*pNative);
        if (!maPresentThread.joinable()) {
            Unqueue(*pNative);
            std::swap(pNative->maMid, pNative->maFront);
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
        {
            // The windows are made and destroyed by the loop with this lock: the list stays as it is.
            std::lock_guard<std::recursive_mutex> aSdl(maSdlLock);
            for (auto& [nId, pNative] : maWindows) {
                {
                    std::lock_guard<std::mutex> aHandoff(maHandoffLock);
                    if (!pNative->mbQueued)
                        continue;
                    std::swap(pNative->maMid, pNative->maFront);
                    pNative->mbQueued = false;
                }
                Show(*pNative);
            }
        }
        const uint64_t nOne = 1;
        [[maybe_unused]] const ssize_t nWritten = write(mnPresentDoneFd, &nOne, sizeof nOne);
    }
}

void SdlBackend::Present(NativeWindow* pBase, const Window& /*rTop*/) {
    auto* pNative = static_cast<SdlNative*>(pBase);
    if (!pNative || !pNative->mpSdl)
        return;
    Impl& r = *mpImpl;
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
    std::swap(pNative->maMid, pNative->maFront);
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
