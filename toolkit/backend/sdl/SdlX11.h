#pragma once
// What the SDL backend asks of the X server directly, kept in its own translation unit because the
// windowing system's headers define names (Window, Time) that the toolkit uses for classes. Under another
// video driver every call does nothing and reports so.
#include <cstddef>
#include <cstdint>
#include <functional>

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

// Maps pWindow and waits until it is mapped, asking again every half second: a window manager that is
// still starting can miss the request (even before it has announced itself), and the window then
// stays unmapped for good (SDL, which waits for the window to be mapped when it shows it, would wait for
// ever). Without a manager the window is mapped at once. False when it was not mapped within
// nTimeoutMs, or rGiveUp (asked between the polls) said so; true at once when it is mapped already or
// under another video driver.
bool SdlMapWindow(SDL_Window* pWindow, uint32_t nTimeoutMs, const std::function<bool()>& rGiveUp);

// Types a window that is not mapped yet as a dialog for the window manager (_NET_WM_WINDOW_TYPE_DIALOG),
// with a frame that only moves and closes it: no minimise or maximise button.
void SdlMarkAsDialog(SDL_Window* pWindow);

// A key's physical press or release as the server reported it, before SDL's own bookkeeping (which
// forgets the keys held whenever the keyboard focus moves between windows).
struct SdlRawKey {
    enum class Kind { None, Press, Release };
    Kind eKind = Kind::None;
    uint32_t nKeycode = 0;
    uint32_t nTimeMs = 0; // the server's timestamp of it
};
SdlRawKey SdlReadRawKey(const SDL_SysWMmsg& rMessage);

// The server's timestamp nServerMs (its clock in ms, 32 bits) on the loop's clock (CLOCK_MONOTONIC in
// ns), given the time now there: a server on this machine stamps input with that same clock. The
// middle of that ms, as the stamp is cut to whole ms, but never after now; 0 when the stamp cannot be
// on that clock (later than now, or more than a second before: a server elsewhere).
uint64_t SdlServerTimeNs(uint32_t nServerMs, uint64_t nNowNs);

// True while the key nKeycode (as SdlReadRawKey reports it) is down on pWindow's display; false also when
// that cannot be asked.
bool SdlIsKeyDown(SDL_Window* pWindow, uint32_t nKeycode);
