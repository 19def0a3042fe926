// Waiting: the loop sleeps on the display connection's descriptor until input comes, the deadline
// passes, the present thread ends a round or a stop signal arrives, to the nanosecond and without
// spinning. While a frame timer runs it sleeps on the deadline alone and reads input at each frame.
#include <SDL.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>

#include "backend/sdl/SdlGoneWindows.h"
#include "backend/sdl/SdlWindows.h"
#include "backend/sdl/SdlX11.h"

namespace {

constexpr uint64_t kNsPerMs = 1000000;
// Without a display descriptor to wait on, SDL waits; a wait is cut into slices so that a stop signal
// is noticed within one slice.
constexpr int kSdlWaitSliceMs = 100;
// The longest time between two pumps while the loop is awake: SDL does some of its work late (a focus
// change it holds back, a mode change it waits out) and reads controllers only when pumped.
constexpr uint64_t kPumpNs = 10 * kNsPerMs;
// Deadlines this close to the one before (twice running) are a short frame timer's...
constexpr uint64_t kShortGapNs = 2 * kNsPerMs;
// ...and are slept past by this much, well inside such a timer's catch-up of 16 ms (TimerQueue::Start).
constexpr uint64_t kBatchSlackNs = 7 * kNsPerMs;
// Deadlines this close to the one before (twice running) are a frame timer's: the game's 30 ms speed
// and faster.
constexpr uint64_t kFrameGapNs = 34 * kNsPerMs;
// A loop that has not slept for this long lets a waiting stop signal in outside its sleep.
constexpr uint64_t kLetInNs = 100 * kNsPerMs;

// Notes that the loop woke for nDeadlineNs: it becomes rLastNs, and its gap to the one before rGapNs
// (UINT64_MAX when that is not known or later).
void NoteDeadline(uint64_t nDeadlineNs, uint64_t& rLastNs, uint64_t& rGapNs) {
    rGapNs = rLastNs != 0 && nDeadlineNs >= rLastNs ? nDeadlineNs - rLastNs : UINT64_MAX;
    rLastNs = nDeadlineNs;
}

} // namespace

void SdlBackend::Impl::ProbeDisplayFd() {
    if (!mbDisplayFdProbed && !maWindows.empty()) {
        mnDisplayFd = SdlGetDisplayFd(maWindows.begin()->second->mpSdl);
        mpDisplay = mnDisplayFd >= 0 ? SdlGetDisplay(maWindows.begin()->second->mpSdl) : nullptr;
        mbDisplayFdProbed = true;
    }
}

bool SdlBackend::Impl::Sleep(uint64_t nDeadlineNs, bool bDisplay) {
    ProbeDisplayFd();
    const uint64_t nNow = MonotonicNs();
    if (nDeadlineNs != UINT64_MAX && nNow >= nDeadlineNs)
        return false;
    if (mbDisplayFdProbed && mnDisplayFd < 0) {
        // No descriptor (and so no present thread): SDL waits, in ms, with the stop signals open for the
        // slice.
        int nMs = kSdlWaitSliceMs;
        if (nDeadlineNs != UINT64_MAX)
            nMs = static_cast<int>(
                std::min<uint64_t>(kSdlWaitSliceMs, (nDeadlineNs - nNow + kNsPerMs - 1) / kNsPerMs));
        std::lock_guard<std::recursive_mutex> aSdl(maSdlLock);
        sigset_t aBlocked;
        pthread_sigmask(SIG_SETMASK, &mpSignals->WaitMask(), &aBlocked);
        SDL_WaitEventTimeout(nullptr, nMs);
        mnLastSleepNs = MonotonicNs();
        pthread_sigmask(SIG_SETMASK, &aBlocked, nullptr);
        return true;
    }
    timespec aTimeout;
    timespec* pTimeout = nullptr;
    if (nDeadlineNs != UINT64_MAX) {
        const uint64_t nLeft = nDeadlineNs - nNow;
        aTimeout.tv_sec = static_cast<time_t>(nLeft / 1000000000ull);
        aTimeout.tv_nsec = static_cast<long>(nLeft % 1000000000ull);
        pTimeout = &aTimeout;
    }
    // The display connection only when its events were read just now and no present round is open:
    // while the present thread holds the SDL lock they cannot be read, and the replies of its round
    // come on the same connection; its end of the round wakes the loop instead.
    pollfd aFds[2];
    nfds_t nFds = 0;
    if (bDisplay && mnDisplayFd >= 0 && !mbRoundOpen)
        aFds[nFds++] = {mnDisplayFd, POLLIN, 0};
    const nfds_t nDone = nFds;
    if (mnPresentDoneFd >= 0)
        aFds[nFds++] = {mnPresentDoneFd, POLLIN, 0};
    // The stop signals are blocked outside this call, so one that arrives before it is not lost: ppoll
    // opens them atomically and returns at once with EINTR.
    const int nReady = ppoll(aFds, nFds, pTimeout, &mpSignals->WaitMask());
    mnLastSleepNs = MonotonicNs();
    if (nReady == 0)
        return false;
    if (nDone < nFds && (aFds[nDone].revents & POLLIN)) {
        uint64_t nCount = 0;
        [[maybe_unused]] const ssize_t nRead = read(mnPresentDoneFd, &nCount, sizeof nCount);
    }
    return true;
}

bool SdlBackend::Impl::SocketReadable() const {
    if (mnDisplayFd < 0)
        return false;
    pollfd aFd = {mnDisplayFd, POLLIN, 0};
    return poll(&aFd, 1, 0) > 0;
}

void SdlBackend::Impl::ReadEvents(std::vector<BackendEvent>& rEvents) {
    const uint64_t nNow = MonotonicNs();
    // Without a display descriptor SDL's own wait pumps; so does every turn here.
    if (mbPumpDue || mnDisplayFd < 0 || nNow - mnLastPumpNs >= kPumpNs || SdlDisplayHasQueued(mpDisplay)) {
        SDL_PumpEvents();
        mbPumpDue = false;
        mnLastPumpNs = nNow;
    }
    // Draining SDL's queue once pumped leaves nothing unread behind the descriptor that the sleep
    // waits on: the pump reads all that the display library has.
    SDL_Event aEvent;
    while (SDL_PeepEvents(&aEvent, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        // Handling an event may call SDL, which may read more from the display.
        mbPumpDue = true;
        const size_t nFrom = rEvents.size();
        Translate(aEvent, rEvents);
        if (rEvents.size() != nFrom) {
            const uint64_t nRead = MonotonicNs();
            for (size_t i = nFrom; i < rEvents.size(); ++i) {
                if (rEvents[i].nArrivalNs == 0 || rEvents[i].nArrivalNs > nRead)
                    rEvents[i].nArrivalNs = nRead;
            }
        }
    }
    // A window another client destroyed closes as by its frame's close button.
    for (const auto& [nId, pNative] : maWindows) {
        if (SdlTakeGone(pNative->mpSdl)) {
            BackendEvent aClose;
            aClose.eType = BackendEvent::Type::Close;
            aClose.pWindow = pNative->mpWindow;
            rEvents.push_back(aClose);
        }
    }
}

uint64_t SdlBackend::WakeForDeadline(uint64_t nDeadlineNs, uint64_t nLastDeadlineNs, uint64_t nLastGapNs,
                                     uint64_t nPresentDueNs) {
    if (nDeadlineNs == UINT64_MAX || nLastDeadlineNs == 0 || nDeadlineNs <= nLastDeadlineNs ||
        nDeadlineNs - nLastDeadlineNs > kShortGapNs || nLastGapNs > kShortGapNs)
        return nDeadlineNs;
    // The next picture is not held back: a present due meanwhile is the wake.
    if (nPresentDueNs >= nDeadlineNs && nPresentDueNs < nDeadlineNs + kBatchSlackNs)
        return nPresentDueNs;
    return nDeadlineNs + kBatchSlackNs;
}

bool SdlBackend::FramesRun(uint64_t nDeadlineNs, uint64_t nLastFrameNs, uint64_t nLastFrameGapNs) {
    return nDeadlineNs != UINT64_MAX && nLastFrameNs != 0 && nDeadlineNs >= nLastFrameNs &&
           nDeadlineNs - nLastFrameNs <= kFrameGapNs && nLastFrameGapNs <= kFrameGapNs;
}

uint64_t SdlBackend::MonotonicNs() {
    timespec aTs;
    clock_gettime(CLOCK_MONOTONIC, &aTs);
    return static_cast<uint64_t>(aTs.tv_sec) * 1000000000ull + static_cast<uint64_t>(aTs.tv_nsec);
}

uint64_t SdlBackend::GetMonotonicMs() {
    return MonotonicNs() / kNsPerMs;
}

int32_t SdlBackend::GetTimeOfDayMs() {
    timespec aTs;
    clock_gettime(CLOCK_REALTIME, &aTs);
    tm aLocal;
    localtime_r(&aTs.tv_sec, &aLocal);
    return ((aLocal.tm_hour * 60 + aLocal.tm_min) * 60 + aLocal.tm_sec) * 1000 +
           static_cast<int32_t>(aTs.tv_nsec / static_cast<long>(kNsPerMs));
}

bool SdlBackend::WaitEvents(uint64_t nDeadline, std::vector<BackendEvent>& rEvents) {
    Impl& r = *mpImpl;
    const uint64_t nDeadlineNs = nDeadline >= UINT64_MAX / kNsPerMs ? UINT64_MAX : nDeadline * kNsPerMs;
    const size_t nBefore = rEvents.size();
    for (;;) {
        // The stop signals come in only in the sleep; a loop that has not slept for a while (its frames
        // overdue, each given up on a display server that does not answer) lets them in here.
        if (SdlStopSignals::Pending() ||
            (MonotonicNs() - r.mnLastSleepNs > kLetInNs && r.mpSignals->LetIn() != 0))
            return false;
        bool bRead = false;
        {
            // Not while the present thread shows a picture: the loop goes on and reads the events when
            // it is done.
            std::unique_lock<std::recursive_mutex> aSdl(r.maSdlLock, std::try_to_lock);
            if (aSdl.owns_lock()) {
                r.ReadEvents(rEvents);
                // Exposed, resized and toggled windows show their picture again, once per burst of
                // events and without waking the loop: a paused game draws nothing of its own.
                r.DrawPending();
                bRead = true;
            }
        }
        // Held directions of the game controllers repeat on the loop's own clock.
        if (r.mpPads)
            r.mpPads->Repeat(rEvents);
        if (rEvents.size() != nBefore) {
            r.mnLastDeadlineNs = 0;
            r.mnLastGapNs = UINT64_MAX;
            return true;
        }
        const uint64_t nNow = MonotonicNs();
        if (nDeadlineNs != UINT64_MAX && nNow >= nDeadlineNs) {
            NoteDeadline(nDeadlineNs, r.mnLastDeadlineNs, r.mnLastGapNs);
            NoteDeadline(nDeadlineNs, r.mnFrameDeadlineNs, r.mnFrameGapNs);
            return true;
        }
        uint64_t nWakeNs = WakeForDeadline(nDeadlineNs, r.mnLastDeadlineNs, r.mnLastGapNs, r.mnPresentDueNs);
        // Input read at the frame's wake keeps the time the server stamped it with.
        const bool bFrames =
            r.mnDisplayFd >= 0 && FramesRun(nDeadlineNs, r.mnFrameDeadlineNs, r.mnFrameGapNs);
        const uint64_t nPadMs = r.mpPads ? r.mpPads->MsToNextWake() : UINT64_MAX;
        if (nPadMs != UINT64_MAX)
            nWakeNs = std::min(nWakeNs, nNow + nPadMs * kNsPerMs);
        r.mbLoopOnFrames = bFrames;
        if (r.Sleep(nWakeNs, bRead && !bFrames))
            r.mbPumpDue = true;
        r.mbLoopOnFrames = false;
        // While a round is open the present thread reads the connection, and says at its end when input
        // came.
        if (bFrames && !r.mbPumpDue && !r.mbRoundOpen && r.SocketReadable())
            r.mbPumpDue = true;
    }
}
