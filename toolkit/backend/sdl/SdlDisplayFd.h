#pragma once
// The file descriptor of the display connection behind an SDL window, kept in its own translation unit
// because the windowing system's headers define names (Window, Time) that the toolkit uses for classes.
struct SDL_Window;

// The descriptor that becomes readable when the display server sends input for pWindow's connection;
// -1 when the video driver has none that can be waited on (then the caller waits through SDL).
int SdlGetDisplayFd(SDL_Window* pWindow);
