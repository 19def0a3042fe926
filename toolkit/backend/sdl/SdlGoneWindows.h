#pragma once
// Windows of the program that another client destroyed (XDestroyWindow, as `xdotool windowclose`
// does). Such a window ends as its frame's close button would close it: the loop asks here which have
// gone (SdlTakeGone) and closes them. The requests sent to a window between its end and the loop's
// hearing of it (SDL's own, the input extension's, a present) fail with BadWindow or BadDrawable, and
// later so do those on what was made for it meanwhile (a graphics context, a picture: BadGC, a Render
// error). An error handler takes an error about one of our windows as that window's end, and once one
// has gone every error as part of that end, not the program's (Xlib's default handler prints it and
// exits with status 1); before that, every other error goes on to the handler set before. Kept in its
// own translation unit for the windowing system's names.
#include <cstdint>

struct SDL_Window;
struct SDL_SysWMmsg;

// Notes pWindow as one of ours (after it is made, on the loop thread; it closes as by its close button
// when another client destroys it), and on the first call puts the
// error handler on its display. Up to kMaxWatchedWindows windows in a run are watched; later ones end
// the program on such an error as before.
void SdlWatchWindow(SDL_Window* pWindow);
// Takes a server event: a DestroyNotify of a watched window marks it gone.
void SdlNoteGoneWindow(const SDL_SysWMmsg& rMessage);
// True once for a watched window that has gone since it was noted; the later calls say false.
bool SdlTakeGone(SDL_Window* pWindow);
// Whether pWindow has gone (any thread): nothing more is shown in it, and its failures say nothing.
bool SdlIsGone(SDL_Window* pWindow);
// SdlIsGone, and for a watched window not known to have gone, asks the server whether it is still
// there (one round trip): a request to a window destroyed a moment ago can fail before the loop hears
// of its end. For failures only, on any thread.
bool SdlHasGone(SDL_Window* pWindow);
// SDL_HideWindow and SDL_DestroyWindow (which hides first), also for a window that has gone: SDL waits
// for the server to say that a window it hides is unmapped, which the server never says of a window
// that is not there; for such a window it finds that said already. Loop thread.
void SdlHideWindow(SDL_Window* pWindow);
void SdlDestroyWindow(SDL_Window* pWindow);

constexpr int kMaxWatchedWindows = 256;
