// Presenting: the composed picture goes straight into the window's streaming texture, already zoomed,
// and the renderer copies the texture one to one into the window, with black bars around it.
#include <SDL.h>

#include "backend/sdl/SdlWindows.h"
#include "toolkit/Window.h"

SdlBackend::Viewport SdlBackend::Impl::ViewportIn(const SdlNative& rNative, const Size& rOutput) const {
    return FitViewport(rOutput, rNative.mpTexture ? rNative.maTextureSize : rNative.maClient);
}

void SdlBackend::Impl::Render(SdlNative& rNative) {
    if (!rNative.mpTexture)
        return;
    int nW = 0, nH = 0;
    SDL_GetRendererOutputSize(rNative.mpRenderer, &nW, &nH);
    const Viewport aView = ViewportIn(rNative, Size(nW, nH));
    const SDL_Rect aDest = {aView.nX, aView.nY, rNative.maTextureSize.Width() * aView.nScale,
                            rNative.maTextureSize.Height() * aView.nScale};
    // The bars exist only when the zoomed picture leaves some of the output uncovered; a clear of the
    // whole output costs as much as the copy.
    if (aDest.x > 0 || aDest.y > 0 || aDest.w < nW || aDest.h < nH) {
        SDL_SetRenderDrawColor(rNative.mpRenderer, 0, 0, 0, 255);
        SDL_RenderClear(rNative.mpRenderer);
    }
    SDL_RenderCopy(rNative.mpRenderer, rNative.mpTexture, nullptr, &aDest);
    SDL_RenderPresent(rNative.mpRenderer);
}

void SdlBackend::Present(NativeWindow* pBase, const Window& rTop) {
    auto* pNative = static_cast<SdlNative*>(pBase);
    if (!pNative || !pNative->mpSdl)
        return;
    const Size aSize = rTop.GetOutputSizePixel();
    if (aSize.Width() <= 0 || aSize.Height() <= 0)
        return;
    // The texture holds the picture already zoomed to the size it shows at: the renderer then copies
    // it one to one, which costs a fraction of its own per-pixel scaling.
    int nOutW = 0, nOutH = 0;
    SDL_GetRendererOutputSize(pNative->mpRenderer, &nOutW, &nOutH);
    const int32_t nZoom = FitViewport(Size(nOutW, nOutH), aSize).nScale;
    if (!pNative->mpTexture || aSize != pNative->maTextureSize || nZoom != pNative->mnTextureZoom) {
        if (pNative->mpTexture)
            SDL_DestroyTexture(pNative->mpTexture);
        pNative->mpTexture =
            SDL_CreateTexture(pNative->mpRenderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                              aSize.Width() * nZoom, aSize.Height() * nZoom);
        pNative->maTextureSize = aSize;
        pNative->mnTextureZoom = nZoom;
        if (!pNative->mpTexture)
            return;
    }
    void* pTexels = nullptr;
    int nPitch = 0;
    if (SDL_LockTexture(pNative->mpTexture, nullptr, &pTexels, &nPitch) != 0)
        return;
    rTop.ComposeZoomed(static_cast<uint8_t*>(pTexels), size_t(nPitch), nZoom);
    SDL_UnlockTexture(pNative->mpTexture);
    mpImpl->Render(*pNative);
}
