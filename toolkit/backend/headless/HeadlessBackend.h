#pragma once
// The headless backend: no display, fully deterministic.
// - a virtual clock that moves only when a Wait step says so;
// - input injected as steps (ScriptSteps.h): keys, pointer moves, clicks, close requests, OK on the
//   running message box;
// - the composed pixels of any top-level window, readable and writable as PNG;
// - frame border widths that a test can set.
// When the loop waits, the backend runs the next step; when no step is left it tells the loop to quit.
// Its row in the table of backends (backend/BackendTable.h) is "headless": CreateHeadlessBackend starts
// the virtual clock at BackendConfig::nStartTimeOfDayMs. The OK step presses OK through
// Application::PressOk, like any other caller of the toolkit.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "backend/ScriptSteps.h"
#include "src/Backend.h"

class HeadlessBackend : public Backend, public ScriptSteps {
public:
    // nStartTimeOfDayMs: the time of day at which the virtual clock starts (default 12:00:00).
    explicit HeadlessBackend(int32_t nStartTimeOfDayMs = 12 * 3600 * 1000);
    ~HeadlessBackend() override;

    // Steps (ScriptSteps), run in order whenever the loop waits.
    void QueueWait(uint32_t nMs) override;  // advance the clock by nMs, running the loop as it goes
    void QueueKey(uint16_t nCode) override; // press and release a key (to the focused window)
    void QueueMouseMove(Window* pTop, const Point& rPos) override; // client coordinates of pTop
    void QueueClick(Window* pTop, const Point& rPos, uint16_t nButtons = 0x0001) override; // move, down, up
    void QueueClose(Window* pTop) override; // the frame's close button
    void QueueOk() override;                // OK on the running message box; fails the step if none
    void QueueCall(std::function<void()> aFn) override; // runs code at that point (checks, captures)
    bool HasSteps() const { return !maSteps.empty(); }
    // Delivers an event at the loop's next wait, ahead of the queued steps (for use inside a QueueCall).
    void PostEvent(const BackendEvent& rEvent) { maPosted.push_back(rEvent); }
    // Queues nMs of waiting and runs the loop until every queued step is done. For tests.
    void Advance(uint32_t nMs);
    // Runs the loop until every queued step is done.
    void RunSteps();
    // Called when an OK step finds no running message box (default: ignore).
    void SetOkFailedHandler(std::function<void()> aFn) override { maOkFailed = std::move(aFn); }

    void SetBorder(int32_t nLeft, int32_t nTop, int32_t nRight, int32_t nBottom);
    uint64_t GetElapsedMs() const override { return mnNow; } // virtual milliseconds since the backend started

    // The composed client area of a top-level window (0x00RRGGBB, row by row).
    static std::vector<uint32_t> Capture(const Window& rTop);
    // Writes the composed client area as PNG; false (with rError set) when the file cannot be written.
    static bool WritePng(const Window& rTop, const std::string& rPath, std::string& rError);

    // Backend
    const char* GetName() const override { return "headless"; }
    uint64_t GetMonotonicMs() override { return mnNow; }
    int32_t GetTimeOfDayMs() override;
    bool WaitEvents(uint64_t nDeadline, std::vector<BackendEvent>& rEvents) override;
    NativeWindow* CreateNative(Window& rWindow) override;
    void DestroyNative(NativeWindow* pNative) override;
    void ShowNative(NativeWindow* pNative, bool bVisible) override;
    void SetNativeTitle(NativeWindow* pNative, const String& rTitle) override;
    void SetNativePosSize(NativeWindow* pNative, const Point& rOuterPos, const Size& rClientSize) override;
    void SetNativePointer(NativeWindow* pNative, const Pointer& rPointer) override;
    void GetDefaultBorder(int32_t& rLeft, int32_t& rTop, int32_t& rRight, int32_t& rBottom) override;
    Size GetScreenSize() override { return Size(1280, 1024); }
    uint64_t GetPresentInterval() override { return 0; }
    void Present(NativeWindow* pNative, const Window& rTop) override;

    uint64_t GetPresentCount() const { return mnPresents; }

private:
    struct Step {
        enum class Kind { Wait, Event, Ok, Call } eKind = Kind::Wait;
        uint64_t nRemaining = 0;
        BackendEvent aEvent;
        std::function<void()> aFn;
    };
    static Step MakeStep(Step::Kind eKind);
    std::deque<Step> maSteps;
    std::vector<BackendEvent> maPosted;
    std::function<void()> maOkFailed;
    uint64_t mnNow = 0;
    int32_t mnStartTimeOfDay;
    int32_t mnBorder[4] = {4, 24, 4, 4};
    uint64_t mnPresents = 0;
};
