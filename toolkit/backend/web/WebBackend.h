#pragma once
// The web backend: the toolkit in a browser page, built with Emscripten.
// - each top-level toolkit window is a canvas in the page's stage; the stage is a 640 x 480 screen
//   (toolkit coordinates), shown zoomed by the largest whole factor that fits the browser window, with
//   crisp pixels; the game window fills it and message boxes lie over it where the toolkit places
//   them (centred), with their title above them;
// - only the changed parts of a picture are handed to the canvas (WebPicture.h), with putImageData,
//   at most once per animation frame, and nothing when nothing changed;
// - keys (DOM key names, the letters by what the layout types) map to the toolkit's key codes, the
//   mouse to client coordinates of the canvas under it; a finger's drag to mouse moves and its tap to
//   a click; game controllers (the Gamepad API) and the page being hidden or left come as the
//   toolkit's controller keys and KEY_AWAY;
// - the monotonic clock is performance.now(); a wait yields to the browser until the deadline or the
//   next input event (the page is built with ASYNCIFY, so the toolkit's loop, and the nested loop of a
//   modal box, block here as on the desktop);
// - sounds play through Web Audio, from the player's first click or key on (the browsers' rule for
//   audio); the pack's samples are handed to the page once, as float buffers; the audio context is
//   suspended while nothing has sounded for a second; mute (M) and the volume are the page's, and
//   remembered by it;
// - a shown message box's title and text go to the page too, for its live region.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "src/Backend.h"

class WebBackend : public Backend {
public:
    WebBackend();
    ~WebBackend() override;
    WebBackend(const WebBackend&) = delete;
    WebBackend& operator=(const WebBackend&) = delete;

    // The toolkit key code for a DOM key name (KeyboardEvent.key) and its modifiers; 0 for a key the
    // toolkit has no code for (modifier keys alone, function keys, which stay the browser's).
    static uint16_t MapKey(std::string_view aKey, bool bShift, bool bCtrl, bool bAlt);
    // The toolkit key code for a key the page makes itself (a game controller's buttons and directions,
    // the player looking away: KEY_PAD_UP to KEY_AWAY); 0 for any other number, which the page never
    // sends.
    static uint16_t PageKey(int32_t nCode);

    // The size of the stage in toolkit pixels: every window is placed on it.
    static constexpr int32_t STAGE_WIDTH = 640;
    static constexpr int32_t STAGE_HEIGHT = 480;

    // Backend
    const char* GetName() const override { return "web"; }
    uint64_t GetMonotonicMs() override;
    int32_t GetTimeOfDayMs() override;
    bool WaitEvents(uint64_t nDeadline, std::vector<BackendEvent>& rEvents) override;
    NativeWindow* CreateNative(Window& rWindow) override;
    void DestroyNative(NativeWindow* pNative) override;
    void ShowNative(NativeWindow* pNative, bool bVisible) override;
    void SetNativeTitle(NativeWindow* pNative, const String& rTitle) override;
    void SetNativePosSize(NativeWindow* pNative, const Point& rOuterPos, const Size& rClientSize) override;
    void SetNativePointer(NativeWindow* pNative, const Pointer& rPointer) override;
    void GetDefaultBorder(int32_t& rLeft, int32_t& rTop, int32_t& rRight, int32_t& rBottom) override;
    Size GetScreenSize() override;
    uint64_t GetPresentInterval() override;
    void Present(NativeWindow* pNative, const Window& rTop) override;
    bool LoadSounds(std::map<uint16_t, Sound> aSounds, std::string& rWhy) override;
    void StartSound(uint16_t nId) override;
    void SetSoundLevel(int32_t nPercent) override;

private:
    class WebNative;
    WebNative* Find(int32_t nId) const;
    std::vector<WebNative*> maWindows;
    int32_t mnLastId = 0;
    uint64_t mnLastYield = 0; // when the loop last gave the browser a turn
    double mfWokeAt = 0;      // when the last wait ended: the loop's work since then is its busy time
    int32_t mnPresentsSinceWake = 0;
    double mfPresentMs = 0; // of that, the time spent presenting
};
