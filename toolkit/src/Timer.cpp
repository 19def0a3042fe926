#include "toolkit/Timer.h"

#include <algorithm>

#include "LoopState.h"
#include "backend/Backend.h"
#include "toolkit/Application.h"

uint64_t TimerQueue::snNextSeq = 0;

std::vector<Timer*>& TimerQueue::Active() {
    // Never destroyed: timers that are globals may stop during static destruction.
    static auto* pActive = new std::vector<Timer*>;
    return *pActive;
}

void TimerQueue::Start(Timer& rTimer) {
    if (rTimer.mbActive)
        Stop(rTimer);
    rTimer.mnStarted = loopstate::RequireBackend("starting a timer").GetMonotonicMs();
    rTimer.mnDue = rTimer.mnStarted + rTimer.mnTimeout;
    rTimer.mnSeq = ++snNextSeq;
    rTimer.mbActive = true;
    Active().push_back(&rTimer);
}

void TimerQueue::Stop(Timer& rTimer) {
    if (!rTimer.mbActive)
        return;
    rTimer.mbActive = false;
    auto& rActive = Active();
    rActive.erase(std::remove(rActive.begin(), rActive.end(), &rTimer), rActive.end());
}

void TimerQueue::Retime(Timer& rTimer) {
    rTimer.mnDue = rTimer.mnStarted + rTimer.mnTimeout;
}

uint64_t TimerQueue::NextDue() {
    uint64_t nDue = UINT64_MAX;
    for (const Timer* p : Active())
        nDue = std::min(nDue, p->mnDue);
    return nDue;
}

void TimerQueue::FireDue(uint64_t nNow) {
    const uint64_t nLastSeq = snNextSeq;
    auto& rActive = Active();
    for (;;) {
        // Searched afresh each time: a handler may stop, start or destroy any timer.
        Timer* pNext = nullptr;
        for (Timer* p : rActive) {
            if (p->mnDue > nNow || p->mnSeq > nLastSeq)
                continue;
            if (!pNext || p->mnDue < pNext->mnDue || (p->mnDue == pNext->mnDue && p->mnSeq < pNext->mnSeq))
                pNext = p;
        }
        if (!pNext)
            return;
        Stop(*pNext);
        pNext->maLink.Call(pNext);
    }
}

Timer::Timer() = default;

Timer::~Timer() {
    TimerQueue::Stop(*this);
}

void Timer::SetTimeout(uint32_t nMs) {
    mnTimeout = nMs;
    if (mbActive)
        TimerQueue::Retime(*this);
}

void Timer::Start() {
    TimerQueue::Start(*this);
}

void Timer::Stop() {
    TimerQueue::Stop(*this);
}
