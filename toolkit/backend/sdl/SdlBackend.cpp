#include "backend/sdl/SdlBackend.h"

#include <SDL.h>
#include <poll.h>
#include <sys/prctl.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <map>

#include "backend/sdl/SdlDisplayFd.h"
#include "toolkit/MouseEvent.h"
#include "toolkit/Window.h"

namespace {

constexpr uint64_t kNsPerMs = 1000000;
// Timer slack of the waiting thread: the kernel may defer a wake-up by this much to batch it.
constexpr unsigned long kTimerSlackNs = 1000;
// Room left for a window frame when the automatic zoom is chosen before any frame has been measured.
constexpr int32_t kFrameAllowanceWidth = 16;
constexpr int32_t kFrameAllowanceHeight = 48;
// Without a display descriptor to wait on, SDL waits; a wait is cut into slices so that a stop signal
// is noticed within one slice.
constexpr int kSdlWaitSliceMs = 100;

volatile sig_atomic_t gnStopSignal = 0;
bool gbBackendExists = false;

void StopSignalHandler(int nSignal) {
    gnStopSignal = nSignal;
}

uint64_t MonotonicNs() {
    timespec aTs;
    clock_gettime(CLOCK_MONOTONIC, &aTs);
    return static_cast<uint64_t>(aTs.tv_sec) * 1000000000ull + static_cast<uint64_t>(aTs.tv_nsec);
}

uint16_t MapButton(uint8_t nSdlButton) {
    switch (nSdlButton) {
    case SDL_BUTTON_LEFT:
        return MOUSE_LEFT;
    case SDL_BUTTON_MIDDLE:
        return MOUSE_MIDDLE;
    case SDL_BUTTON_RIGHT:
        return MOUSE_RIGHT;
    default:
        return 0;
    }
}

uint16_t MapButtonState(uint32_t nSdlState) {
    uint16_t nButtons = 0;
    if (nSdlState & SDL_BUTTON_LMASK)
        nButtons |= MOUSE_LEFT;
    if (nSdlState & SDL_BUTTON_MMASK)
        nButtons |= MOUSE_MIDDLE;
    if (nSdlState & SDL_BUTTON_RMASK)
        nButtons |= MOUSE_RIGHT;
    return nButtons;
}

// Writes the picture rSize of pSrc (rows of rSize.Width() pixels) zoomed by nZoom, nearest neighbour,
// into pDest, whose rows are nPitch bytes apart: each pixel becomes an nZoom x nZoom square.
void ZoomPixels(const uint32_t* pSrc, const Size& rSize, int32_t nZoom, uint8_t* pDest, int nPitch) {
    const int32_t nW = rSize.Width();
    const size_t nRowBytes = size_t(nW) * size_t(nZoom) * sizeof(uint32_t);
    for (int32_t y = 0; y < rSize.Height(); ++y) {
        const uint32_t* pIn = pSrc + size_t(y) * size_t(nW);
        uint8_t* pFirst = pDest + size_t(y) * size_t(nZoom) * size_t(nPitch);
        uint32_t* pOut = reinterpret_cast<uint32_t*>(pFirst);
        if (nZoom == 1)
            std::memcpy(pOut, pIn, nRowBytes);
        else if (nZoom == 2) {
            for (int32_t x = 0; x < nW; ++x)
                pOut[2 * x] = pOut[2 * x + 1] = pIn[x];
        } else {
            for (int32_t x = 0; x < nW; ++x)
                std::fill(pOut + size_t(x) * nZoom, pOut + size_t(x + 1) * nZoom, pIn[x]);
        }
        for (int32_t k = 1; k < nZoom; ++k)
            std::memcpy(pFirst + size_t(k) * size_t(nPitch), pFirst, nRowBytes);
    }
}

// An SDL window with its renderer and the texture that holds the last presented frame.
class SdlNative : public NativeWindow {
public:
    Window* mpWindow = nullptr;
    SDL_Window* mpSdl = nullptr;
    SDL_Renderer* mpRenderer = nullptr;
    SDL_Texture* mpTexture = nullptr;
    Size maTextureSize;        // the client size of the picture in the texture
    int32_t mnTextureZoom = 1; // the texture holds that picture zoomed by this factor
    uint32_t mnId = 0;
    Size maClient;    // client size in toolkit pixels
    Point maOuterPos; // frame position in toolkit screen coordinates
    bool mbGeometrySet = false;
    bool mbFullscreen = false;
    bool mbBorderKnown = false;
    int32_t mnBorder[4] = {0, 0, 0, 0}; // left, top, right, bottom in desktop pixels
    uint16_t mnPointer = POINTER_ARROW;
    String maTitle;
    std::vector<uint32_t> maPixels;
};

} // namespace

struct SdlBackend::Impl {
    Options maOptions;
    int32_t mnScale = 0; // 0 until the first window is shown
    std::map<uint32_t, SdlNative*> maWindows;
    SDL_Cursor* mpArrow = nullptr;
    SDL_Cursor* mpHand = nullptr;
    int mnDisplayFd = -1;
    bool mbDisplayFdProbed = false;
    uint64_t mnPresentInterval = 17;
    bool mbBorderLearned = false;
    int32_t mnLearnedBorder[4] = {0, 0, 0, 0};
    struct sigaction maOldInt = {}, maOldTerm = {};
    sigset_t maOldMask = {};
    sigset_t maWaitMask = {}; // the mask during a wait: the old one with the stop signals open
    unsigned long mnOldSlack = 0;

    SdlNative* Find(uint32_t nId) const {
        auto it = maWindows.find(nId);
        return it == maWindows.end() ? nullptr : it->second;
    }
    int32_t ScaleFor(const Size& rClient) const;
    // Makes the SDL window, its renderer and its record in maWindows; false (logged) when SDL cannot.
    bool Realize(SdlNative& rNative);
    void Unrealize(SdlNative& rNative);
    void ApplySize(SdlNative& rNative);
    void ApplyPos(SdlNative& rNative);
    void UpdateFrame(SdlNative& rNative);
    Viewport ViewportIn(const SdlNative& rNative, const Size& rOutput) const;
    void Render(SdlNative& rNative);
    void SetFullscreen(SdlNative& rNative, bool bFullscreen);
    void Translate(const SDL_Event& rEvent, std::vector<BackendEvent>& rEvents);
    void Sleep(uint64_t nDeadlineNs);
};

int32_t SdlBackend::Impl::ScaleFor(const Size& rClient) const {
    if (mnScale > 0)
        return mnScale;
    if (maOptions.nScale > 0)
        return maOptions.nScale;
    SDL_Rect aUsable;
    if (SDL_GetDisplayUsableBounds(0, &aUsable) != 0)
        return 1;
    const int32_t nBorderW = mbBorderLearned ? mnLearnedBorder[0] + mnLearnedBorder[2] : kFrameAllowanceWidth;
    const int32_t nBorderH =
        mbBorderLearned ? mnLearnedBorder[1] + mnLearnedBorder[3] : kFrameAllowanceHeight;
    return FitScale(Size(aUsable.w, aUsable.h), rClient, nBorderW, nBorderH);
}

void SdlBackend::Impl::ApplySize(SdlNative& rNative) {
    const int32_t nScale = ScaleFor(rNative.maClient);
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
            rNative.mpWindow->ImplSetBorder(nLeft, nTop, nRight, nBottom);
        }
    }
    int nX = 0, nY = 0;
    SDL_GetWindowPosition(rNative.mpSdl, &nX, &nY);
    // The frame's corner in zoomed screen coordinates, rounded down like a pointer position.
    const Viewport aFrame = {rNative.mnBorder[0], rNative.mnBorder[1], ScaleFor(rNative.maClient)};
    const Point aOuter = MapToClient(aFrame, nX, nY);
    if (aOuter != rNative.maOuterPos) {
        rNative.maOuterPos = aOuter;
        rNative.mpWindow->ImplSetPos(aOuter);
    }
}

// Where the client area lies in an area of rOutput pixels: the last presented frame's size, before the
// first present the client size.
SdlBackend::Viewport SdlBackend::Impl::ViewportIn(const SdlNative& rNative, const Size& rOutput) const {
    return FitViewport(rOutput, rNative.mpTexture ? rNative.maTextureSize : rNative.maClient);
}

// Draws the last presented frame again: black bars around the zoomed client area.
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

void SdlBackend::Impl::SetFullscreen(SdlNative& rNative, bool bFullscreen) {
    if (SDL_SetWindowFullscreen(rNative.mpSdl, bFullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
        rNative.mbFullscreen = bFullscreen;
}

void SdlBackend::Impl::Translate(const SDL_Event& rEvent, std::vector<BackendEvent>& rEvents) {
    BackendEvent aOut;
    switch (rEvent.type) {
    case SDL_KEYDOWN: {
        if (rEvent.key.keysym.sym == SDLK_F11) {
            SdlNative* pNative = Find(rEvent.key.windowID);
            if (!pNative && SDL_GetKeyboardFocus())
                pNative = Find(SDL_GetWindowID(SDL_GetKeyboardFocus()));
            if (pNative && !rEvent.key.repeat)
                SetFullscreen(*pNative, !pNative->mbFullscreen);
            return;
        }
        aOut.nCode = MapKey(rEvent.key.keysym.sym, rEvent.key.keysym.mod);
        if (aOut.nCode == 0)
            return;
        aOut.eType = BackendEvent::Type::Key;
        rEvents.push_back(aOut);
        return;
    }
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const bool bMotion = rEvent.type == SDL_MOUSEMOTION;
        SdlNative* pNative = Find(bMotion ? rEvent.motion.windowID : rEvent.button.windowID);
        if (!pNative)
            return;
        // Pointer positions are in window coordinates, which the renderer's output follows once the
        // server has confirmed a new size.
        int nW = 0, nH = 0;
        SDL_GetWindowSize(pNative->mpSdl, &nW, &nH);
        const Viewport aView = ViewportIn(*pNative, Size(nW, nH));
        if (bMotion) {
            aOut.eType = BackendEvent::Type::MouseMove;
            aOut.aPos = MapToClient(aView, rEvent.motion.x, rEvent.motion.y);
            aOut.nButtons = MapButtonState(rEvent.motion.state);
        } else {
            aOut.nButtons = MapButton(rEvent.button.button);
            if (aOut.nButtons == 0)
                return;
            aOut.eType = rEvent.type == SDL_MOUSEBUTTONDOWN ? BackendEvent::Type::MouseButtonDown
                                                            : BackendEvent::Type::MouseButtonUp;
            aOut.aPos = MapToClient(aView, rEvent.button.x, rEvent.button.y);
        }
        aOut.pWindow = pNative->mpWindow;
        rEvents.push_back(aOut);
        return;
    }
    case SDL_WINDOWEVENT: {
        SdlNative* pNative = Find(rEvent.window.windowID);
        if (!pNative)
            return;
        switch (rEvent.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            aOut.eType = BackendEvent::Type::Close;
            aOut.pWindow = pNative->mpWindow;
            rEvents.push_back(aOut);
            break;
        case SDL_WINDOWEVENT_ENTER:
            SDL_SetCursor(pNative->mnPointer == POINTER_HAND ? mpHand : mpArrow);
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            UpdateFrame(*pNative);
            Render(*pNative);
            break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MOVED:
            UpdateFrame(*pNative);
            break;
        default:
            break;
        }
        return;
    }
    default:
        return;
    }
}

// Blocks until the monotonic clock reaches nDeadlineNs (UINT64_MAX: no deadline), the display
// connection has input, or a stop signal arrives; whichever comes first.
void SdlBackend::Impl::Sleep(uint64_t nDeadlineNs) {
    if (!mbDisplayFdProbed && !maWindows.empty()) {
        mnDisplayFd = SdlGetDisplayFd(maWindows.begin()->second->mpSdl);
        mbDisplayFdProbed = true;
    }
    const uint64_t nNow = MonotonicNs();
    if (nDeadlineNs != UINT64_MAX && nNow >= nDeadlineNs)
        return;
    if (mbDisplayFdProbed && mnDisplayFd < 0) {
        // No descriptor: SDL waits, in ms, with the stop signals open for the slice.
        int nMs = kSdlWaitSliceMs;
        if (nDeadlineNs != UINT64_MAX)
            nMs = static_cast<int>(
                std::min<uint64_t>(kSdlWaitSliceMs, (nDeadlineNs - nNow + kNsPerMs - 1) / kNsPerMs));
        sigset_t aBlocked;
        sigprocmask(SIG_SETMASK, &maWaitMask, &aBlocked);
        SDL_WaitEventTimeout(nullptr, nMs);
        sigprocmask(SIG_SETMASK, &aBlocked, nullptr);
        return;
    }
    timespec aTimeout;
    timespec* pTimeout = nullptr;
    if (nDeadlineNs != UINT64_MAX) {
        const uint64_t nLeft = nDeadlineNs - nNow;
        aTimeout.tv_sec = static_cast<time_t>(nLeft / 1000000000ull);
        aTimeout.tv_nsec = static_cast<long>(nLeft % 1000000000ull);
        pTimeout = &aTimeout;
    }
    pollfd aFd = {mnDisplayFd, POLLIN, 0};
    // The stop signals are blocked outside this call, so one that arrives before it is not lost: ppoll
    // opens them atomically and returns at once with EINTR.
    ppoll(&aFd, mnDisplayFd >= 0 ? 1 : 0, pTimeout, &maWaitMask);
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
    // receives them, inside ppoll.
    gnStopSignal = 0;
    struct sigaction aAction = {};
    aAction.sa_handler = StopSignalHandler;
    sigemptyset(&aAction.sa_mask);
    sigaction(SIGINT, &aAction, &pImpl->maOldInt);
    sigaction(SIGTERM, &aAction, &pImpl->maOldTerm);
    sigset_t aStop;
    sigemptyset(&aStop);
    sigaddset(&aStop, SIGINT);
    sigaddset(&aStop, SIGTERM);
    sigprocmask(SIG_BLOCK, &aStop, &pImpl->maOldMask);
    pImpl->maWaitMask = pImpl->maOldMask;
    sigdelset(&pImpl->maWaitMask, SIGINT);
    sigdelset(&pImpl->maWaitMask, SIGTERM);

    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    // Every picture is drawn in software; presenting it is one integer zoom. SDL's own software
    // renderer on the window's shared-memory surface does that without loading an OpenGL stack, which
    // on a machine without a GPU is a software rasterizer of its own (some 100 MB and a thread per
    // core). The environment may still choose (SDL_RENDER_DRIVER, SDL_FRAMEBUFFER_ACCELERATION).
    SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // A message box taking the focus must not iconify a fullscreen game window.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        rError = std::string("cannot open the display: ") + SDL_GetError();
        sigprocmask(SIG_SETMASK, &pImpl->maOldMask, nullptr);
        sigaction(SIGTERM, &pImpl->maOldTerm, nullptr);
        sigaction(SIGINT, &pImpl->maOldInt, nullptr);
        return nullptr;
    }
    pImpl->mpArrow = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    pImpl->mpHand = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
    SDL_DisplayMode aMode;
    if (SDL_GetCurrentDisplayMode(0, &aMode) == 0 && aMode.refresh_rate > 0)
        pImpl->mnPresentInterval =
            (1000 + static_cast<uint64_t>(aMode.refresh_rate) - 1) / aMode.refresh_rate;
    pImpl->mnOldSlack = static_cast<unsigned long>(prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0));
    prctl(PR_SET_TIMERSLACK, kTimerSlackNs, 0, 0, 0);
    gbBackendExists = true;
    return std::unique_ptr<SdlBackend>(new SdlBackend(std::move(pImpl)));
}

SdlBackend::~SdlBackend() {
    Impl& r = *mpImpl;
    // Windows still alive keep their records (the toolkit frees them); only their SDL side goes now.
    while (!r.maWindows.empty())
        r.Unrealize(*r.maWindows.begin()->second);
    prctl(PR_SET_TIMERSLACK, r.mnOldSlack, 0, 0, 0);
    SDL_FreeCursor(r.mpHand);
    SDL_FreeCursor(r.mpArrow);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    sigprocmask(SIG_SETMASK, &r.maOldMask, nullptr);
    sigaction(SIGTERM, &r.maOldTerm, nullptr);
    sigaction(SIGINT, &r.maOldInt, nullptr);
    gbBackendExists = false;
}

uint64_t SdlBackend::GetMonotonicMs() {
    return MonotonicNs() / kNsPerMs;
}

int32_t SdlBackend::GetTimeOfDayMs() {
    timespec aTs;
    clock_gettime(CLOCK_REALTIME, &aTs);
    tm aLocal;
    localtime_r(&aTs.tv_sec, &aLocal);
    return ((aLocal.tm_hour * 60 + aLocal.tm_min) * 60 + aLocal.tm_sec) * 1000 +
           static_cast<int32_t>(aTs.tv_nsec / static_cast<long>(kNsPerMs));
}

bool SdlBackend::WaitEvents(uint64_t nDeadline, std::vector<BackendEvent>& rEvents) {
    Impl& r = *mpImpl;
    const uint64_t nDeadlineNs = nDeadline >= UINT64_MAX / kNsPerMs ? UINT64_MAX : nDeadline * kNsPerMs;
    const size_t nBefore = rEvents.size();
    for (;;) {
        if (gnStopSignal)
            return false;
        // Draining SDL's queue also drains the display library's own buffer, so that nothing is left
        // unread behind the descriptor that the sleep waits on.
        SDL_Event aEvent;
        while (SDL_PollEvent(&aEvent))
            r.Translate(aEvent, rEvents);
        if (rEvents.size() != nBefore)
            return true;
        if (nDeadlineNs != UINT64_MAX && MonotonicNs() >= nDeadlineNs)
            return true;
        r.Sleep(nDeadlineNs);
    }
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
    rNative.mpSdl =
        SDL_CreateWindow(rNative.maTitle.GetBuffer(), nX, nY, std::max(1, rNative.maClient.Width() * nScale),
                         std::max(1, rNative.maClient.Height() * nScale), SDL_WINDOW_HIDDEN);
    if (!rNative.mpSdl) {
        SDL_Log("cannot create a window: %s", SDL_GetError());
        return false;
    }
    rNative.mpRenderer = SDL_CreateRenderer(rNative.mpSdl, -1, SDL_RENDERER_ACCELERATED);
    if (!rNative.mpRenderer)
        rNative.mpRenderer = SDL_CreateRenderer(rNative.mpSdl, -1, SDL_RENDERER_SOFTWARE);
    if (!rNative.mpRenderer) {
        SDL_Log("cannot create a renderer: %s", SDL_GetError());
        SDL_DestroyWindow(rNative.mpSdl);
        rNative.mpSdl = nullptr;
        return false;
    }
    rNative.mnId = SDL_GetWindowID(rNative.mpSdl);
    maWindows[rNative.mnId] = &rNative;
    return true;
}

void SdlBackend::Impl::Unrealize(SdlNative& rNative) {
    if (!rNative.mpSdl)
        return;
    maWindows.erase(rNative.mnId);
    if (rNative.mpTexture)
        SDL_DestroyTexture(rNative.mpTexture);
    SDL_DestroyRenderer(rNative.mpRenderer);
    SDL_DestroyWindow(rNative.mpSdl);
    rNative.mpTexture = nullptr;
    rNative.mpRenderer = nullptr;
    rNative.mpSdl = nullptr;
}

void SdlBackend::DestroyNative(NativeWindow* pBase) {
    auto* pNative = static_cast<SdlNative*>(pBase);
    if (!pNative)
        return;
    mpImpl->Unrealize(*pNative);
    delete pNative;
}

void SdlBackend::ShowNative(NativeWindow* pBase, bool bVisible) {
    Impl& r = *mpImpl;
    auto* pNative = static_cast<SdlNative*>(pBase);
    if (!pNative)
        return;
    if (!bVisible) {
        if (pNative->mpSdl)
            SDL_HideWindow(pNative->mpSdl);
        return;
    }
    const bool bFirst = r.mnScale == 0 && pNative->maClient.Width() > 0 && pNative->maClient.Height() > 0;
    if (bFirst) {
        // The first window shown fixes the zoom for all, so that every window shows at one scale.
        r.mnScale = r.ScaleFor(pNative->maClient);
    }
    if (!r.Realize(*pNative))
        return;
    if (bFirst && r.maOptions.bFullscreen)
        r.SetFullscreen(*pNative, true);
    SDL_ShowWindow(pNative->mpSdl);
    r.UpdateFrame(*pNative);
}

void SdlBackend::FocusNative(NativeWindow* pBase) {
    auto* pNative = static_cast<SdlNative*>(pBase);
    if (!pNative || !pNative->mpSdl)
        return;
    const Uint32 nFlags = SDL_GetWindowFlags(pNative->mpSdl);
    if ((nFlags & SDL_WINDOW_SHOWN) && !(nFlags & SDL_WINDOW_INPUT_FOCUS))
        SDL_SetWindowInputFocus(pNative->mpSdl);
}

void SdlBackend::SetNativeTitle(NativeWindow* pBase, const String& rTitle) {
    auto* pNative = static_cast<SdlNative*>(pBase);
    if (!pNative)
        return;
    pNative->maTitle = rTitle;
    if (pNative->mpSdl)
        SDL_SetWindowTitle(pNative->mpSdl, rTitle.GetBuffer());
}

void SdlBackend::SetNativePosSize(NativeWindow* pBase, const Point& rOuterPos, const Size& rClientSize) {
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

void SdlBackend::SetNativePointer(NativeWindow* pBase, const Pointer& rPointer) {
    Impl& r = *mpImpl;
    auto* pNative = static_cast<SdlNative*>(pBase);
    if (!pNative)
        return;
    pNative->mnPointer = rPointer.GetStyle();
    if (pNative->mpSdl && SDL_GetMouseFocus() == pNative->mpSdl)
        SDL_SetCursor(pNative->mnPointer == POINTER_HAND ? r.mpHand : r.mpArrow);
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
    SDL_Rect aBounds;
    if (SDL_GetDisplayBounds(0, &aBounds) != 0)
        return Size(0, 0);
    const int32_t nScale = GetScale();
    return Size(aBounds.w / nScale, aBounds.h / nScale);
}

uint64_t SdlBackend::GetPresentInterval() {
    return mpImpl->mnPresentInterval;
}

void SdlBackend::Present(NativeWindow* pBase, const Window& rTop) {
    auto* pNative = static_cast<SdlNative*>(pBase);
    if (!pNative || !pNative->mpSdl)
        return;
    rTop.Compose(pNative->maPixels);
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
    ZoomPixels(pNative->maPixels.data(), aSize, nZoom, static_cast<uint8_t*>(pTexels), nPitch);
    SDL_UnlockTexture(pNative->mpTexture);
    mpImpl->Render(*pNative);
}

int32_t SdlBackend::GetScale() const {
    if (mpImpl->mnScale > 0)
        return mpImpl->mnScale;
    return mpImpl->maOptions.nScale > 0 ? mpImpl->maOptions.nScale : 1;
}
