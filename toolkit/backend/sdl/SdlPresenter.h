#pragma once
// One way of putting a window's picture (SdlPicture) on its SDL window. A frame's present runs from the
// loop (Window::Present through Backend::Present) to SdlPresent.cpp, which composes the picture and hands
// it to the present thread; that thread calls Show on the window's presenter, one of three ways, each in
// a file of its own:
// - the X server zooms the picture itself (SdlServerPresenter.cpp: RENDER, from the picture's own
//   shared memory where the server maps it, else from a copy of its own that the changes are sent to);
// - the picture is zoomed here into the window's surface, which SDL sends to the display
//   (SdlSurfacePresenter.cpp);
// - it is zoomed into a texture that SDL's renderer copies to the window, for a surface whose pixels
//   are not the picture's (SdlRendererPresenter.cpp).
// A window starts with the first way it can have, in that order, and takes the next when one fails.
// Every way shows the same picture as the same pixels: zoomed by the largest integer factor that fits
// the window as it is then (nearest pixel), centred, with black bars around it.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "backend/sdl/SdlPicture.h"
#include "toolkit/Size.h"

struct SDL_Window;

// What one Show did.
struct SdlShown {
    enum class Result {
        Shown,   // the picture is on the screen
        Nothing, // nothing to show (an empty picture, or one that changed size meanwhile): the next one
        Failed,  // this way cannot show the window's pictures (aWhy): the backend takes the next way
    };
    Result eResult = Result::Nothing;
    uint64_t nHandedNs = 0; // Shown: the picture's mnHandedNs, taken with its changes
    Size aPicture;          // Shown: the picture's size
    std::string aWhy;       // Failed: why; Shown: a one-line note the backend writes once, or empty
};

class SdlPresenter {
public:
    virtual ~SdlPresenter() = default;
    // Shows the parts of rPicture that changed since its changes were last taken (all of it when bAll,
    // and whenever the window, the zoom or the picture's size differ from the last Show) and takes the
    // changes, holding rLock while it reads the picture's pixels. Returns once the display has done it.
    // With the SDL lock, on the thread that presents.
    virtual SdlShown Show(SdlPicture& rPicture, SdlPictureLock& rLock, bool bAll) = 0;
};

// The ways, each for one SDL window, made when a window is first shown through it. Null when the window
// cannot have that way; rWhy then says why when the display refused, and stays empty when the way just
// does not apply (another video driver, a display without the extension or pixel layout it needs).
std::unique_ptr<SdlPresenter> SdlMakeServerPresenter(SDL_Window* pWindow, std::string& rWhy);
std::unique_ptr<SdlPresenter> SdlMakeSurfacePresenter(SDL_Window* pWindow, std::string& rWhy);
std::unique_ptr<SdlPresenter> SdlMakeRendererPresenter(SDL_Window* pWindow, std::string& rWhy);

// The most pixels a window may have for the game to draw into it. The window's surface, or the zoomed
// picture in a renderer's texture, is held in memory at 4 bytes a pixel: 40 million pixels are 160 MB,
// and a 7680 x 4320 screen has 33 million. A window that another client forces larger shows nothing,
// instead of holding gigabytes or failing, until it is small enough again.
constexpr int64_t kSdlMaxWindowPixels = 40'000'000;
// True when a window of nWidth x nHeight pixels is larger than that; rWhy then says so in one line.
bool SdlTooManyPixels(int nWidth, int nHeight, std::string& rWhy);
// The same for pWindow at its size in pixels.
bool SdlWindowTooLarge(SDL_Window* pWindow, std::string& rWhy);

// True when pWindow's display can map the pictures' shared memory (SdlPixels), so that the server way
// reads the pixels where they are composed: a display on this machine with MIT-SHM and pixmaps of the
// pictures' layout. False under another video driver.
bool SdlCanSharePictures(SDL_Window* pWindow);
