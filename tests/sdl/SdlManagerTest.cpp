// A window shown under a window manager that misses the request to map it, as one that is still
// starting does: the backend asks again until the window is mapped (SDL alone waits for ever for it).
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "SdlWindowFixture.h"
#include "XClient.h"

namespace {

// Ends the test program with a message when it is not cancelled within nSeconds: a window that is never
// mapped leaves the test waiting inside SDL, where no guard timer of the loop can stop it.
class Watchdog {
public:
    Watchdog(int nSeconds, const char* pWhat)
        : maThread([this, nSeconds, pWhat] {
              std::unique_lock<std::mutex> aLock(maLock);
              if (!maCv.wait_for(aLock, std::chrono::seconds(nSeconds), [this] { return mbDone; })) {
                  std::fprintf(stderr, "%s within %d s\n", pWhat, nSeconds);
                  std::_Exit(1);
              }
          }) {}
    ~Watchdog() { Cancel(); }
    void Cancel() {
        {
            std::lock_guard<std::mutex> aLock(maLock);
            mbDone = true;
        }
        maCv.notify_one();
        if (maThread.joinable())
            maThread.join();
    }

private:
    std::mutex maLock;
    std::condition_variable maCv;
    bool mbDone = false;
    std::thread maThread;
};

TEST_F(SdlWindowTest, AWindowIsMappedUnderAManagerThatMissedTheFirstRequest) {
    if (!WindowManager().empty())
        GTEST_SKIP() << "this test runs a window manager of its own: it needs a server without one";
    XForgetfulManager aManager(1);
    ASSERT_TRUE(aManager.Started()) << "another window manager holds the display";
    {
        Watchdog aDog(30,
                      "FAILED: the window shown under a manager that missed its map request was not mapped");
        ASSERT_NO_FATAL_FAILURE(Open(1, "quorvan sdl forgetful manager"));
    }
    EXPECT_GE(aManager.MapRequests(), 2) << "the manager answered the first request: nothing was missed";
    const std::string aInfo = RunCommand("xwininfo -name '" + maTitle + "' 2>&1");
    EXPECT_NE(aInfo.find("Map State: IsViewable"), std::string::npos) << aInfo;
}

} // namespace
