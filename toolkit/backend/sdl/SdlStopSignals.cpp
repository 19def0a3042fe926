/*
 * Turns the stop signals into one stored number: the constructor installs the handler and blocks
 * them, and Pending sees a signal once a wait or LetIn has opened the mask.
 */
#include "backend/sdl/SdlStopSignals.h"

#include <iterator>

namespace {

volatile sig_atomic_t gnStopSignal = 0;

void StopSignalHandler(int nSignal) {
    gnStopSignal = nSignal;
}

} // namespace

SdlStopSignals::SdlStopSignals() {
    gnStopSignal = 0;
    struct sigaction aAction = {};
    aAction.sa_handler = StopSignalHandler;
    sigemptyset(&aAction.sa_mask);
    sigset_t aStop;
    sigemptyset(&aStop);
    for (size_t i = 0; i < std::size(kSignals); ++i) {
        sigaction(kSignals[i], &aAction, &maOldActions[i]);
        sigaddset(&aStop, kSignals[i]);
    }
    pthread_sigmask(SIG_BLOCK, &aStop, &maOldMask);
    maWaitMask = maOldMask;
    // Taken out even if the caller already had them blocked, so a wait still opens them.
    for (int nSignal : kSignals)
        sigdelset(&maWaitMask, nSignal);
}

SdlStopSignals::~SdlStopSignals() {
    // The mask goes back before the handlers: a pending stop signal this unblocks still reaches
    // StopSignalHandler, where a restored default action would end the process.
    pthread_sigmask(SIG_SETMASK, &maOldMask, nullptr);
    for (size_t i = 0; i < std::size(kSignals); ++i)
        sigaction(kSignals[i], &maOldActions[i], nullptr);
}

int SdlStopSignals::Pending() {
    return gnStopSignal;
}

int SdlStopSignals::LetIn() const {
    // One that arrived while blocked is handled before the mask is set back.
    sigset_t aBlocked;
    pthread_sigmask(SIG_SETMASK, &maWaitMask, &aBlocked);
    pthread_sigmask(SIG_SETMASK, &aBlocked, nullptr);
    return gnStopSignal;
}
