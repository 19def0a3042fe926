#pragma once
// What the SDL backend asks of the X server directly, kept in its own translation unit because the
// windowing system's headers define names (Window, Time) that the toolkit uses for classes. Under another
// video driver every call does nothing and reports so.
#include <cstdint>

struct SDL_Window;
struct SDL_SysWMmsg;

// The descriptor that becomes readable when the display server sends input for pWindow's connection;
// -1 when the video driver has none that can be waited on (then the caller waits through SDL).
int SdlGetDisplayFd(SDL_Window* pWindow);

// The display connection of pWindow (an Xlib Display), null under another video driver.
void* SdlGetDisplay(SDL_Window* pWindow);
// True when the display library holds events it has read from the connection but nobody has taken
// yet; no request goes to the server. False for a null display.
bool SdlDisplayHasQueued(void* pDisplay);

// True when a window manager runs on pWindow's display (it has announced itself on the root window);
// false also under another video driver, where the question has no answer.
bool SdlHasWindowManager(SDL_Window* pWindow);

// Types a window that is not mapped yet as a dialog for the window manager (_NET_WM_WINDOW_TYPE_DIALOG),
// with a frame that only moves and closes it: no minimise or maximise button.
void SdlMarkAsDialog(SDL_Window* pWindow);

// A key's physical press or release as the server reported it, before SDL's own bookkeeping (which
// forgets the keys held whenever the keyboard focus moves between windows).
struct SdlRawKey {
    enum class Kind { None, Press, Release };
    Kind eKind = Kind::None;
    uint32_t nKeycode = 0;
};
SdlRawKey SdlReadRawKey(const SDL_SysWMmsg& rMessage);

// True while the key nKeycode (as SdlReadRawKey reports it) is down on pWindow's display; false also when
// that cannot be asked.
bool SdlIsKeyDown(SDL_Window* pWindow, uint32_t nKeycode);
