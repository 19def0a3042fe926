#pragma once
// The SDL backend's inside, shared by its source files: the record of one window and the backend's
// state. Internal to the backend.
#include <SDL.h>

#include <cstdint>
#include <map>
#include <memory>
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
    void SetFullscreen(SdlNative& rNative, bool bFullscreen);

    // Presenting (SdlPresent.cpp)
    // Where the client area lies in an area of rOutput pixels: the last presented frame's size, before
    // the first present the client size.
    Viewport ViewportIn(const SdlNative& rNative, const Size& rOutput) const;
    // Draws the last presented frame again: black bars around the zoomed client area.
    void Render(SdlNative& rNative);

    // Events (SdlInput.cpp)
    void Translate(const SDL_Event& rEvent, std::vector<BackendEvent>& rEvents);

    // Waiting (SdlWait.cpp)
    // Blocks until the monotonic clock reaches nDeadlineNs (UINT64_MAX: no deadline), the display
    // connection has input, or a stop signal arrives; whichever comes first.
    void Sleep(uint64_t nDeadlineNs);
};
