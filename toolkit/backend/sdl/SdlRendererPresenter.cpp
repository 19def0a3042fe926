// The renderer way (SdlPresenter.h), for a window whose surface cannot take the pictures' pixels: all of
// each picture is zoomed into a streaming texture, which SDL's renderer converts and copies to the
// window. The renderer is the one SDL_RENDER_DRIVER names, else SDL's software renderer (the backend's
// default hint).
#include <SDL.h>

#include "backend/sdl/SdlBackend.h"
#include "backend/sdl/SdlPicture.h"
#include "backend/sdl/SdlPresenter.h"

namespace {

class RendererPresenter : public SdlPresenter {
public:
    explicit RendererPresenter(SDL_Renderer* pRenderer) : mpRenderer(pRenderer) {}
    ~RendererPresenter() override {
        if (mpTexture)
            SDL_DestroyTexture(mpTexture);
        SDL_DestroyRenderer(mpRenderer);
    }
    RendererPresenter(const RendererPresenter&) = delete;
    RendererPresenter& operator=(const RendererPresenter&) = delete;

    SdlShown Show(SdlPicture& rPicture, SdlPictureLock& rLock, bool bAll) override;

private:
    SDL_Renderer* mpRenderer;
    // The last picture, already zoomed to the size it shows at (mnTextureZoom): the renderer then copies
    // it one to one, which costs a fraction of its own per-pixel scaling.
    SDL_Texture* mpTexture = nullptr;
    Size maTextureSize; // the picture's size in it
    int32_t mnTextureZoom = 1;
};

SdlShown RendererPresenter::Show(SdlPicture& rPicture, SdlPictureLock& rLock, bool /*bAll: always all*/) {
    SdlShown aShown;
    if (SdlWindowTooLarge(SDL_RenderGetWindow(mpRenderer), aShown.aWhy))
        return aShown;
    Size aSize;
    {
        std::lock_guard<SdlPictureLock> aPictureLock(rLock);
        aSize = rPicture.maSize;
    }
    if (aSize.Width() <= 0 || aSize.Height() <= 0)
        return aShown;
    int nOutW = 0, nOutH = 0;
    SDL_GetRendererOutputSize(mpRenderer, &nOutW, &nOutH);
    const SdlBackend::Viewport aView = SdlBackend::FitViewport(Size(nOutW, nOutH), aSize);
    const int32_t nZoomedW = aSize.Width() * aView.nScale, nZoomedH = aSize.Height() * aView.nScale;
    if (!mpTexture || aSize != maTextureSize || aView.nScale != mnTextureZoom) {
        if (mpTexture)
            SDL_DestroyTexture(mpTexture);
        mpTexture = SDL_CreateTexture(mpRenderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                      nZoomedW, nZoomedH);
        maTextureSize = aSize;
        mnTextureZoom = aView.nScale;
        if (!mpTexture)
            return aShown;
    }
    void* pTexels = nullptr;
    int nPitch = 0;
    if (SDL_LockTexture(mpTexture, nullptr, &pTexels, &nPitch) != 0)
        return aShown;
    {
        std::lock_guard<SdlPictureLock> aPictureLock(rLock);
        // The loop gave the picture a new size meanwhile: it queued that one too, and the next round
        // shows it with a texture to fit.
        if (rPicture.maSize != aSize) {
            SDL_UnlockTexture(mpTexture);
            return aShown;
        }
        rPicture.ZoomPart(SDL_Rect{0, 0, aSize.Width(), aSize.Height()}, 0, 0, aView.nScale,
                          static_cast<uint8_t*>(pTexels), size_t(nPitch), nZoomedW, nZoomedH);
        rPicture.TakeChanges();
        aShown.nHandedNs = rPicture.mnHandedNs;
    }
    SDL_UnlockTexture(mpTexture);

    const SDL_Rect aDest = {aView.nX, aView.nY, nZoomedW, nZoomedH};
    // The bars exist only when the zoomed picture leaves some of the output uncovered; a clear of the
    // whole output costs as much as the copy.
    if (aDest.x > 0 || aDest.y > 0 || aDest.w < nOutW || aDest.h < nOutH) {
        SDL_SetRenderDrawColor(mpRenderer, 0, 0, 0, 255);
        SDL_RenderClear(mpRenderer);
    }
    SDL_RenderCopy(mpRenderer, mpTexture, nullptr, &aDest);
    SDL_RenderPresent(mpRenderer);
    aShown.eResult = SdlShown::Result::Shown;
    aShown.aPicture = aSize;
    return aShown;
}

} // namespace

std::unique_ptr<SdlPresenter> SdlMakeRendererPresenter(SDL_Window* pWindow, std::string& rWhy) {
    rWhy.clear();
    if (!pWindow)
        return nullptr;
    SDL_Renderer* pRenderer = SDL_CreateRenderer(pWindow, -1, SDL_RENDERER_ACCELERATED);
    if (!pRenderer)
        pRenderer = SDL_CreateRenderer(pWindow, -1, SDL_RENDERER_SOFTWARE);
    if (!pRenderer) {
        rWhy = SDL_GetError();
        return nullptr;
    }
    return std::make_unique<RendererPresenter>(pRenderer);
}
