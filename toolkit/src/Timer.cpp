/*
 * Fires due timers one by one, by due time and then by order of starting. A timer fires once per
 * Start: FireDue takes it off the active list before calling its handler, which may start it
 * again. Such a restart can count from the missed due time, which keeps a repeating timer from
 * drifting.
 */
#include "toolkit/Timer.h"

#include <algorithm>

#include "Backend.h"
#include "LoopContext.h"
#include "toolkit/Application.h"

void TimerQueue::Start(Timer& rTimer, uint64_t nNow) {
    if (rTimer.mbActive)
        Stop(rTimer);
    // If the lateness is within the limit, a 50 ms timer due at 1000 and restarted at 1004 is due
    // at 1050, not 1054.
    const bool bLate =
        rTimer.mnFiredTurn == mnTurn && nNow >= rTimer.mnFiredDue &&
        nNow - rTimer.mnFiredDue <= (rTimer.mnTimeout <= kShortPeriodMs ? kCatchUpMs : rTimer.mnTimeout);
    rTimer.mnStarted = bLate ? rTimer.mnFiredDue : nNow;
    rTimer.mnDue = rTimer.mnStarted + rTimer.mnTimeout;
    // A second Start in the same turn counts from now.
    rTimer.mnFiredTurn = 0;
    rTimer.mnSeq = ++mnNextSeq;
    rTimer.mbActive = true;
    maActive.push_back(&rTimer);
}

void TimerQueue::Stop(Timer& rTimer) {
    if (!rTimer.mbActive)
        return;
    rTimer.mbActive = false;
    maActive.erase(std::remove(maActive.begin(), maActive.end(), &rTimer), maActive.end());
}

void TimerQueue::StopAll() {
    for (Timer* p : maActive)
        p->mbActive = false;
    maActive.clear();
}

void TimerQueue::Retime(Timer& rTimer) {
    // Counts from the original start, so a shorter timeout may be due at once.
    rTimer.mnDue = rTimer.mnStarted + rTimer.mnTimeout;
}

uint64_t TimerQueue::NextDue() const {
    uint64_t nDue = UINT64_MAX;
    for (const Timer* p : maActive)
        nDue = std::min(nDue, p->mnDue);
    return nDue;
}

void TimerQueue::FireDue(uint64_t nNow) {
    // Timers started by handlers get higher numbers and wait for the next call; a zero timeout
    // cannot loop here forever.
    const uint64_t nLastSeq = mnNextSeq;
    ++mnTurn;
    for (;;) {
        // Searched afresh each time: a handler may stop, start or destroy any timer.
        Timer* pNext = nullptr;
        for (Timer* p : maActive) {
            if (p->mnDue > nNow || p->mnSeq > nLastSeq)
                continue;
            if (!pNext || p->mnDue < pNext->mnDue || (p->mnDue == pNext->mnDue && p->mnSeq < pNext->mnSeq))
                pNext = p;
        }
        if (!pNext)
            return;
        Stop(*pNext);
        pNext->mnFiredDue = pNext->mnDue;
        pNext->mnFiredTurn = mnTurn;
        // The handler may destroy the timer, so pNext is not touched afterwards.
        pNext->maLink.Call(pNext);
    }
}

Timer::Timer() = default;

// A timer that is a global may stop during static destruction: the loop context is never destroyed.
Timer::~Timer() {
    if (mbActive)
        LoopContext::Get().maTimers.Stop(*this);
}

void Timer::SetTimeout(uint32_t nMs) {
    mnTimeout = nMs;
    if (mbActive)
        TimerQueue::Retime(*this);
}

void Timer::Start() {
    LoopContext& rLoop = LoopContext::Get();
    rLoop.maTimers.Start(*this, rLoop.RequireBackend("starting a timer").GetMonotonicMs());
}

void Timer::Stop() {
    mnFiredTurn = 0;
    if (mbActive)
        LoopContext::Get().maTimers.Stop(*this);
}
