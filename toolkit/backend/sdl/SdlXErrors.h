#pragma once
// X errors never end the game. Xlib's own handler ends the program at the first error the server
// reports; under a window manager some requests may fail in a race that the program cannot avoid (the
// keyboard asked for, a window raised or its properties changed while the manager frames, hides or
// closes it). The backend's handler notes each kind of refused request once on stderr and carries on.
// Internal to the SDL backend; without X11 (another video driver) it does nothing.
struct SDL_Window;

// Sets the handler for the process's X connections, once SDL's video has started (SDL sets one of its
// own when it starts); it stays for the process's life, so that handlers set over it later (a window
// gone, a round of sent pictures) hand it what is not theirs, whichever backend comes next.
void SdlCatchXErrors();
// The number of X errors the handler has taken since it was set (for tests).
unsigned long SdlXErrorCount();

// Whether the server shows pWindow now: it is mapped and so is every window above it (a manager's
// frame too). Asks the server (one round trip). True where the window is not an X window.
bool SdlIsViewable(SDL_Window* pWindow);
