#pragma once
// Bookkeeping shared by the event loop, windows and timers. Internal to the toolkit library.
#include <cstdint>
#include <vector>

class Backend;
class Timer;
class Window;

// The running timers, in start order. Owned by the event loop.
class TimerQueue {
public:
    // Arms rTimer for its timeout from now, as the newest start.
    static void Start(Timer& rTimer);
    static void Stop(Timer& rTimer);
    // Recomputes the due time of a running timer after its timeout changed.
    static void Retime(Timer& rTimer);
    // The earliest due time of a running timer; UINT64_MAX for none.
    static uint64_t NextDue();
    // Fires, in due order (ties by start order), every timer due at nNow that was started before this
    // call. Each is stopped before its handler runs, so the handler may start it again; a timer started
    // here waits for the next turn even with timeout 0.
    static void FireDue(uint64_t nNow);

private:
    static std::vector<Timer*>& Active();
    static uint64_t snNextSeq;
};

namespace loopstate {

// Registers a new window and returns its serial (never 0).
uint64_t Register(Window* pWindow);
void Unregister(Window* pWindow, uint64_t nSerial);
// True while pWindow points at a registered window.
bool IsAliveWindow(const Window* pWindow);
// Every registered window, in no particular order.
std::vector<Window*> AllWindows();

void AddTopLevel(Window* pWindow);
void RemoveTopLevel(Window* pWindow);

void SetFocus(Window* pWindow);

// The installed backend. Without one, stops the program with one line saying that
// Application::SetBackend must come before pUse ("making a top-level window").
Backend& RequireBackend(const char* pUse);

} // namespace loopstate
