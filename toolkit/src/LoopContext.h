#pragma once
// The event loop's whole state in one object: the backend and the observer, the quit flag, the windows
// (by serial, the top-level ones in creation order, the focus, when each was last presented), the
// running message box, the running timers, the sound board's state and the glyph cache. Application owns the
// one in use (Application::ImplGetLoop) and Application::ResetLoop replaces it with a fresh one; nothing else
// in the core keeps mutable state of its own. Internal to the toolkit library.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class Backend;
class FontRaster;
class MessBox;
class Timer;
class ToolkitObserver;
class Window;

// The running timers, in start order.
class TimerQueue {
public:
    // How late a timer of a period up to kShortPeriodMs may be restarted and still keep its pace (ms).
    static constexpr uint64_t kShortPeriodMs = 2;
    static constexpr uint64_t kCatchUpMs = 16;
    // Arms rTimer for its timeout from now (nNow), as the newest start. A timer restarted in the turn
    // that fired it, at most a period after it was due (kCatchUpMs for the shortest periods), counts
    // from when it was due: a turn that ran late then does not slow the timer's pace (the next one comes
    // sooner, in the next turn when it is due already). A loop may so run a 1 or 2 ms timer's frames
    // several to a wake, and a stall of a few ms costs it no frames.
    void Start(Timer& rTimer, uint64_t nNow);
    void Stop(Timer& rTimer);
    // Recomputes the due time of a running timer after its timeout changed.
    static void Retime(Timer& rTimer);
    // The earliest due time of a running timer; UINT64_MAX for none.
    uint64_t NextDue() const;
    // Fires, in due order (ties by start order), every timer due at nNow that was started before this
    // call. Each is stopped before its handler runs, so the handler may start it again; a timer started
    // here waits for the next turn even with timeout 0.
    void FireDue(uint64_t nNow);
    // Marks every running timer stopped and forgets it (the loop is being reset).
    void StopAll();
    bool IsEmpty() const { return maActive.empty(); }

private:
    std::vector<Timer*> maActive;
    uint64_t mnNextSeq = 0;
    uint64_t mnTurn = 0; // calls of FireDue so far
};

// What the sound board (toolkit/SoundBoard.h) keeps: the ids the backend has sounds for, sorted, when
// each last started, and the player's level.
constexpr uint64_t kNeverStarted = UINT64_MAX;
struct SoundState {
    std::vector<uint16_t> aIds;
    std::vector<uint64_t> aLastStart; // by index of aIds; kNeverStarted
    int32_t nVolume = 100;
    bool bMuted = false;
};

class LoopContext {
public:
    LoopContext();
    ~LoopContext();
    LoopContext(const LoopContext&) = delete;
    LoopContext& operator=(const LoopContext&) = delete;

    // The context in use.
    static LoopContext& Get();

    // The installed backend. Without one, stops the program with one line saying that
    // Application::SetBackend must come before pUse ("making a top-level window").
    Backend& RequireBackend(const char* pUse);

    // Registers a new window and returns its serial (never 0).
    uint64_t Register(Window* pWindow);
    void Unregister(Window* pWindow, uint64_t nSerial);
    // True while pWindow points at a registered window.
    bool IsAliveWindow(const Window* pWindow) const;
    bool IsAliveSerial(uint64_t nSerial) const;
    // Every registered window, in no particular order.
    std::vector<Window*> AllWindows() const;
    size_t GetWindowCount() const { return maByWindow.size(); }

    void AddTopLevel(Window* pWindow);
    void RemoveTopLevel(Window* pWindow);
    const std::vector<Window*>& GetTopLevels() const { return maTopLevels; }

    void SetFocus(Window* pWindow);
    Window* GetFocus() const { return mpFocus; }

    // When rTop was last presented; false when never.
    bool GetLastPresent(const Window& rTop, uint64_t& rWhen) const;
    void SetLastPresent(const Window& rTop, uint64_t nWhen) { maLastPresent[&rTop] = nWhen; }

    // The glyph cache of the loop's text drawing, made at first use.
    FontRaster& GetFonts();

    Backend* mpBackend = nullptr;
    ToolkitObserver* mpObserver = nullptr;
    bool mbQuit = false;
    int mnTurnDepth = 0;               // turns of the loop (Application::Yield) running now, nested
    MessBox* mpExecutingBox = nullptr; // the innermost running message box
    // A window whose close was asked while a box ran (and its serial): the boxes close first, then it.
    Window* mpCloseAfterBox = nullptr;
    uint64_t mnCloseAfterBox = 0;
    TimerQueue maTimers;
    SoundState maSound;

private:
    uint64_t mnLastSerial = 0;
    std::unordered_map<uint64_t, Window*> maBySerial;
    std::unordered_map<const Window*, uint64_t> maByWindow;
    std::vector<Window*> maTopLevels;
    std::unordered_map<const Window*, uint64_t> maLastPresent;
    Window* mpFocus = nullptr;
    std::unique_ptr<FontRaster> mpFonts;
};
