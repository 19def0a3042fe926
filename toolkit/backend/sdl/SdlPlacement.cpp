// Where windows stand: the zoom, sizes and frame positions passed to SDL and read back from the window
// manager, the screen as the toolkit sees it, fullscreen on and off (with a window manager granting it,
// or the window covering the screen itself without one), and boxes as dialogs of their owner window,
// centred over it and kept above it with the keyboard.
#include <SDL.h>

#include <algorithm>

#include "backend/sdl/SdlScreen.h"
#include "backend/sdl/SdlWindows.h"
#include "backend/sdl/SdlX11.h"
#include "backend/sdl/SdlXErrors.h"
#include "src/WindowInternal.h"
#include "toolkit/Window.h"

void SdlBackend::Impl::SetFullscreen(SdlNative& rNative, bool bFullscreen) {
    if (SdlHasWindowManager(rNative.mpSdl) || !rNative.mbShown) {
        if (SDL_SetWindowFullscreen(rNative.mpSdl, bFullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
            return;
    } else if (bFullscreen) {
        // Without a window manager nobody grants fullscreen (SDL would only believe it had it): the window
        // covers the screen itself, and goes back to its place and size afterwards.
        SDL_Rect aScreen;
        if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(rNative.mpSdl)), &aScreen) != 0)
            return;
        SDL_GetWindowPosition(rNative.mpSdl, &rNative.maWindowed.x, &rNative.maWindowed.y);
        SDL_GetWindowSize(rNative.mpSdl, &rNative.maWindowed.w, &rNative.maWindowed.h);
        SDL_SetWindowPosition(rNative.mpSdl, aScreen.x, aScreen.y);
        SDL_SetWindowSize(rNative.mpSdl, aScreen.w, aScreen.h);
        SDL_RaiseWindow(rNative.mpSdl);
    } else {
        SDL_SetWindowSize(rNative.mpSdl, rNative.maWindowed.w, rNative.maWindowed.h);
        SDL_SetWindowPosition(rNative.mpSdl, rNative.maWindowed.x, rNative.maWindowed.y);
    }
    rNative.mbFullscreen = bFullscreen;
    if (!rNative.mpOwner)
        mbMainFullscreen = bFullscreen;
    rNative.mbRedraw = true;
    // A box over the window stays over it, in the middle of what the window covers now.
    if (SdlNative* pDialog = ShownDialogOf(rNative)) {
        CentreDialog(*pDialog);
        ActivateDialog(*pDialog);
    }
}

bool SdlBackend::WasFullscreen() const {
    return mpImpl->mbMainFullscreen;
}

SdlNative& SdlBackend::Impl::MainOf(SdlNative& rNative) const {
    SdlNative* p = &rNative;
    while (p->mpOwner)
        p = p->mpOwner;
    return *p;
}

SdlNative* SdlBackend::Impl::ShownDialogOf(const SdlNative& rOwner) const {
    SdlNative* pFound = nullptr;
    for (auto& [nId, pNative] : maWindows) {
        if (pNative->mpOwner == &rOwner && pNative->mbShown)
            pFound = pNative;
    }
    return pFound;
}

void SdlBackend::Impl::CentreDialog(SdlNative& rDialog) {
    if (!rDialog.mpOwner || !rDialog.mpOwner->mpSdl)
        return;
    // A window partly off the screen would put the middle of it there too: the box stays on the
    // screen of its window, with the frame it has (none yet before a manager frames it).
    int nTop = 0, nLeft = 0, nBottom = 0, nRight = 0;
    if (SDL_GetWindowBordersSize(rDialog.mpSdl, &nTop, &nLeft, &nBottom, &nRight) != 0)
        nTop = nLeft = nBottom = nRight = 0;
    const int32_t aFrame[4] = {nLeft, nTop, nRight, nBottom};
    int nX = 0, nY = 0;
    SdlBoxPlace(rDialog.mpOwner->mpSdl, rDialog.mpSdl, aFrame, nX, nY);
    SDL_SetWindowPosition(rDialog.mpSdl, nX, nY);
}

void SdlBackend::Impl::ActivateDialog(SdlNative& rDialog) {
    // Raising asks a window manager to activate it too; without one, the keyboard is handed over here.
    SDL_RaiseWindow(rDialog.mpSdl);
    Focus(rDialog);
}

void SdlBackend::Impl::Focus(SdlNative& rNative) {
    // The server refuses the keyboard to a window it does not show yet (a manager may still be framing
    // it: mapped, in a frame that is not): asked again once it shows.
    if (!SdlIsViewable(rNative.mpSdl)) {
        rNative.mbFocusWanted = true;
        mbAnyFocusWanted = true;
        return;
    }
    rNative.mbFocusWanted = false;
    SDL_SetWindowInputFocus(rNative.mpSdl);
}

void SdlBackend::Impl::RetryFocus() {
    mbAnyFocusWanted = false;
    for (auto& [nId, pNative] : maWindows) {
        if (!pNative->mbFocusWanted)
            continue;
        if (!pNative->mbShown || (SDL_GetWindowFlags(pNative->mpSdl) & SDL_WINDOW_INPUT_FOCUS))
            pNative->mbFocusWanted = false;
        else
            Focus(*pNative);
    }
}

void SdlBackend::Impl::Unminimise(SdlNative& rDialog) {
    SdlNative& rMain = MainOf(rDialog);
    SDL_RestoreWindow(rMain.mpSdl);
    SDL_RestoreWindow(rDialog.mpSdl);
    ActivateDialog(rDialog);
    rMain.mbRedraw = true;
    rDialog.mbRedraw = true;
}

int32_t SdlBackend::Impl::ScaleFor(const Size& rClient) const {
    if (mnScale > 0)
        return mnScale;
    if (maOptions.nScale > 0)
        return maOptions.nScale;
    return FittingScale(rClient);
}

void SdlBackend::Impl::ApplySize(SdlNative& rNative) {
    const int32_t nScale = ScaleFor(rNative.maClient);
    if (!rNative.mpOwner && !rNative.mpWindow->GetParent())
        SDL_SetWindowMinimumSize(rNative.mpSdl, std::max(1, rNative.maClient.Width()),
                                 std::max(1, rNative.maClient.Height()));
    SDL_SetWindowSize(rNative.mpSdl, std::max(1, rNative.maClient.Width() * nScale),
                      std::max(1, rNative.maClient.Height() * nScale));
}

void SdlBackend::Impl::ApplyPos(SdlNative& rNative) {
    // SDL places the client area; the frame lies the border widths above and left of it.
    const int32_t nScale = ScaleFor(rNative.maClient);
    const int32_t* pBorder = rNative.mbBorderKnown ? rNative.mnBorder : mnLearnedBorder;
    SDL_SetWindowPosition(rNative.mpSdl, rNative.maOuterPos.X() * nScale + pBorder[0],
                          rNative.maOuterPos.Y() * nScale + pBorder[1]);
}

// Reads the frame's border widths and position back from SDL and tells the toolkit window what changed.
// A fullscreen window has no frame: the windowed values stay in force.
void SdlBackend::Impl::UpdateFrame(SdlNative& rNative) {
    if (rNative.mbFullscreen)
        return;
    int nTop = 0, nLeft = 0, nBottom = 0, nRight = 0;
    if (SDL_GetWindowBordersSize(rNative.mpSdl, &nTop, &nLeft, &nBottom, &nRight) == 0) {
        const int32_t aBorder[4] = {nLeft, nTop, nRight, nBottom};
        if (!rNative.mbBorderKnown || !std::equal(aBorder, aBorder + 4, rNative.mnBorder)) {
            std::copy(aBorder, aBorder + 4, rNative.mnBorder);
            std::copy(aBorder, aBorder + 4, mnLearnedBorder);
            rNative.mbBorderKnown = true;
            mbBorderLearned = true;
            WindowInternal::SetBorder(*rNative.mpWindow, nLeft, nTop, nRight, nBottom);
            // A window manager's frame is known only once the box is mapped; SDL places the client
            // area by it, so the box is centred again with it.
            if (rNative.mpOwner && rNative.mbShown)
                CentreDialog(rNative);
        }
    }
    int nX = 0, nY = 0;
    SDL_GetWindowPosition(rNative.mpSdl, &nX, &nY);
    // The frame's corner in zoomed screen coordinates, rounded down like a pointer position.
    const Viewport aFrame = {rNative.mnBorder[0], rNative.mnBorder[1], ScaleFor(rNative.maClient)};
    const Point aOuter = MapToClient(aFrame, nX, nY);
    if (aOuter != rNative.maOuterPos) {
        rNative.maOuterPos = aOuter;
        WindowInternal::SetPos(*rNative.mpWindow, aOuter);
    }
}

void SdlBackend::SetNativePosSize(NativeWindow* pBase, const Point& rOuterPos, const Size& rClientSize) {
    std::lock_guard<std::recursive_mutex> aSdl(mpImpl->maSdlLock);
    mpImpl->CalledSdl();
    Impl& r = *mpImpl;
    auto* pNative = static_cast<SdlNative*>(pBase);
    if (!pNative)
        return;
    // Only what changed is passed on: a position read back from the window manager is rounded to the
    // zoom, and writing it again would walk the frame by a pixel.
    if (rClientSize != pNative->maClient) {
        pNative->maClient = rClientSize;
        if (pNative->mpSdl)
            r.ApplySize(*pNative);
    }
    if (!pNative->mbGeometrySet || rOuterPos != pNative->maOuterPos) {
        pNative->maOuterPos = rOuterPos;
        pNative->mbGeometrySet = true;
        if (pNative->mpSdl)
            r.ApplyPos(*pNative);
    }
}

void SdlBackend::GetDefaultBorder(int32_t& rLeft, int32_t& rTop, int32_t& rRight, int32_t& rBottom) {
    // The frames of one window manager look alike: the last measured frame is the best guess.
    const int32_t* pBorder = mpImpl->mnLearnedBorder;
    rLeft = pBorder[0];
    rTop = pBorder[1];
    rRight = pBorder[2];
    rBottom = pBorder[3];
}

Size SdlBackend::GetScreenSize() {
    std::lock_guard<std::recursive_mutex> aSdl(mpImpl->maSdlLock);
    SDL_Rect aBounds;
    if (SDL_GetDisplayBounds(0, &aBounds) != 0)
        return Size(0, 0);
    const int32_t nScale = GetScale();
    return Size(aBounds.w / nScale, aBounds.h / nScale);
}

int32_t SdlBackend::GetScale() const {
    if (mpImpl->mnScale > 0)
        return mpImpl->mnScale;
    return mpImpl->maOptions.nScale > 0 ? mpImpl->maOptions.nScale : 1;
}
