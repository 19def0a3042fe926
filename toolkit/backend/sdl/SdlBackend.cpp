// The SDL backend's birth and end, and its windows' making, showing and ending; their title and pointer.
// Where windows stand (geometry, frames, fullscreen, boxes), waiting, event translation and presenting
// live in files of their own.
#include "backend/sdl/SdlBackend.h"

#include <SDL.h>
#include <sys/prctl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "backend/sdl/SdlDrivers.h"
#include "backend/sdl/SdlGoneWindows.h"
#include "backend/sdl/SdlPresenter.h"
#include "backend/sdl/SdlScreen.h"
#include "backend/sdl/SdlWindows.h"
#include "backend/sdl/SdlX11.h"
#include "backend/sdl/SdlXErrors.h"
#include "src/WindowInternal.h"
#include "toolkit/Window.h"

namespace {

// Timer slack of the waiting thread: the kernel may defer a wake-up by this much to batch it.
constexpr unsigned long kTimerSlackNs = 1000;
// Room left for a window frame when the automatic zoom is chosen before any frame has been measured.
constexpr int32_t kFrameAllowanceWidth = 16;
constexpr int32_t kFrameAllowanceHeight = 48;
// How long a window manager has to map a window that is shown before that is told on standard error.
constexpr uint32_t kMapTimeoutMs = 10000;

bool gbBackendExists = false;

// SDL connects to the session bus when it starts (to keep the screen saver off while the game runs).
// With no bus announced, neither by DBUS_SESSION_BUS_ADDRESS nor as the bus socket in XDG_RUNTIME_DIR,
// the bus library would start one of its own for the display: a fork of the program and an exec of
// dbus-launch along the whole PATH, at every start, for a bus on which no screen saver listens and
// which outlives the game. SDL is then given an address that refuses at once, and goes on without a
// bus, as it does when none can be reached.
constexpr const char* kNoBusAddress = "unix:path=/dev/null";

bool NoSessionBus() {
    const char* pAddress = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (pAddress && *pAddress)
        return false;
    const char* pRuntime = std::getenv("XDG_RUNTIME_DIR");
    if (!pRuntime || !*pRuntime)
        return true;
    struct stat aStat {};
    return ::stat((std::string(pRuntime) + "/bus").c_str(), &aStat) != 0 || !S_ISSOCK(aStat.st_mode);
}

} // namespace

int32_t SdlBackend::Impl::FittingScale(const Size& rClient) const {
    SDL_Rect aUsable;
    if (SDL_GetDisplayUsableBounds(0, &aUsable) != 0)
        return 1;
    const int32_t nBorderW = mbBorderLearned ? mnLearnedBorder[0] + mnLearnedBorder[2] : kFrameAllowanceWidth;
    const int32_t nBorderH =
        mbBorderLearned ? mnLearnedBorder[1] + mnLearnedBorder[3] : kFrameAllowanceHeight;
    return FitScale(Size(aUsable.w, aUsable.h), rClient, nBorderW, nBorderH);
}

SdlBackend::SdlBackend(std::unique_ptr<Impl> pImpl) : mpImpl(std::move(pImpl)) {}

std::unique_ptr<SdlBackend> SdlBackend::Create(const Options& rOptions, std::string& rError) {
    if (rOptions.nScale < 0) {
        rError = "invalid scale " + std::to_string(rOptions.nScale) + " (must be 0 or more)";
        return nullptr;
    }
    if (gbBackendExists) {
        rError = "an SDL backend exists already";
        return nullptr;
    }
    auto pImpl = std::make_unique<Impl>();
    pImpl->maOptions = rOptions;

    // The stop signals are blocked before SDL starts any thread, so that only the waiting thread
    // receives them, inside its wait.
    pImpl->mpSignals = std::make_unique<SdlStopSignals>();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    // Every picture is drawn in software; presenting it is one integer zoom, straight into the window's
    // surface (on X11 an image in memory shared with the server), without loading an OpenGL stack,
    // which on a machine without a GPU is a software rasterizer of its own (some 100 MB and a thread
    // per core). Only a window whose surface cannot take the pictures goes through a renderer, which the
    // environment may choose (SDL_RENDER_DRIVER); SDL_FRAMEBUFFER_ACCELERATION may put the surface
    // itself on one.
    SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // A message box taking the focus must not iconify a fullscreen game window.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SdlPrepareVideoDriver();
    const bool bNoBus = NoSessionBus();
    if (bNoBus)
        setenv("DBUS_SESSION_BUS_ADDRESS", kNoBusAddress, 1);
    const int nInit = SDL_Init(SDL_INIT_VIDEO);
    if (bNoBus)
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    if (nInit != 0) {
        rError = std::string("cannot open the display: ") + SDL_GetError();
        return nullptr;
    }
    if (!SdlScreenTakesPictures(rError)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // No X error ends the game (SdlXErrors.h).
    SdlCatchXErrors();
    // The server's own key reports, to tell a held key from a new press across focus changes.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    pImpl->maIcon.LoadOrSay(rOptions.aIconPath);
    pImpl->mpPads = std::make_unique<SdlPads>();
    pImpl->mpArrow = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    pImpl->mpHand = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
    SDL_DisplayMode aMode;
    if (SDL_GetCurrentDisplayMode(0, &aMode) == 0 && aMode.refresh_rate > 0)
        pImpl->mnRefreshUs = (2000000 / static_cast<uint64_t>(aMode.refresh_rate) + 1) / 2;
    pImpl->NextPresentInterval();
    pImpl->mnOldSlack = static_cast<unsigned long>(prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0));
    prctl(PR_SET_TIMERSLACK, kTimerSlackNs, 0, 0, 0);
    gbBackendExists = true;
    return std::unique_ptr<SdlBackend>(new SdlBackend(std::move(pImpl)));
}

SdlBackend::~SdlBackend() {
    Impl& r = *mpImpl;
    r.StopPresentThread();
    // Windows still alive keep their records (the toolkit frees them); only their SDL side goes now.
    while (!r.maWindows.empty())
        r.Unrealize(*r.maWindows.begin()->second);
    prctl(PR_SET_TIMERSLACK, r.mnOldSlack, 0, 0, 0);
    SDL_FreeCursor(r.mpHand);
    SDL_FreeCursor(r.mpArrow);
    r.mpPads.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    r.mpSignals.reset();
    gbBackendExists = false;
}

NativeWindow* SdlBackend::CreateNative(Window& rWindow) {
    // The SDL window is made when the window is first shown, at its size and place by then: a window
    // resized after it exists can show a frame at the old size until the server confirms the new one.
    auto* pNative = new SdlNative;
    pNative->mpWindow = &rWindow;
    pNative->maClient = rWindow.GetOutputSizePixel();
    pNative->maTitle = rWindow.GetText();
    return pNative;
}

bool SdlBackend::Impl::Realize(SdlNative& rNative) {
    if (rNative.mpSdl)
        return true;
    const int32_t nScale = ScaleFor(rNative.maClient);
    int nX = SDL_WINDOWPOS_UNDEFINED, nY = SDL_WINDOWPOS_UNDEFINED;
    if (rNative.mbGeometrySet) {
        // SDL places the client area; the frame lies the border widths above and left of it.
        nX = rNative.maOuterPos.X() * nScale + mnLearnedBorder[0];
        nY = rNative.maOuterPos.Y() * nScale + mnLearnedBorder[1];
    }
    // A window with a parent (a message box) is a dialog of the parent's window; any other is a main
    // window, which the user may resize: the picture then zooms to fit.
    Window* pParent = rNative.mpWindow->GetParent();
    Window* pOwnerTop = pParent ? pParent->GetTopLevel() : nullptr;
    auto* pOwner = pOwnerTop ? static_cast<SdlNative*>(WindowInternal::GetNative(*pOwnerTop)) : nullptr;
    const bool bDialog = pParent != nullptr;
    const Uint32 nFlags = SDL_WINDOW_HIDDEN | (bDialog ? SDL_WINDOW_SKIP_TASKBAR : SDL_WINDOW_RESIZABLE);
    const int nW = std::max(1, rNative.maClient.Width() * nScale);
    const int nH = std::max(1, rNative.maClient.Height() * nScale);
    rNative.mpSdl = SDL_CreateWindow(rNative.maTitle.GetBuffer(), nX, nY, nW, nH, nFlags);
    if (!rNative.mpSdl) {
        SDL_Log("cannot create a window: %s", SDL_GetError());
        return false;
    }
    maIcon.SetOn(rNative.mpSdl);
    if (bDialog) {
        // All of it before the window is mapped: a window manager reads the type when it maps.
        SdlMarkAsDialog(rNative.mpSdl);
        // The owner's window becomes its transient parent, by which the desktop centres it over it and
        // keeps it above. A Wayland window has no toplevel to take a parent while it is hidden: there
        // the parent is given at each show.
        if (pOwner && pOwner->mpSdl) {
            rNative.mpOwner = pOwner;
            rNative.mbParentAtShow = SDL_SetWindowModalFor(rNative.mpSdl, pOwner->mpSdl) != 0;
        }
    } else {
        SDL_SetWindowMinimumSize(rNative.mpSdl, std::max(1, rNative.maClient.Width()),
                                 std::max(1, rNative.maClient.Height()));
    }
    {
        // Where the X server can map it, the picture is composed in memory it reads the changed parts
        // from (SdlX11.h); from its next size on, which is its first.
        std::lock_guard<SdlPictureLock> aPictureLock(rNative.maPictureLock);
        rNative.maPicture.maPixels.SetShared(SdlCanSharePictures(rNative.mpSdl));
    }
    rNative.mnId = SDL_GetWindowID(rNative.mpSdl);
    maWindows[rNative.mnId] = &rNative;
    SdlWatchWindow(rNative.mpSdl);
    return true;
}

void SdlBackend::Impl::Unrealize(SdlNative& rNative) {
    if (!rNative.mpSdl)
        return;
    Unqueue(rNative);
    maWindows.erase(rNative.mnId);
    rNative.mpOwner = nullptr;
    for (auto& [nId, pOther] : maWindows) {
        if (pOther->mpOwner == &rNative)
            pOther->mpOwner = nullptr;
    }
    // What the way of presenting holds goes before the window it shows on.
    rNative.mpPresenter.reset();
    rNative.mnWay = 0;
    SdlDestroyWindow(rNative.mpSdl);
    rNative.mpSdl = nullptr;
    rNative.maShownSize = Size();
    rNative.mbShowAll = true;
}

void SdlBackend::DestroyNative(NativeWindow* pBase) {
    std::lock_guard<std::recursive_mutex> aSdl(mpImpl->maSdlLock);
    mpImpl->CalledSdl();
    auto* pNative = static_cast<SdlNative*>(pBase);
    if (!pNative)
        return;
    mpImpl->Unrealize(*pNative);
    delete pNative;
}

void SdlBackend::ShowNative(NativeWindow* pBase, bool bVisible) {
    std::lock_guard<std::recursive_mutex> aSdl(mpImpl->maSdlLock);
    mpImpl->CalledSdl();
    Impl& r = *mpImpl;
    auto* pNative = static_cast<SdlNative*>(pBase);
    if (!pNative)
        return;
    if (!bVisible) {
        pNative->mbShown = false;
        pNative->mbMapPending = false;
        if (pNative->mpSdl)
            SdlHideWindow(pNative->mpSdl);
        return;
    }
    const bool bFirst = r.mnScale == 0 && pNative->maClient.Width() > 0 && pNative->maClient.Height() > 0;
    if (bFirst) {
        // The first window shown fixes the zoom for all, so that every window shows at one scale. A zoom
        // asked for that would not fit the screen is brought down to the largest that does.
        r.mnScale = r.ScaleFor(pNative->maClient);
        const int32_t nFit = r.FittingScale(pNative->maClient);
        SDL_Rect aUsable;
        if (r.mnScale > nFit && SDL_GetDisplayUsableBounds(0, &aUsable) == 0) {
            std::fprintf(stderr, "quorvan: --scale %d does not fit the screen (%d x %d): using %d\n",
                         int(r.mnScale), aUsable.w, aUsable.h, int(nFit));
            r.mnScale = nFit;
        }
    }
    if (!r.Realize(*pNative))
        return;
    // A window manager takes the fullscreen state from a window before it maps; without one the
    // backend covers the screen with the window once it is shown.
    const bool bWindowManager = SdlHasWindowManager(pNative->mpSdl);
    const bool bStartFullscreen =
        bFirst && (r.maOptions.bFullscreen ||
                   (bWindowManager && !pNative->mpOwner &&
                    SdlStartFullscreenToFit(pNative->maClient, kFrameAllowanceWidth, kFrameAllowanceHeight)));
    // An X window of a box shows whole: mapped once it is placed and its first picture is composed
    // (MapBox). A Wayland surface shows nothing before its first picture anyway.
    if (pNative->mpOwner && SdlGetDisplay(pNative->mpSdl)) {
        pNative->mbMapPending = true;
        return;
    }
    if (bStartFullscreen && bWindowManager)
        r.SetFullscreen(*pNative, true);
    if (pNative->mpOwner)
        r.CentreDialog(*pNative);
    pNative->mbShown = true;
    if (!r.MapAndShow(*pNative))
        return;
    if (bStartFullscreen && !bWindowManager)
        r.SetFullscreen(*pNative, true);
    if (pNative->mpOwner)
        r.ActivateDialog(*pNative);
    r.UpdateFrame(*pNative);
}

bool SdlBackend::Impl::MapAndShow(SdlNative& rNative) {
    // The window is mapped first, so that SDL finds it mapped and does not wait for it: under a window
    // manager that missed the request it would wait for ever. A manager that is starting may not have
    // announced itself yet, so this is done with or without one. A stop signal (blocked here, let in
    // between the requests) ends the wait, and the loop then ends the program.
    const auto StopAsked = [this] {
        return mpSignals->LetIn() != 0;
    };
    if (!SdlMapWindow(rNative.mpSdl, kMapTimeoutMs, StopAsked)) {
        if (SdlStopSignals::Pending())
            return false;
        std::fprintf(stderr,
                     "quorvan: the window manager has not shown the window in %u s; asking it again\n",
                     unsigned(kMapTimeoutMs / 1000));
        if (!SdlMapWindow(rNative.mpSdl, UINT32_MAX, StopAsked))
            return false;
    }
    SDL_ShowWindow(rNative.mpSdl);
    if (rNative.mbParentAtShow && rNative.mpOwner && rNative.mpOwner->mpSdl)
        SDL_SetWindowModalFor(rNative.mpSdl, rNative.mpOwner->mpSdl);
    return true;
}

void SdlBackend::FocusNative(NativeWindow* pBase) {
    std::lock_guard<std::recursive_mutex> aSdl(mpImpl->maSdlLock);
    mpImpl->CalledSdl();
    auto* pNative = static_cast<SdlNative*>(pBase);
    if (!pNative || !pNative->mpSdl)
        return;
    const Uint32 nFlags = SDL_GetWindowFlags(pNative->mpSdl);
    if ((nFlags & SDL_WINDOW_SHOWN) && !(nFlags & SDL_WINDOW_INPUT_FOCUS))
        mpImpl->Focus(*pNative);
}

void SdlBackend::SetNativeTitle(NativeWindow* pBase, const String& rTitle) {
    std::lock_guard<std::recursive_mutex> aSdl(mpImpl->maSdlLock);
    mpImpl->CalledSdl();
    auto* pNative = static_cast<SdlNative*>(pBase);
    if (!pNative)
        return;
    pNative->maTitle = rTitle;
    if (pNative->mpSdl)
        SDL_SetWindowTitle(pNative->mpSdl, rTitle.GetBuffer());
}

void SdlBackend::SetNativePointer(NativeWindow* pBase, const Pointer& rPointer) {
    std::lock_guard<std::recursive_mutex> aSdl(mpImpl->maSdlLock);
    mpImpl->CalledSdl();
    Impl& r = *mpImpl;
    auto* pNative = static_cast<SdlNative*>(pBase);
    if (!pNative)
        return;
    pNative->mnPointer = rPointer.GetStyle();
    if (pNative->mpSdl && SDL_GetMouseFocus() == pNative->mpSdl)
        SDL_SetCursor(pNative->mnPointer == POINTER_HAND ? r.mpHand : r.mpArrow);
}

uint64_t SdlBackend::GetPresentInterval() {
    return mpImpl->mnPresentInterval;
}
