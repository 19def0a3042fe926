// Boxes appear whole. A box that the toolkit shows is not mapped at once: an empty window would show for
// a frame (or longer, while a window manager frames it), at the place the manager gives a window whose
// frame it does not know yet, and then jump into the middle of its owner. It is mapped at its first
// present instead, once its picture is composed: placed with the frame the manager says it will get,
// and with that picture as its background, which the server paints the moment the window shows.
//
// The window under the box shows the state the box tells of: what the loop painted into it by the
// turn of the box's first picture (a field erased to its background, a status line with the new count)
// goes to the screen before the box appears, ahead of the present thread, and the box's picture then
// comes in the same turn. No frame shows the box over the window as it was before.
#include <SDL.h>

#include <algorithm>

#include "backend/sdl/SdlScreen.h"
#include "backend/sdl/SdlWindows.h"
#include "backend/sdl/SdlX11.h"
#include "backend/sdl/SdlX11Boxes.h"
#include "src/WindowInternal.h"
#include "toolkit/Window.h"

namespace {

// How long a window manager has to say which frame a box gets: those that answer do within 3 ms here;
// one that does not (fluxbox, which lists the request as supported) holds the box back this long, and
// its frame is then taken to be the last one measured.
constexpr uint32_t kFrameWaitMs = 50;

} // namespace

void SdlBackend::Impl::MapBox(SdlNative& rBox) {
    rBox.mbMapPending = false;
    SdlNative* pOwner = rBox.mpOwner;
    // The owner as the loop painted it for the box, on the screen first.
    if (pOwner && pOwner->mpSdl && pOwner->mbPresented) {
        Draw(*pOwner);
        Unqueue(*pOwner);
        Show(*pOwner);
    }
    // The frame: as the manager tells it, else as the last one measured.
    int32_t aFrame[4];
    if (!SdlFrameExtents(rBox.mpSdl, SdlHasWindowManager(rBox.mpSdl), aFrame, kFrameWaitMs))
        std::copy(mnLearnedBorder, mnLearnedBorder + 4, aFrame);
    if (pOwner && pOwner->mpSdl) {
        // The box's client area in the middle of its owner's, on the owner's screen; a manager puts the
        // frame's corner where the window is asked to go.
        int nX = 0, nY = 0;
        SdlBoxPlace(pOwner->mpSdl, rBox.mpSdl, aFrame, nX, nY);
        SdlMoveFrame(rBox.mpSdl, nX - aFrame[0], nY - aFrame[1]);
    }
    if (!rBox.mbFullscreen) {
        // Known now, so that the frame read back once the box shows moves nothing.
        std::copy(aFrame, aFrame + 4, rBox.mnBorder);
        std::copy(aFrame, aFrame + 4, mnLearnedBorder);
        rBox.mbBorderKnown = true;
        mbBorderLearned = true;
        WindowInternal::SetBorder(*rBox.mpWindow, aFrame[0], aFrame[1], aFrame[2], aFrame[3]);
    }
    {
        std::lock_guard<SdlPictureLock> aPictureLock(rBox.maPictureLock);
        const Size aSize = rBox.maPicture.maSize;
        int nOutW = 0, nOutH = 0;
        SDL_GetWindowSizeInPixels(rBox.mpSdl, &nOutW, &nOutH);
        const Viewport aView = FitViewport(Size(nOutW, nOutH), aSize);
        if (rBox.maPicture.maPixels.size() >= size_t(aSize.Width()) * size_t(aSize.Height()))
            SdlSetPictureBackground(rBox.mpSdl, rBox.maPicture.maPixels.data(), aSize.Width(), aSize.Height(),
                                    aView.nScale, aView.nX, aView.nY);
    }
    rBox.mbShown = true;
    if (!MapAndShow(rBox))
        return;
    ActivateDialog(rBox);
}
