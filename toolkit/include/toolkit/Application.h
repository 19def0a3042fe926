#pragma once
#include <cstdint>
#include <vector>

class Backend;
class LoopContext;
class ToolkitObserver;
class Window;

// The event loop. One thread. Each turn: wait without spinning until the earliest of the next timer, the
// next present and an input event; deliver input in arrival order (the mouse to the topmost visible
// window under the pointer, keys to the focused window; while a message box runs modally, only to it);
// fire due timers in due order; repaint each invalidated visible window once; present each changed
// top-level window, at most once per present interval of the backend.
class Application {
public:
    // Installs the backend for the process (not owned); comes before the first window, timer or clock
    // reading. The program picks it by name from the table of backends (backend/BackendTable.h); the
    // toolkit never makes one of its own: a call that needs a backend before this one stops the program
    // with one line naming the missing call. The first backend installed also sets the vector width of
    // the drawing kernels, from the processor and QUORVAN_DRAW_VECTORS (src/PixelSpans.h).
    static void SetBackend(Backend* pBackend);
    // The installed backend; null before SetBackend.
    static Backend* GetBackend();
    // Observer of titles, pointers, message boxes and drawn texts (not owned; null for none).
    static void SetObserver(ToolkitObserver* pObserver);
    static ToolkitObserver* GetObserver();

    // One turn of the loop; bWait false skips the wait. Returns false once the loop has been told to
    // quit (by Quit or because the backend has no more events to give).
    static bool Yield(bool bWait = true);
    // Turns until no top-level window is left or the loop is told to quit.
    static void Execute();
    static void Quit();
    static bool IsQuitting();
    static void ResetQuit();

    // Milliseconds on the backend's monotonic clock.
    static uint64_t GetNow();
    // The earliest moment at which the loop has work (a due timer or a pending present); UINT64_MAX for none.
    static uint64_t GetNextDue();

    // Ends the innermost running message box as if its OK button were pressed (the script's "ok").
    // False when no box is running.
    static bool PressOk();

    static const std::vector<Window*>& GetTopLevelWindows();
    static Window* GetFocusWindow();
    // True while the window (by serial, see Window::GetSerial) still exists.
    static bool IsAlive(uint64_t nSerial);

    // Replaces the loop's whole state (backend, observer, quit flag, windows, focus, the running box,
    // timers, the glyph cache) with a fresh one, as the process starts with. For tests, between cases:
    // every window must be gone and no turn of the loop running (else the program stops with one line);
    // timers still running are stopped.
    static void ResetLoop();
    // The loop's state in use (src/LoopContext.h, internal to the toolkit). Made at first use.
    static LoopContext& ImplGetLoop();

private:
    static LoopContext* spLoop;
};
