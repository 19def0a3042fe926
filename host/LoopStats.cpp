/*
 * Counts the paints and presents of one window per time step, follows one key at a time to the
 * picture that answers it, and writes both out as text. Open comes first: until it has succeeded
 * mpFile is null and the other methods do nothing. OnPaint and OnPresent both use ImplStep to pick
 * window and step, and ImplCheckShown to finish the followed key. Write closes the file, which
 * also ends the counting; the destructor closes it only when Write has not.
 */
#include "host/LoopStats.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "host/Options.h"
#include "src/Backend.h"
#include "src/WindowInternal.h"
#include "toolkit/Application.h"
#include "toolkit/Window.h"

namespace {

// Keys measured at most in one run; the room is taken when counting starts.
constexpr size_t kMaxKeySamples = 100000;

// ImplCheckShown compares this time with the backend's, so both must come from the same clock.
// Seconds are widened before the multiplication, which would overflow a 32-bit time_t.
uint64_t MonotonicNs() {
    timespec aTs;
    clock_gettime(CLOCK_MONOTONIC, &aTs);
    return uint64_t(aTs.tv_sec) * 1000000000ull + uint64_t(aTs.tv_nsec);
}

} // namespace

LoopStats::~LoopStats() {
    if (mpFile)
        std::fclose(mpFile);
}

bool LoopStats::Open(const std::string& rPath, std::string& rError) {
    // Without blocking: opening a FIFO for writing waits for a reader, for ever when there is none (and
    // no stop signal ends a wait in open). A FIFO with a reader is written as any file, and blocks
    // again from then on as any file would.
    const int nFd = open(rPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
    if (nFd < 0) {
        rError = "QUORVAN_STATS=" + ShownPath(rPath) +
                 ": cannot write: " + (errno == ENXIO ? "a FIFO that nobody reads" : std::strerror(errno));
        return false;
    }
    // Were O_NONBLOCK left on, a write to a full pipe would fail with EAGAIN instead of waiting.
    // The descriptor belongs to mpFile once fdopen succeeds, so it is closed by hand only on
    // failure.
    const int nFlags = fcntl(nFd, F_GETFL);
    if (nFlags < 0 || fcntl(nFd, F_SETFL, nFlags & ~O_NONBLOCK) != 0 || !(mpFile = fdopen(nFd, "w"))) {
        rError = "QUORVAN_STATS=" + ShownPath(rPath) + ": cannot write: " + std::strerror(errno);
        close(nFd);
        return false;
    }
    maPath = rPath;
    mnStartMs = Application::GetNow();
    // An hour of steps, so that counting never allocates while the game runs.
    maSteps.reserve(36000);
    // The same limit stops OnKeyHandled, so this vector never grows past its room; maSteps may,
    // after the first hour.
    maKeys.reserve(kMaxKeySamples);
    return true;
}

LoopStats::Step* LoopStats::ImplStep(const Window& rWindow) {
    if (!mpFile || !rWindow.IsTopLevel())
        return nullptr;
    // The first top-level window to paint or present here becomes the game window for the whole
    // run.
    if (mnGameSerial == 0)
        mnGameSerial = rWindow.GetSerial();
    if (rWindow.GetSerial() != mnGameSerial)
        return nullptr;
    // 250 ms after the start gives index 2. Steps skipped in between are filled with zeros, so a
    // quiet stretch still gets its lines. The pointer returned holds only until the next resize.
    const size_t nIndex = size_t((Application::GetNow() - mnStartMs) / kStepMs);
    if (nIndex >= maSteps.size())
        maSteps.resize(nIndex + 1);
    return &maSteps[nIndex];
}

void LoopStats::OnPaint(const Window& rWindow) {
    Step* pStep = ImplStep(rWindow);
    if (!pStep)
        return;
    ++pStep->nPaints;
    ImplCheckShown(rWindow);
    // Only the first paint after the key sets the time; a later one would move the measurement on
    // to a later picture.
    if (mbKeyFollowed && !mbKeyPainted) {
        mbKeyPainted = true;
        mnKeyPaintNs = MonotonicNs();
    }
}

void LoopStats::OnKeyHandled(uint16_t nCode, uint64_t nArrivalNs) {
    // Dropping a key while another is followed keeps maKey and its arrival time from being
    // overwritten halfway.
    if (!mpFile || nArrivalNs == 0 || mbKeyFollowed || maKeys.size() >= kMaxKeySamples)
        return;
    mbKeyFollowed = true;
    mbKeyPainted = false;
    maKey.nAtMs = Application::GetNow() - mnStartMs;
    maKey.nCode = nCode;
    mnKeyArrivalNs = nArrivalNs;
}

void LoopStats::ImplCheckShown(const Window& rGameWindow) {
    if (!mbKeyFollowed || !mbKeyPainted)
        return;
    Backend* pBackend = Application::GetBackend();
    uint64_t nHandedNs = 0, nShownNs = 0;
    // A picture handed over before the paint began cannot show the key's effect. The key then
    // stays followed, and the next paint or present asks again.
    if (!pBackend || !WindowInternal::GetNative(rGameWindow) ||
        !pBackend->GetShown(WindowInternal::GetNative(rGameWindow), nHandedNs, nShownNs) ||
        nHandedNs < mnKeyPaintNs)
        return;
    maKey.nLatencyNs = nShownNs > mnKeyArrivalNs ? nShownNs - mnKeyArrivalNs : 0;
    maKeys.push_back(maKey);
    mbKeyFollowed = false;
}

void LoopStats::OnPresent(const Window& rWindow) {
    Step* pStep = ImplStep(rWindow);
    if (!pStep)
        return;
    ++pStep->nPresents;
    ImplCheckShown(rWindow);
    if (mnFirstPresentRealNs < 0) {
        timespec aTs;
        clock_gettime(CLOCK_REALTIME, &aTs);
        mnFirstPresentRealNs = int64_t(aTs.tv_sec) * 1000000000 + aTs.tv_nsec;
        mnFirstPresentMs = Application::GetNow() - mnStartMs;
    }
}

bool LoopStats::Write(std::string& rError) {
    if (!mpFile)
        return true;
    // Every write is checked: the first failure gives the reason, and a short file is never taken for
    // the statistics.
    int nErr = 0;
    // Keeps the first error only, with EIO standing in when errno was not set.
    auto put = [&](int nResult) {
        if (nResult < 0 && nErr == 0)
            nErr = errno ? errno : EIO;
    };
    errno = 0;
    put(std::fprintf(mpFile, "# quorvan loop statistics\n"));
    put(std::fprintf(mpFile, "first_present_realtime_ns %lld\n",
                     static_cast<long long>(mnFirstPresentRealNs)));
    put(std::fprintf(mpFile, "first_present_after_start_ms %llu\n",
                     static_cast<unsigned long long>(mnFirstPresentMs)));
    put(std::fprintf(mpFile, "step_ms %llu\n", static_cast<unsigned long long>(kStepMs)));
    for (size_t i = 0; i < maSteps.size() && nErr == 0; ++i)
        put(std::fprintf(mpFile, "%llu %u %u\n", static_cast<unsigned long long>(i * kStepMs),
                         maSteps[i].nPaints, maSteps[i].nPresents));
    for (size_t i = 0; i < maKeys.size() && nErr == 0; ++i)
        put(std::fprintf(mpFile, "key %llu %u %llu\n", static_cast<unsigned long long>(maKeys[i].nAtMs),
                         unsigned(maKeys[i].nCode),
                         static_cast<unsigned long long>(maKeys[i].nLatencyNs / 1000)));
    if (nErr == 0 && std::fflush(mpFile) != 0)
        nErr = errno ? errno : EIO;
    if (nErr == 0 && std::ferror(mpFile))
        nErr = EIO;
    if (std::fclose(mpFile) != 0 && nErr == 0)
        nErr = errno ? errno : EIO;
    // Keeps the destructor from closing the file twice, and makes a second Write return true at
    // once.
    mpFile = nullptr;
    if (nErr != 0) {
        rError =
            "QUORVAN_STATS=" + ShownPath(maPath) + ": cannot write the statistics: " + std::strerror(nErr);
        return false;
    }
    return true;
}
