// Event translation: SDL's input and window events become the toolkit's backend events; keys and
// buttons map to the toolkit's codes, pointer positions to client coordinates.
#include <SDL.h>

#include <algorithm>
#include <iterator>

#include "backend/sdl/SdlBackend.h"
#include "backend/sdl/SdlGoneWindows.h"
#include "backend/sdl/SdlWindows.h"
#include "backend/sdl/SdlX11.h"
#include "toolkit/KeyEvent.h"
#include "toolkit/MouseEvent.h"
#include "toolkit/Window.h"

namespace {

// Division rounding toward negative infinity, so that a position left of or above the client area
// never maps onto its first column or row.
int32_t FloorDiv(int32_t nValue, int32_t nDivisor) {
    int32_t nQuot = nValue / nDivisor;
    if ((nValue % nDivisor != 0) && ((nValue < 0) != (nDivisor < 0)))
        --nQuot;
    return nQuot;
}

uint16_t MapModifiers(uint16_t nSdlMod) {
    uint16_t nMods = 0;
    if (nSdlMod & KMOD_SHIFT)
        nMods |= KEY_SHIFT;
    if (nSdlMod & KMOD_CTRL)
        nMods |= KEY_MOD1;
    if (nSdlMod & KMOD_ALT)
        nMods |= KEY_MOD2;
    return nMods;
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

// A click this soon after a window got the keyboard back from another program is the click that gave it
// back (a window manager hands the keyboard over on the press, before or after passing it on).
constexpr uint64_t kFocusClickMs = 200;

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

} // namespace

SdlBackend::Viewport SdlBackend::FitViewport(const Size& rOutput, const Size& rClient) {
    Viewport aView;
    if (rClient.Width() <= 0 || rClient.Height() <= 0)
        return aView;
    aView.nScale =
        std::max(1, std::min(rOutput.Width() / rClient.Width(), rOutput.Height() / rClient.Height()));
    // Integer halves of the spare room: an odd remainder leaves the extra pixel on the right and bottom.
    aView.nX = (rOutput.Width() - rClient.Width() * aView.nScale) / 2;
    aView.nY = (rOutput.Height() - rClient.Height() * aView.nScale) / 2;
    return aView;
}

Point SdlBackend::MapToClient(const Viewport& rViewport, int32_t nX, int32_t nY) {
    const int32_t nScale = std::max(1, rViewport.nScale);
    return Point(FloorDiv(nX - rViewport.nX, nScale), FloorDiv(nY - rViewport.nY, nScale));
}

int32_t SdlBackend::FitScale(const Size& rScreen, const Size& rClient, int32_t nBorderWidth,
                             int32_t nBorderHeight) {
    if (rClient.Width() <= 0 || rClient.Height() <= 0)
        return 1;
    const int32_t nByWidth = (rScreen.Width() - nBorderWidth) / rClient.Width();
    const int32_t nByHeight = (rScreen.Height() - nBorderHeight) / rClient.Height();
    return std::max(1, std::min(nByWidth, nByHeight));
}

uint16_t SdlBackend::MapKey(int32_t nSdlKey, uint16_t nSdlMod) {
    uint16_t nMods = MapModifiers(nSdlMod);
    uint16_t nCode = 0;
    if (nSdlKey >= SDLK_a && nSdlKey <= SDLK_z)
        nCode = static_cast<uint16_t>(KEY_A + (nSdlKey - SDLK_a));
    else if (nSdlKey >= SDLK_0 && nSdlKey <= SDLK_9)
        nCode = static_cast<uint16_t>(KEY_0 + (nSdlKey - SDLK_0));
    else if (nSdlKey >= SDLK_KP_1 && nSdlKey <= SDLK_KP_9)
        nCode = static_cast<uint16_t>(KEY_0 + 1 + (nSdlKey - SDLK_KP_1));
    else if (nSdlKey >= SDLK_F1 && nSdlKey <= SDLK_F12 && nSdlKey != SDLK_F11)
        nCode = static_cast<uint16_t>(KEY_F1 + (nSdlKey - SDLK_F1));
    else {
        switch (nSdlKey) {
        case SDLK_KP_0:
            nCode = KEY_0;
            break;
        case SDLK_DOWN:
            nCode = KEY_DOWN;
            break;
        case SDLK_UP:
            nCode = KEY_UP;
            break;
        case SDLK_LEFT:
            nCode = KEY_LEFT;
            break;
        case SDLK_RIGHT:
            nCode = KEY_RIGHT;
            break;
        case SDLK_RETURN:
        case SDLK_RETURN2:
        case SDLK_KP_ENTER:
            nCode = KEY_RETURN;
            break;
        case SDLK_ESCAPE:
            nCode = KEY_ESCAPE;
            break;
        case SDLK_TAB:
            nCode = KEY_TAB;
            break;
        case SDLK_BACKSPACE:
            nCode = KEY_BACKSPACE;
            break;
        case SDLK_SPACE:
            nCode = KEY_SPACE;
            break;
        case SDLK_PLUS:
        case SDLK_KP_PLUS:
            nCode = KEY_ADD;
            break;
        case SDLK_MINUS:
        case SDLK_KP_MINUS:
            nCode = KEY_SUBTRACT;
            break;
        case SDLK_EQUALS:
            // On layouts where plus is shift and the equals key, the shift only picks the character.
            if (nMods & KEY_SHIFT) {
                nCode = KEY_ADD;
                nMods &= static_cast<uint16_t>(~KEY_SHIFT);
            }
            break;
        default:
            break;
        }
    }
    return nCode ? static_cast<uint16_t>(nCode | nMods) : 0;
}

void SdlBackend::Impl::Translate(const SDL_Event& rEvent, std::vector<BackendEvent>& rEvents) {
    if (mpPads && mpPads->Translate(rEvent, rEvents))
        return;
    BackendEvent aOut;
    switch (rEvent.type) {
    case SDL_SYSWMEVENT: {
        // A window that wanted the keyboard may show now (mapped, its frame mapped, exposed).
        if (mbAnyFocusWanted)
            RetryFocus();
        // Comes just before the SDL event that the same server event makes, if any.
        if (rEvent.syswm.msg)
            SdlNoteGoneWindow(*rEvent.syswm.msg);
        const SdlRawKey aKey = rEvent.syswm.msg ? SdlReadRawKey(*rEvent.syswm.msg) : SdlRawKey();
        mbNextPressHeld = false;
        mnNextPressNs = 0;
        if (aKey.eKind == SdlRawKey::Kind::Press) {
            mbNextPressHeld = !maHeldKeys.insert(aKey.nKeycode).second;
            mnNextPressNs = SdlServerTimeNs(aKey.nTimeMs, MonotonicNs());
        } else if (aKey.eKind == SdlRawKey::Kind::Release)
            maHeldKeys.erase(aKey.nKeycode);
        return;
    }
    case SDL_KEYDOWN: {
        const bool bHeld = rEvent.key.repeat || mbNextPressHeld;
        const uint64_t nPressNs = mnNextPressNs;
        mbNextPressHeld = false;
        mnNextPressNs = 0;
        SdlNative* pNative = Find(rEvent.key.windowID);
        if (!pNative && SDL_GetKeyboardFocus())
            pNative = Find(SDL_GetWindowID(SDL_GetKeyboardFocus()));
        // Keys come to the window that has the keyboard: its player is back.
        if (pNative && !pNative->mpOwner)
            pNative->mbAway = false;
        if (rEvent.key.keysym.sym == SDLK_F11) {
            // The main window goes fullscreen, also when its box has the keyboard.
            if (pNative && !bHeld)
                SetFullscreen(MainOf(*pNative), !MainOf(*pNative).mbFullscreen);
            return;
        }
        if (rEvent.key.keysym.sym == SDLK_q && (rEvent.key.keysym.mod & KMOD_CTRL) &&
            !(rEvent.key.keysym.mod & (KMOD_ALT | KMOD_SHIFT))) {
            // Ctrl+Q asks the main window to close, as its frame's close button does.
            if (pNative && !bHeld) {
                aOut.eType = BackendEvent::Type::Close;
                aOut.pWindow = MainOf(*pNative).mpWindow;
                rEvents.push_back(aOut);
            }
            return;
        }
        aOut.nCode = MapKey(rEvent.key.keysym.sym, rEvent.key.keysym.mod);
        if (aOut.nCode == 0)
            return;
        // A held steering key repeats at the game's pace, not the desktop's.
        if (mpPads && !mpPads->KeyDown(rEvent.key.keysym.sym, SDL_GetTicks64()))
            return;
        aOut.eType = BackendEvent::Type::Key;
        aOut.bRepeat = bHeld;
        aOut.nArrivalNs = nPressNs;
        rEvents.push_back(aOut);
        return;
    }
    case SDL_KEYUP:
        if (mpPads)
            mpPads->KeyUp(rEvent.key.keysym.sym, SDL_GetTicks64());
        return;
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const bool bMotion = rEvent.type == SDL_MOUSEMOTION;
        SdlNative* pNative = Find(bMotion ? rEvent.motion.windowID : rEvent.button.windowID);
        if (!pNative)
            return;
        if (rEvent.type == SDL_MOUSEBUTTONDOWN) {
            // A click on a main window while its box runs goes to the box's care: the box comes up again.
            if (SdlNative* pDialog = ShownDialogOf(*pNative))
                ActivateDialog(*pDialog);
            if (!pNative->mpOwner &&
                (pNative->mbAway ||
                 (pNative->mbBack && SDL_GetTicks64() - pNative->mnBackAtMs < kFocusClickMs))) {
                // The click that brings the player back neither fires nor steers; without a window
                // manager nobody else hands the keyboard back.
                if (pNative->mbAway)
                    ActivateDialog(*pNative);
                pNative->mbAway = false;
                pNative->mbBack = false;
                pNative->mbDropRelease = true;
                return;
            }
        } else if (rEvent.type == SDL_MOUSEBUTTONUP && pNative->mbDropRelease) {
            pNative->mbDropRelease = false;
            return;
        }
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
    case SDL_WINDOWEVENT:
        if (SdlNative* pNative = Find(rEvent.window.windowID))
            TranslateWindowEvent(*pNative, rEvent.window, rEvents);
        return;
    default:
        return;
    }
}

void SdlBackend::Impl::TranslateWindowEvent(SdlNative& rNative, const SDL_WindowEvent& rEvent,
                                            std::vector<BackendEvent>& rEvents) {
    switch (rEvent.event) {
    case SDL_WINDOWEVENT_CLOSE: {
        BackendEvent aOut;
        aOut.eType = BackendEvent::Type::Close;
        aOut.pWindow = rNative.mpWindow;
        rEvents.push_back(aOut);
        break;
    }
    case SDL_WINDOWEVENT_ENTER:
        SDL_SetCursor(rNative.mnPointer == POINTER_HAND ? mpHand : mpArrow);
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED:
        // A box over a window that changed size (dragged by its frame, maximised) goes back to the
        // middle of it, as it does when the window goes fullscreen.
        if (SdlNative* pDialog = ShownDialogOf(rNative))
            CentreDialog(*pDialog);
        UpdateFrame(rNative);
        rNative.mbRedraw = true;
        break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
        UpdateFrame(rNative);
        rNative.mbRedraw = true;
        break;
    case SDL_WINDOWEVENT_SHOWN:
        UpdateFrame(rNative);
        rNative.mbRedraw = true;
        break;
    case SDL_WINDOWEVENT_MOVED:
        UpdateFrame(rNative);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        // A box, or its window while it runs, is not to be minimised: the window would wait for a box
        // that nobody can reach (a window manager minimises both together, and may offer the button
        // although the box asks for none).
        if (SdlNative* pDialog =
                rNative.mpOwner ? (rNative.mbShown ? &rNative : nullptr) : ShownDialogOf(rNative))
            Unminimise(*pDialog);
        else
            LookedAway(rNative, rEvents);
        break;
    case SDL_WINDOWEVENT_HIDDEN:
        // Hidden by the window manager (another desktop), not by the program.
        if (rNative.mbShown)
            LookedAway(rNative, rEvents);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        if (mpPads)
            mpPads->KeyboardLost(SDL_GetTicks64());
        LookedAway(rNative, rEvents);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: {
        if (rNative.mbAway) {
            rNative.mbAway = false;
            rNative.mbBack = true;
            rNative.mnBackAtMs = SDL_GetTicks64();
        }
        // Keys released while another program had the keyboard were never reported to this one.
        for (auto it = maHeldKeys.begin(); it != maHeldKeys.end();)
            it = SdlIsKeyDown(rNative.mpSdl, *it) ? std::next(it) : maHeldKeys.erase(it);
        // The window manager gave the keyboard to a main window whose box runs: the box takes it back.
        if (SdlNative* pDialog = ShownDialogOf(rNative))
            ActivateDialog(*pDialog);
        break;
    }
    default:
        break;
    }
}

void SdlBackend::Impl::LookedAway(SdlNative& rNative, std::vector<BackendEvent>& rEvents) {
    // A main window whose box is shown loses the keyboard to its box; a box's window is not played in.
    if (rNative.mpOwner || rNative.mbAway || ShownDialogOf(rNative))
        return;
    rNative.mbAway = true;
    BackendEvent aOut;
    aOut.eType = BackendEvent::Type::Key;
    aOut.nCode = KEY_AWAY;
    rEvents.push_back(aOut);
}
