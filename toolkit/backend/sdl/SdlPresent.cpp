// Presenting: the composed picture goes straight into the window's streaming texture, already zoomed
// to the largest integer factor that fits the window as it is now, and the renderer copies the texture
// one to one into the window, with black bars around it. A window that was exposed, resized or switched
// to or from fullscreen is drawn again the same way from its toolkit window, without the loop's help.
#include <SDL.h>

#include "backend/sdl/SdlWindows.h"
#include "toolkit/Window.h"

SdlBackend::Viewport SdlBackend::Impl::ViewportIn(const SdlNative& rNative, const Size& rOutput) const {
    return FitViewport(rOutput, rNative.mpTexture ? rNative.maTextureSize : rNative.maClient);
}

void SdlBackend::Impl::Draw(SdlNative& rNative) {
    rNative.mbRedraw = false;
    if (!rNative.mpSdl)
        return;
    const Size aSize = rNative.mpWindow->GetOutputSizePixel();
    if (aSize.Width() <= 0 || aSize.Height() <= 0)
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
    rNative.mpWindow->ComposeZoomed(static_cast<uint8_t*>(pTexels), size_t(nPitch), aView.nScale);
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
    rNative.mbPresented = true;
}

void SdlBackend::Impl::DrawPending() {
    for (auto& [nId, pNative] : maWindows) {
        if (pNative->mbRedraw && pNative->mbPresented)
            Draw(*pNative);
    }
}

void SdlBackend::Present(NativeWindow* pBase, const Window& /*rTop*/) {
    auto* pNative = static_cast<SdlNative*>(pBase);
    if (pNative)
        mpImpl->Draw(*pNative);
}
