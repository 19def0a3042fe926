#include "backend/sdl/SdlStopSignals.h"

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
    sigaction(SIGINT, &aAction, &maOldInt);
    sigaction(SIGTERM, &aAction, &maOldTerm);
    sigset_t aStop;
    sigemptyset(&aStop);
    sigaddset(&aStop, SIGINT);
    sigaddset(&aStop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &aStop, &maOldMask);
    maWaitMask = maOldMask;
    sigdelset(&maWaitMask, SIGINT);
    sigdelset(&maWaitMask, SIGTERM);
}

SdlStopSignals::~SdlStopSignals() {
    pthread_sigmask(SIG_SETMASK, &maOldMask, nullptr);
    sigaction(SIGTERM, &maOldTerm, nullptr);
    sigaction(SIGINT, &maOldInt, nullptr);
}

int SdlStopSignals::Pending() {
    return gnStopSignal;
}
