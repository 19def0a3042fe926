#pragma once
// What the screen offers the game's windows: colours enough for its pictures, and room for the main
// window with its frame.
#include <cstdint>
#include <string>

#include "toolkit/Size.h"

// The fewest bits a pixel of a display the pictures can be shown on: true colour (15, 16, 24, 32).
constexpr int kLeastBitsPerPixel = 15;

// Whether the display SDL opened shows enough colours (kLeastBitsPerPixel). A display of fewer (8:
// 256 colours from a palette) takes none of the ways of showing the pictures, each of which wants
// true colour: false then, with the reason in rWhy, so that the program is refused at start in one
// line rather than left with a black window. True also when SDL cannot tell.
bool SdlScreenTakesPictures(std::string& rWhy);

// For the first main window, not asked to be fullscreen, under a window manager: whether it should
// start fullscreen because at zoom 1, with a frame of nBorderW x nBorderH around it, it does not fit the
// room the manager leaves for windows (its work area, _NET_WORKAREA, which SDL reads; the screen
// without one), where part of the field would lie off the screen. Says so in one line on stderr when it
// should; false also when the room cannot be told.
bool SdlStartFullscreenToFit(const Size& rClient, int32_t nBorderW, int32_t nBorderH);
// Whether a client area of rClient with a frame of nBorderW x nBorderH around it fits a room of rRoom:
// the frame may reach the room's edges, not past them.
bool SdlFitsWithFrame(const Size& rClient, int32_t nBorderW, int32_t nBorderH, const Size& rRoom);
