// Where windows stand: fullscreen on and off (with a window manager granting it, or the window covering
// the screen itself without one), and boxes as dialogs of their owner window, centred over it and kept
// above it with the keyboard.
#include <SDL.h>

#include <algorithm>

#include "backend/sdl/SdlWindows.h"
#include "backend/sdl/SdlX11.h"
#include "backend/sdl/SdlXErrors.h"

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
    int nX = 0, nY = 0, nW = 0, nH = 0, nDialogW = 0, nDialogH = 0;
    SDL_GetWindowPosition(rDialog.mpOwner->mpSdl, &nX, &nY);
    SDL_GetWindowSize(rDialog.mpOwner->mpSdl, &nW, &nH);
    SDL_GetWindowSize(rDialog.mpSdl, &nDialogW, &nDialogH);
    SDL_SetWindowPosition(rDialog.mpSdl, nX + (nW - nDialogW) / 2, nY + (nH - nDialogH) / 2);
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
