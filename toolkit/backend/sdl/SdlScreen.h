#pragma once
// What the screen offers the game's windows: colours enough for its pictures, and room for the main
// window with its frame.
#include <cstdint>
#include <string>

struct SDL_Window;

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

// Where a box's client area of rBox goes so that it stands in the middle of its window (client area at
// rOwnerPos, of rOwner) yet wholly on a screen of rScreenPos and rScreen, its frame (nLeft, nTop, nRight,
// nBottom) included: moved back from any edge it would cross; a box larger than the screen keeps its
// left and top edges on it, where its caption and text begin.
void SdlCentreOnScreen(int32_t nOwnerX, int32_t nOwnerY, const Size& rOwner, const Size& rBox, int32_t nLeft,
                       int32_t nTop, int32_t nRight, int32_t nBottom, int32_t nScreenX, int32_t nScreenY,
                       const Size& rScreen, int32_t& rX, int32_t& rY);
// The client position of box pBox, its frame aFrame (left, top, right, bottom) around it, in the middle
// of window pOwner and on pOwner's screen (SdlCentreOnScreen); the middle alone when the screen cannot
// be told.
void SdlBoxPlace(SDL_Window* pOwner, SDL_Window* pBox, const int32_t (&aFrame)[4], int& rX, int& rY);
