#pragma once
// What the environment of the video driver that SDL is about to take needs before SDL starts it.

// Prepares the environment and SDL's hints for the driver that SDL_Init will take (the first of
// SDL_VIDEODRIVER's names whose display is announced): on X11 an empty compose table for Xlib's input
// method; on Wayland no frame library without a plugin to draw frames with. Values the user set stay.
void SdlPrepareVideoDriver();
