#pragma once
// SIGINT, SIGTERM, SIGHUP (the terminal is gone) and SIGPIPE (a reader of standard output is gone) as
// the SDL backend's stop request, for as long as one object of this class lives: each ends the loop as a
// closed window does. While it lives the signals are blocked in every thread started after it (SDL's own
// threads among them), and a handler records the last one; the waiting thread opens them only inside its
// wait, with WaitMask, so that a signal raised before the wait ends it at once instead of being lost. The
// destructor puts the old handlers and the old mask back.
#include <signal.h>

class SdlStopSignals {
public:
    SdlStopSignals();
    ~SdlStopSignals();
    SdlStopSignals(const SdlStopSignals&) = delete;
    SdlStopSignals& operator=(const SdlStopSignals&) = delete;

    // The signal that asked the program to stop; 0 while none has.
    static int Pending();
    // Pending, after letting in for a moment a stop signal that arrived while they were blocked: for a
    // thread that waits elsewhere than in the loop's wait.
    int LetIn() const;
    // The signal mask for a wait: the one in force before, with the stop signals open.
    const sigset_t& WaitMask() const { return maWaitMask; }

private:
    static constexpr int kSignals[4] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
    struct sigaction maOldActions[4] = {};
    sigset_t maOldMask = {};
    sigset_t maWaitMask = {};
};
