#pragma once
// What the SDL backend asks of the X server directly, kept in its own translation unit because the
// windowing system's headers define names (Window, Time) that the toolkit uses for classes. Under another
// video driver every call does nothing and reports so.
#include <cstddef>
#include <cstdint>
#include <functional>

struct SDL_Window;
struct SDL_SysWMmsg;
struct SDL_Rect;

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

// Pictures shown by the X server itself (RENDER): the server keeps a pixmap of the picture's size,
// unzoomed, and composites the changed parts from it onto the window, zoomed by an integer factor
// (nearest pixel), with black bars around it. Where the picture's pixels lie in shared memory the server
// can map (a display on this machine with MIT-SHM), that pixmap is the picture itself: nothing is sent,
// the server reads the changed parts where the loop composed them. Elsewhere the changed parts are sent
// into a pixmap of the server's own. The process holds no zoomed copy of the picture either way. Every
// call with the SDL lock, from whichever thread presents; a send is followed by a show before anything
// else is asked of the display.
struct SdlServerPicture;

// Sets the window up for it; null when it cannot be: quiet (rWhy null) under another video driver, on a
// display without RENDER, or when the window's pixels are not 24-bit red, green and blue as the
// picture's are; with rWhy saying why when the server refused what it was asked.
SdlServerPicture* SdlOpenServerPicture(SDL_Window* pWindow, const char*& rWhy);
// Frees what the server holds for it; before the window goes. Null does nothing.
void SdlCloseServerPicture(SdlServerPicture* pServer);
// The SDL window still has the X window it was set up on.
bool SdlServerPictureFits(const SdlServerPicture* pServer, SDL_Window* pWindow);

// True when pWindow's display can map the pictures' shared memory (SdlPixels): it is on this machine
// and has MIT-SHM with pixmaps of the pictures' layout. False under another video driver.
bool SdlCanSharePictures(SDL_Window* pWindow);

// Sends the parts pParts of a picture of nWidth x nHeight pixels (0x00RRGGBB, rows nWidth apart) into
// the server's copy; all of it, into a new copy, when the size differs from the last one sent. With
// nSharedId the id of the shared segment the pixels lie in (else -1), and nGeneration telling their
// buffers apart (SdlPixels), the server maps the buffer as its copy once and nothing is sent after;
// where it cannot, the function says so in the return value once (null otherwise) and sends as
// without. Sent pixels are read before this returns; a mapped picture is read by the server until the
// show after it has returned (SdlServerPictureIsShared). What the server finds wrong otherwise comes
// to light at the next show.
const char* SdlSendToServerPicture(SdlServerPicture* pServer, const uint32_t* pPixels, int32_t nWidth,
                                   int32_t nHeight, int nSharedId, uint64_t nGeneration,
                                   const SDL_Rect* pParts, size_t nParts);
// The server's copy is the picture's own shared memory: its pixels must not change until the next show
// has returned.
bool SdlServerPictureIsShared(const SdlServerPicture* pServer);
// Shows the parts pParts of the server's copy on the window, each picture pixel a square of nZoom
// pixels, the picture's top left corner at (nX, nY); with bBars the rest of the nOutW x nOutH window
// black. Waits until the server has done it all (unless nothing was sent or asked); false, with rWhy
// naming the server's error, when it refused anything asked of it since the send before.
bool SdlShowServerPicture(SdlServerPicture* pServer, const SDL_Rect* pParts, size_t nParts, int32_t nZoom,
                          int32_t nX, int32_t nY, int32_t nOutW, int32_t nOutH, bool bBars,
                          const char*& rWhy);
