#pragma once
// The contract between the portable toolkit core and a backend. The core calls only these operations;
// each backend lives in a folder of its own under toolkit/backend/ (beside the table that links them,
// backend/BackendTable.h) and is the only code that touches its platform. Internal to the toolkit: the
// backends, and the host that installs one, include it; the game never does.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "toolkit/Point.h"
#include "toolkit/Pointer.h"
#include "toolkit/Size.h"
#include "toolkit/Sound.h"
#include "toolkit/String.h"

class Window;

// A backend's own record of a top-level window; each backend derives its own.
class NativeWindow {
public:
    virtual ~NativeWindow() = default;
};

// One input event from the backend.
struct BackendEvent {
    enum class Type { Key, MouseMove, MouseButtonDown, MouseButtonUp, Close };
    Type eType = Type::Key;
    // The top-level window the event belongs to. For Key it may be null: the focused window takes it.
    Window* pWindow = nullptr;
    Point aPos;            // client coordinates of pWindow (mouse events)
    uint16_t nCode = 0;    // key code (Key)
    uint16_t nButtons = 0; // MOUSE_LEFT, ... (mouse events)
    bool bRepeat = false;  // Key: the key was already down (held since an earlier press, or a repeat)
    // When it came, on CLOCK_MONOTONIC in ns: the display server's stamp where that is on this clock,
    // else when the backend read it; 0 when not known.
    uint64_t nArrivalNs = 0;
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual const char* GetName() const = 0;

    // Milliseconds on a monotonic clock; the loop's timers run on it.
    virtual uint64_t GetMonotonicMs() = 0;
    // Milliseconds since midnight, for Time.
    virtual int32_t GetTimeOfDayMs() = 0;
    // Waits, without spinning, until the monotonic clock reaches nDeadline (UINT64_MAX: no deadline) or
    // input is available, and appends the input to rEvents. Returns false when no more events will
    // come and the loop should quit (the script ended, the program was told to stop).
    virtual bool WaitEvents(uint64_t nDeadline, std::vector<BackendEvent>& rEvents) = 0;

    // Called by the core when a top-level window is made and destroyed.
    virtual NativeWindow* CreateNative(Window& rWindow) = 0;
    virtual void DestroyNative(NativeWindow* pNative) = 0;
    virtual void ShowNative(NativeWindow* pNative, bool bVisible) = 0;
    // The toolkit's keyboard focus moved into this shown window: give it the keyboard on the screen too,
    // where a window manager would not (none at all, or a box that was just hidden had it).
    virtual void FocusNative(NativeWindow* /*pNative*/) {}
    virtual void SetNativeTitle(NativeWindow* pNative, const String& rTitle) = 0;
    // rOuterPos: frame position on the screen; rClientSize: the client area.
    virtual void SetNativePosSize(NativeWindow* pNative, const Point& rOuterPos, const Size& rClientSize) = 0;
    virtual void SetNativePointer(NativeWindow* pNative, const Pointer& rPointer) = 0;
    // Border widths of a frame that the window manager has not reported yet.
    virtual void GetDefaultBorder(int32_t& rLeft, int32_t& rTop, int32_t& rRight, int32_t& rBottom) = 0;
    virtual Size GetScreenSize() = 0;

    // Least time between two presents of one window (ms); 0 for no limit.
    virtual uint64_t GetPresentInterval() = 0;
    // Shows the window's composed pixels (rTop.Compose) on the screen.
    virtual void Present(NativeWindow* pNative, const Window& rTop) = 0;
    // The latest picture of the window that is on the screen: rHandedNs, when its Present call began,
    // and rShownNs, when showing it was done, both on CLOCK_MONOTONIC in ns. False when the backend does
    // not know (nothing shown yet, or no screen).
    virtual bool GetShown(NativeWindow* /*pNative*/, uint64_t& /*rHandedNs*/, uint64_t& /*rShownNs*/) {
        return false;
    }

    // Sound, all three called from the loop's thread; a backend without sound keeps the defaults, which
    // play nothing. The core (toolkit/SoundBoard.h) decides which starts happen; the backend only plays.
    //
    // The pack's sounds, by id, handed over once before play; the backend keeps them in the form it
    // plays, taking over the samples it plays as they are rather than holding them twice. False with a
    // one-line reason in rWhy when it can play none of them (no audio device): the game then runs
    // silent, and the backend must not wait for a device to appear.
    virtual bool LoadSounds(std::map<uint16_t, Sound> /*aSounds*/, std::string& /*rWhy*/) { return true; }
    // Starts sound nId now, from its beginning; one still playing is cut and starts over. Several sounds
    // play at once, mixed. Returns at once: never waits for the device.
    virtual void StartSound(uint16_t /*nId*/) {}
    // Master level, 0 (silent) to 100 (each sound's samples as they are), for what plays and what will.
    virtual void SetSoundLevel(int32_t /*nPercent*/) {}

    // Whether the last main window to be fullscreen or windowed was left fullscreen (by the start's
    // options or the player's toggle): what the program keeps for the next run. False where windows
    // have no fullscreen.
    virtual bool WasFullscreen() const { return false; }
};
