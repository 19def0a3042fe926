#pragma once
// What the environment of the video driver that SDL is about to take needs before SDL starts it.

// True when SDL_Init takes the X11 driver, given SDL_VIDEODRIVER's value pDrivers (a list of names
// separated by commas; null or empty for SDL's own order, X11 before Wayland) and whether an X display is
// announced (DISPLAY): the first X11 or Wayland name decides, X11 only with a display. A Wayland driver
// connects to its default socket even where none is announced.
bool SdlTakesX11(const char* pDrivers, bool bDisplay);

// Prepares the environment and SDL's hints for the driver that SDL_Init will take (the first of
// SDL_VIDEODRIVER's names whose display is announced): on X11 an empty compose table for Xlib's input
// method; on Wayland no frame library without a plugin to draw frames with. Values the user set stay.
void SdlPrepareVideoDriver();
