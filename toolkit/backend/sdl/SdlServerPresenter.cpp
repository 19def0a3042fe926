// The X server way (SdlPresenter.h): the server keeps the picture unzoomed (SdlServerCopy.h) and
// composites the changed rectangles from it onto the window, zoomed, with black bars around: the
// process holds no zoomed copy. Where that copy is the picture's own shared memory, the picture's lock
// is held until the server has read the changed parts; else the lock goes once they are sent, before the
// composite. A refusal of the server fails the way: the backend takes the next one.
#include <vector>

#include "backend/sdl/SdlBackend.h"
#include "backend/sdl/SdlChanges.h"
#include "backend/sdl/SdlPicture.h"
#include "backend/sdl/SdlPresenter.h"
#include "backend/sdl/SdlServerCopy.h"

namespace {

class ServerPresenter : public SdlPresenter {
public:
    ServerPresenter(SDL_Window* pWindow, std::unique_ptr<SdlServerCopy> pCopy)
        : mpWindow(pWindow), mpCopy(std::move(pCopy)) {}

    SdlShown Show(SdlPicture& rPicture, SdlPictureLock& rLock, bool bAll) override;

private:
    SDL_Window* mpWindow;
    std::unique_ptr<SdlServerCopy> mpCopy;
    // What the window shows: its size, the picture's size and the zoom (0 x 0 before the first).
    Size maOut;
    Size maShownSize;
    int32_t mnShownZoom = 0;
    SdlChanges maChanges;
    std::vector<SDL_Rect> maSent;
};

SdlShown ServerPresenter::Show(SdlPicture& rPicture, SdlPictureLock& rLock, bool bAll) {
    SdlShown aShown;
    if (!mpCopy->Fits(mpWindow)) {
        // SDL put the window on another X window: the copy starts afresh there.
        mpCopy.reset();
        mpCopy = SdlServerCopy::Open(mpWindow, aShown.aWhy);
        maOut = Size();
        if (!mpCopy) {
            aShown.eResult = SdlShown::Result::Failed;
            return aShown;
        }
    }
    // The size SDL knows the window at, as its surface would have.
    int nOutW = 0, nOutH = 0;
    SDL_GetWindowSizeInPixels(mpWindow, &nOutW, &nOutH);
    const Size aOut(nOutW, nOutH);
    std::unique_lock<SdlPictureLock> aPictureLock(rLock);
    const Size aSize = rPicture.maSize;
    if (aSize.Width() <= 0 || aSize.Height() <= 0)
        return aShown;
    const SdlBackend::Viewport aView = SdlBackend::FitViewport(aOut, aSize);
    bAll =
        bAll || rPicture.mbAllChanged || aOut != maOut || aSize != maShownSize || aView.nScale != mnShownZoom;
    // The copy takes only what changed (all of it after a new size, even one the same as the copy's);
    // the pixels are read before the lock goes.
    const SDL_Rect aWhole = {0, 0, aSize.Width(), aSize.Height()};
    if (rPicture.mbAllChanged) {
        maSent.assign(1, aWhole);
    } else {
        maChanges.Find(rPicture.maChanged);
        maSent = maChanges.Rects();
    }
    mpCopy->Update(rPicture.maPixels.data(), aSize, rPicture.maPixels.SharedId(),
                   rPicture.maPixels.Generation(), maSent, aShown.aWhy);
    if (bAll)
        maSent.assign(1, aWhole);
    rPicture.TakeChanges();
    aShown.nHandedNs = rPicture.mnHandedNs;
    // The server zooms from a copy of its own without the picture's lock (the loop composes on
    // meanwhile); from the picture's shared memory with it, until it has.
    if (!mpCopy->IsShared())
        aPictureLock.unlock();
    std::string aWhy;
    const bool bShown = mpCopy->Composite(maSent, aView.nScale, aView.nX, aView.nY, aOut, bAll, aWhy);
    if (aPictureLock.owns_lock())
        aPictureLock.unlock();
    if (!bShown) {
        aShown.eResult = SdlShown::Result::Failed;
        aShown.aWhy = aWhy;
        return aShown;
    }
    maOut = aOut;
    maShownSize = aSize;
    mnShownZoom = aView.nScale;
    aShown.eResult = SdlShown::Result::Shown;
    aShown.aPicture = aSize;
    return aShown;
}

} // namespace

std::unique_ptr<SdlPresenter> SdlMakeServerPresenter(SDL_Window* pWindow, std::string& rWhy) {
    std::unique_ptr<SdlServerCopy> pCopy = SdlServerCopy::Open(pWindow, rWhy);
    if (!pCopy)
        return nullptr;
    return std::make_unique<ServerPresenter>(pWindow, std::move(pCopy));
}
