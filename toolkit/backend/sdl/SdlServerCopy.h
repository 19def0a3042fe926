#pragma once
// What the X server way (SdlServerPresenter.cpp) asks of the X server: a copy of the window's picture on
// the server, unzoomed, and RENDER's composite of parts of it onto the window, zoomed (nearest pixel),
// with black bars around. Where the picture's pixels lie in System V shared memory that the server maps
// (a display on this machine with MIT-SHM), the copy is that memory and nothing is ever sent; elsewhere
// the changed parts are sent into a pixmap of the server's own. Every request is checked: a refusal is
// reported, never the end of the program. Kept in a translation unit of its own because Xlib's headers
// define names (Window, Time) that the toolkit uses for classes. With the SDL lock, from whichever
// thread presents; an update is followed by a composite before anything else is asked of the display.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/Size.h"

class SdlServerCopy {
public:
    // A part narrower than the picture is sent in bands of rows of at most this many bytes (one row at
    // least): the display library copies such a part into its output buffer when it fits there, and
    // into a buffer of the part's size, which it keeps to the end, when not. Parts as wide as the
    // picture go straight from its pixels.
    static constexpr int32_t kBandBytes = 8192;

    // Sets pWindow up for it. Null when it cannot be: quietly (rWhy empty) under another video driver,
    // on a display without RENDER, or when the window's pixels are not 24-bit red, green and blue as the
    // picture's are; with rWhy saying why when the server refused what it was asked.
    static std::unique_ptr<SdlServerCopy> Open(SDL_Window* pWindow, std::string& rWhy);
    // Frees what the server holds for the window.
    ~SdlServerCopy();
    SdlServerCopy(const SdlServerCopy&) = delete;
    SdlServerCopy& operator=(const SdlServerCopy&) = delete;

    // The SDL window still has the X window it was set up on.
    bool Fits(SDL_Window* pWindow) const;
    // Brings the copy up to a picture of rSize at pPixels (0x00RRGGBB, rows rSize.Width() apart; the
    // picture's lock held): a new copy, all of it, when the size or the buffer (nSharedId, the shared
    // segment the pixels lie in or -1, and nGeneration, telling buffers apart) changed since, else the
    // parts rParts sent into it (nothing when it is the picture's own memory). A one-line note in rNote
    // when the server would not map the picture's memory: its pixels are sent from then on.
    void Update(uint32_t* pPixels, const Size& rSize, int nSharedId, uint64_t nGeneration,
                const std::vector<SDL_Rect>& rParts, std::string& rNote);
    // The copy is the picture's own shared memory: its pixels must not change until the composite after
    // the update has returned.
    bool IsShared() const;
    // Shows the parts rParts of the copy on the window, each pixel a square of nZoom pixels, the
    // picture's top left corner at (nX, nY); with bBars the rest of the rOut window black. Waits until
    // the server has done it all (unless nothing was updated or asked); false, with rWhy naming the
    // server's error, when it refused anything asked of it since the update before.
    bool Composite(const std::vector<SDL_Rect>& rParts, int32_t nZoom, int32_t nX, int32_t nY,
                   const Size& rOut, bool bBars, std::string& rWhy);

private:
    struct X;
    explicit SdlServerCopy(std::unique_ptr<X> pX);
    std::unique_ptr<X> mpX;
};
