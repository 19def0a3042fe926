#include "host/EndWatch.h"

#include <unistd.h>

#include <chrono>

void EndWatch::Arm(int nStatus) {
    if (maThread.joinable())
        return;
    maThread = std::thread([this, nStatus] {
        std::unique_lock<std::mutex> aLock(maLock);
        if (!maDone.wait_for(aLock, std::chrono::milliseconds(kGraceMs), [this] { return mbDone; }))
            _exit(nStatus); // no atexit handlers or destructors: they would wait on the same servers
    });
}

EndWatch::~EndWatch() {
    if (!maThread.joinable())
        return;
    {
        std::lock_guard<std::mutex> aLock(maLock);
        mbDone = true;
    }
    maDone.notify_all();
    maThread.join();
}
