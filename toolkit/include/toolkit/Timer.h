#pragma once
#include <cstdint>

#include "Link.h"

// A one-shot timer on the event loop's clock. Start arms it (again) for the timeout from now; when the
// time has passed, the loop stops it and calls the handler with the timer as argument. A handler may
// restart its own timer; restarted in the same turn of the loop, it keeps its pace even when the turn ran
// late (see TimerQueue::Start). Destroying a timer stops it.
class Timer {
public:
    Timer();
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // Changes the period. On a running timer it takes effect at once: it then fires the new timeout
    // after its last Start (at the next turn of the loop if that moment has passed already).
    void SetTimeout(uint32_t nMs);
    uint32_t GetTimeout() const { return mnTimeout; }
    void SetTimeoutHdl(const Link& rLink) { maLink = rLink; }
    const Link& GetTimeoutHdl() const { return maLink; }

    void Start();
    void Stop();
    bool IsActive() const { return mbActive; }

    // For the event loop: the moment it is due, on the backend's monotonic clock (ms).
    uint64_t GetDueTime() const { return mnDue; }

private:
    friend class TimerQueue;
    Link maLink;
    uint32_t mnTimeout = 0;
    uint64_t mnStarted = 0;
    uint64_t mnDue = 0;
    uint64_t mnSeq = 0;       // start order, breaks ties between timers due at the same moment
    uint64_t mnFiredDue = 0;  // when it was due the last time it fired
    uint64_t mnFiredTurn = 0; // the loop's turn that fired it, 0 once started or stopped since
    bool mbActive = false;
};
