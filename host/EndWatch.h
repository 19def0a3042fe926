#pragma once
// A bound on the program's teardown. Once the game has ended and its statistics are written, what is
// left (the windows, the display connection, the sound device, the plug-in) is undone in an order that
// talks to the display and sound servers, and one that has stopped answering would hold the program
// for ever, past every stop signal. Armed with the exit status the program is to give, the watch ends
// the process with that status once kGraceMs have passed without the teardown being done (the watch
// destroyed); nothing is left to write by then.
#include <condition_variable>
#include <mutex>
#include <thread>

class EndWatch {
public:
    static constexpr int kGraceMs = 500;

    EndWatch() = default;
    // Disarms the watch: the teardown is done.
    ~EndWatch();
    EndWatch(const EndWatch&) = delete;
    EndWatch& operator=(const EndWatch&) = delete;

    // Starts the watch (once; a second call does nothing): the process ends with nStatus kGraceMs
    // from now unless the watch is destroyed before.
    void Arm(int nStatus);

private:
    std::mutex maLock;
    std::condition_variable maDone;
    bool mbDone = false;
    std::thread maThread;
};
