#pragma once
// SIGINT and SIGTERM as the SDL backend's stop request, for as long as one object of this class lives.
// While it lives both signals are blocked in every thread started after it (SDL's own threads among
// them), and a handler records the last one; the waiting thread opens them only inside its wait, with
// WaitMask, so that a signal raised before the wait ends it at once instead of being lost. The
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
    // The signal mask for a wait: the one in force before, with the stop signals open.
    const sigset_t& WaitMask() const { return maWaitMask; }

private:
    struct sigaction maOldInt = {}, maOldTerm = {};
    sigset_t maOldMask = {};
    sigset_t maWaitMask = {};
};
