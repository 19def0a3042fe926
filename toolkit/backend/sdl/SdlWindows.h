#pragma once
// The SDL backend's inside, shared by its source files: the record of one window and the backend's
// state. Internal to the backend.
#include <SDL.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "backend/sdl/SdlBackend.h"
#include "backend/sdl/SdlStopSignals.h"
#include "toolkit/Pointer.h"
#include "toolkit/String.h"

class Window;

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
    // A dialog (a box with a parent window) belongs to its owner's window: transient for it, typed as a
    // dialog, no taskbar entry, centred over it and kept above it while shown. Null for a main window,
    // which alone may be resized by the user.
    SdlNative* mpOwner = nullptr;
    bool mbShown = false;
    SDL_Rect maWindowed = {0, 0, 0, 0}; // place and size before fullscreen without a window manager
    bool mbPresented = false; // the window has shown a picture: it can be drawn again from its window
    bool mbRedraw = false;    // exposed, resized or toggled: draw again once the events are read
};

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
    unsigned long mnOldSlack = 0;
    std::unique_ptr<SdlStopSignals> mpSignals;
    // The keys physically down (server key codes), from the server's own press and release reports, so
    // that a held key stays held when the keyboard focus moves to a box.
    std::set<uint32_t> maHeldKeys;
    bool mbNextPressHeld = false; // the press just reported was of a key already held

    SdlNative* Find(uint32_t nId) const {
        auto it = maWindows.find(nId);
        return it == maWindows.end() ? nullptr : it->second;
    }

    // Windows (SdlBackend.cpp)
    int32_t ScaleFor(const Size& rClient) const;
    // The largest zoom at which a client of rClient fits the usable screen with its frame.
    int32_t FittingScale(const Size& rClient) const;
    // Makes the SDL window, its renderer and its record in maWindows; false (logged) when SDL cannot.
    bool Realize(SdlNative& rNative);
    void Unrealize(SdlNative& rNative);
    void ApplySize(SdlNative& rNative);
    void ApplyPos(SdlNative& rNative);
    void UpdateFrame(SdlNative& rNative);

    // Placement (SdlPlacement.cpp)
    void SetFullscreen(SdlNative& rNative, bool bFullscreen);
    // The main window a window belongs to: itself, or its owner's.
    SdlNative& MainOf(SdlNative& rNative) const;
    // The shown dialog of rOwner, if any (the newest when several are).
    SdlNative* ShownDialogOf(const SdlNative& rOwner) const;
    // Puts the dialog in the middle of its owner's client area.
    void CentreDialog(SdlNative& rDialog);
    // Raises the dialog above its owner and gives it the keyboard.
    void ActivateDialog(SdlNative& rDialog);

    // Presenting (SdlPresent.cpp)
    // Where the client area lies in an area of rOutput pixels: the last presented frame's size, before
    // the first present the client size.
    Viewport ViewportIn(const SdlNative& rNative, const Size& rOutput) const;
    // Composes the window's picture into the texture, zoomed to fit the output as it is now, and shows
    // it: black bars around the zoomed client area.
    void Draw(SdlNative& rNative);
    // Draws every presented window that was exposed, resized or toggled since.
    void DrawPending();

    // Events (SdlInput.cpp)
    void Translate(const SDL_Event& rEvent, std::vector<BackendEvent>& rEvents);
    void TranslateWindowEvent(SdlNative& rNative, const SDL_WindowEvent& rEvent,
                              std::vector<BackendEvent>& rEvents);

    // Waiting (SdlWait.cpp)
    // Blocks until the monotonic clock reaches nDeadlineNs (UINT64_MAX: no deadline), the display
    // connection has input, or a stop signal arrives; whichever comes first.
    void Sleep(uint64_t nDeadlineNs);
};
