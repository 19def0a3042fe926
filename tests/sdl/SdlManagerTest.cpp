// A window shown under a window manager that misses the request to map it, as one that is still
// starting does: the backend asks again until the window is mapped (SDL alone waits for ever for it),
// and a stop signal ends the wait for one that is never mapped.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <thread>

#include "SdlWindowFixture.h"
#include "XClient.h"
#include "backend/sdl/SdlStopSignals.h"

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

// A manager that never maps the window: the backend asks on until a stop signal comes, and then gives
// up at once, so that the program can end as a stop signal asks.
TEST_F(SdlWindowTest, AStopSignalEndsTheWaitForAWindowThatIsNeverMapped) {
    if (!WindowManager().empty())
        GTEST_SKIP() << "this test runs a window manager of its own: it needs a server without one";
    XForgetfulManager aManager(std::numeric_limits<int>::max());
    ASSERT_TRUE(aManager.Started()) << "another window manager holds the display";
    SdlBackend::Options aOptions;
    aOptions.nScale = 1;
    std::string aError;
    mpBackend = SdlBackend::Create(aOptions, aError);
    ASSERT_TRUE(mpBackend) << aError;
    Application::SetBackend(mpBackend.get());
    mpWindow = std::make_unique<ProbeWindow>();
    mpWindow->SetText("quorvan sdl never mapped");
    mpWindow->SetPosSizePixel(kOuterPos.X(), kOuterPos.Y(), kClientW, kClientH, POSSIZE_POSSIZE);
    // Sent to the process as a user's kill would; the signals are blocked in this thread too (it
    // starts after the backend), so it goes to whichever thread lets it in.
    std::thread aSender([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        kill(getpid(), SIGTERM);
    });
    {
        // Well inside the 10 s after which the backend says on standard error that it asks on.
        Watchdog aDog(6, "FAILED: showing a window that is never mapped did not end on SIGTERM");
        mpWindow->Show();
    }
    aSender.join();
    EXPECT_GE(aManager.MapRequests(), 2) << "asked only once";
    EXPECT_EQ(SdlStopSignals::Pending(), SIGTERM);
    EXPECT_FALSE(Application::Yield(true)) << "the loop ran on after the stop signal";
    Application::ResetQuit();
}

} // namespace
