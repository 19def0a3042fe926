#pragma once
// What a box asks of the X server before it is mapped (SdlBoxes.cpp): the frame it will get, its place,
// and its first picture as its background. Kept apart from the windowing system's headers, which define
// names that the toolkit uses; under another video driver every call does nothing and reports so.
#include <cstdint>

struct SDL_Window;

// The frame a window manager (bManager: one runs) will put around pWindow, in desktop pixels (left,
// top, right, bottom): the window's _NET_FRAME_EXTENTS, asked for (_NET_REQUEST_FRAME_EXTENTS) and
// waited for up to nTimeoutMs when the window has none yet. All 0 without a manager. False when the
// manager does not answer such a request or did not in time, or under another video driver.
bool SdlFrameExtents(SDL_Window* pWindow, bool bManager, int32_t* pBorder, uint32_t nTimeoutMs);
// Puts the frame of pWindow (the window itself without a manager) with its top-left corner at (nX, nY)
// on the screen, as a window manager places a window it maps, or moves one when asked.
void SdlMoveFrame(SDL_Window* pWindow, int nX, int nY);
// Makes a picture of nWidth x nHeight pixels (0x00RRGGBB, row by row), zoomed by nZoom with its top-left
// corner at (nX, nY) of the window and black around it, the background of pWindow: the server paints
// it the moment the window shows, before any picture is drawn into it. False when it cannot (another
// video driver, a visual without colour masks).
bool SdlSetPictureBackground(SDL_Window* pWindow, const uint32_t* pPixels, int nWidth, int nHeight, int nZoom,
                             int nX, int nY);
