#pragma once
// The SDL backend: real top-level windows on the desktop.
// - one SDL window per toolkit top-level window, its pictures zoomed by an integer factor with
//   nearest-neighbour sampling into the window's own surface, letterboxed in fullscreen, and only what
//   changed since the last picture sent to the display;
// - title, frame position, client size, the border widths the window manager reports, show and hide,
//   pointer styles (28 the pointing hand, any other the arrow);
// - keys mapped to the toolkit's key codes with their modifiers, key repeat included; F11 toggles the
//   focused window between windowed and fullscreen and is not passed on;
// - mouse motion and buttons mapped back to client coordinates; the frame's close button closes;
// - sound through a mixer of its own on SDL's audio thread (SdlAudio.h): one voice per sound, the master
//   level on every voice; no audio device, no sound, and the game goes on;
// - game controllers, plugged in and out while running, as the toolkit's controller keys (SdlPads.h);
// - waiting without spinning on the display connection, to the nanosecond, until the deadline or input;
//   SIGINT, SIGTERM, SIGHUP and SIGPIPE end the loop.
// Screen coordinates that the toolkit sees (frame positions, the screen size) are desktop pixels divided
// by the zoom factor, so that windows placed relative to one another keep their places when zoomed;
// border widths are the window manager's own, in desktop pixels.
#include <cstdint>
#include <memory>
#include <string>

#include "SdlAudio.h"
#include "src/Backend.h"
#include "toolkit/Point.h"
#include "toolkit/Size.h"

class SdlBackend : public Backend {
public:
    struct Options {
        int32_t nScale = 0;       // zoom factor of every window; 0: the largest that fits the screen
        bool bFullscreen = false; // windows start fullscreen, letterboxed
        std::string aIconPath;    // a PNG shown as the icon of every window (empty: none)
    };

    // Opens the display. Returns null and a one-line reason in rError when that fails (no display, no
    // video driver) or the options are invalid (a negative scale). At most one backend at a time.
    static std::unique_ptr<SdlBackend> Create(const Options& rOptions, std::string& rError);
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    // Where a client area lies inside a window's drawable: its top-left corner and its zoom factor.
    struct Viewport {
        int32_t nX = 0;
        int32_t nY = 0;
        int32_t nScale = 1;
    };
    // The largest integer zoom (at least 1) at which rClient fits in rOutput, centred (letterbox).
    static Viewport FitViewport(const Size& rOutput, const Size& rClient);
    // A position in the drawable mapped to client coordinates; positions in the letterbox bars map
    // outside the client area (negative, or past its size).
    static Point MapToClient(const Viewport& rViewport, int32_t nX, int32_t nY);
    // The automatic zoom: the largest integer factor (at least 1) at which a client area of rClient plus
    // the frame borders fits in the usable screen area rScreen.
    static int32_t FitScale(const Size& rScreen, const Size& rClient, int32_t nBorderWidth,
                            int32_t nBorderHeight);
    // The toolkit key code for an SDL key code and modifier state; 0 for a key the toolkit has no code
    // for (modifier keys alone, F11, unknown keys).
    static uint16_t MapKey(int32_t nSdlKey, uint16_t nSdlMod);

    // The monotonic clock in ns, as every part of the backend (waiting, presenting, sound) reads it.
    static uint64_t MonotonicNs();

    // When the loop wakes for a deadline (ns), given the deadline of the last wait that ended for its
    // deadline alone (0: the last one ended for input), the gap between that one and the one before it
    // (UINT64_MAX: unknown) and when the next present is due. Deadlines that follow one another at most
    // 2 ms apart, twice running (a 1 or 2 ms frame timer), are slept past by 7 ms: the timer's frames
    // then run eight (or four) to a wake, since the toolkit lets such a timer that is restarted late
    // catch up. At the shortest periods a wake-up costs the process more than a frame. As many frames
    // and pictures a second; a frame runs at most 7 ms late, and the frame after input is not held
    // back. A present due meanwhile is the wake instead, so that pictures keep to the refresh. Other
    // deadlines are kept.
    static uint64_t WakeForDeadline(uint64_t nDeadlineNs, uint64_t nLastDeadlineNs, uint64_t nLastGapNs,
                                    uint64_t nPresentDueNs);
    // Whether a frame timer runs, given the deadline waited for, the last deadline the loop woke for
    // (input or not; 0: none yet) and the gap before that one (UINT64_MAX: unknown): deadlines at most
    // 34 ms apart twice running, the game's speeds of 30 ms and faster. The loop then reads input when
    // it wakes for a frame, as a game loop reads it once a frame, and sleeps on the deadline alone: the
    // input is handled before the frames due then, so it shows in the same picture as if read at once,
    // and a pointer that reports a thousand times a second costs no more wake-ups than the frames.
    static bool FramesRun(uint64_t nDeadlineNs, uint64_t nLastFrameNs, uint64_t nLastFrameGapNs);

    // Backend
    const char* GetName() const override { return "sdl"; }
    uint64_t GetMonotonicMs() override;
    int32_t GetTimeOfDayMs() override;
    bool WaitEvents(uint64_t nDeadline, std::vector<BackendEvent>& rEvents) override;
    NativeWindow* CreateNative(Window& rWindow) override;
    void DestroyNative(NativeWindow* pNative) override;
    void ShowNative(NativeWindow* pNative, bool bVisible) override;
    void FocusNative(NativeWindow* pNative) override;
    void SetNativeTitle(NativeWindow* pNative, const String& rTitle) override;
    void SetNativePosSize(NativeWindow* pNative, const Point& rOuterPos, const Size& rClientSize) override;
    void SetNativePointer(NativeWindow* pNative, const Pointer& rPointer) override;
    void GetDefaultBorder(int32_t& rLeft, int32_t& rTop, int32_t& rRight, int32_t& rBottom) override;
    Size GetScreenSize() override;
    uint64_t GetPresentInterval() override;
    void Present(NativeWindow* pNative, const Window& rTop) override;
    bool GetShown(NativeWindow* pNative, uint64_t& rHandedNs, uint64_t& rShownNs) override;
    bool LoadSounds(std::map<uint16_t, Sound> aSounds, std::string& rWhy) override;
    void StartSound(uint16_t nId) override;
    void SetSoundLevel(int32_t nPercent) override;
    bool WasFullscreen() const override; // SdlPlacement.cpp

    // The mixer, once LoadSounds has opened it (for measurements); null without sound.
    SdlAudio* GetAudio() const { return mpAudio.get(); }

    // The zoom factor in force (fixed when the first window is shown with a non-empty client area).
    int32_t GetScale() const;

private:
    struct Impl;
    explicit SdlBackend(std::unique_ptr<Impl> pImpl);
    std::unique_ptr<Impl> mpImpl;
    // Declared after mpImpl, so destroyed first: the mixer closes before the display's side is gone.
    std::unique_ptr<SdlAudio> mpAudio;
    int32_t mnSoundLevel = 100;
};
