// The loop's state lives in one context that a test can reset to what the process starts with.
#include <string>

#include "ToolkitTestSupport.h"

namespace {

// Sets up loop state in the static Application functions, resets it and checks that nothing of it
// is left, then that a timer from before the reset can be started again. The second test covers
// the two situations in which a reset ends the process: a window still alive, and a call made from
// within a running turn. The observer class adds nothing to its base; only its address matters.
class CountingObserver : public ToolkitObserver {};

int32_t Ignore(void*, void*) {
    return 0;
}

} // namespace

TEST(LoopContextTest, ResetForgetsBackendObserverQuitFocusAndTimers) {
    HeadlessBackend aBackend;
    CountingObserver aObserver;
    Timer aTimer;
    Application::ResetLoop();
    Application::SetBackend(&aBackend);
    Application::SetObserver(&aObserver);
    {
        // The scope destroys the window before the reset below, which would otherwise end the
        // process.
        Window aTop(nullptr);
        aTop.Show();
        ASSERT_EQ(Application::GetFocusWindow(), &aTop);
        ASSERT_EQ(Application::GetTopLevelWindows().size(), 1u);
    }
    aTimer.SetTimeoutHdl(Link(nullptr, &Ignore));
    aTimer.SetTimeout(50);
    aTimer.Start();
    Application::Quit();
    // The headless clock still stands at 0, so the timer is due at 0 + 50.
    ASSERT_EQ(Application::GetNextDue(), 50u);

    Application::ResetLoop();
    EXPECT_EQ(Application::GetBackend(), nullptr);
    EXPECT_EQ(Application::GetObserver(), nullptr);
    EXPECT_FALSE(Application::IsQuitting());
    EXPECT_EQ(Application::GetFocusWindow(), nullptr);
    EXPECT_TRUE(Application::GetTopLevelWindows().empty());
    EXPECT_FALSE(aTimer.IsActive()) << "a timer of the old loop is stopped by the reset";
    EXPECT_EQ(MessBox::GetExecuting(), nullptr);
    Application::SetBackend(&aBackend);
    EXPECT_EQ(Application::GetNextDue(), UINT64_MAX) << "the new loop has no timer";
    // The timer works in the new loop, and stopping or destroying it later touches only that loop.
    aTimer.Start();
    EXPECT_EQ(Application::GetNextDue(), 50u);
    aTimer.Stop();
    Application::SetBackend(nullptr);
}

TEST(LoopContextDeathTest, ResetWithAWindowAliveOrInsideATurnStopsWithOneLine) {
    // The threadsafe style starts the test program anew for each death check instead of going on
    // in a forked copy.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    HeadlessBackend aBackend;
    Application::ResetLoop();
    Application::SetBackend(&aBackend);
    // The statement runs in a child process, so the window never exists in this one. The expected
    // text is a regular expression, hence the escaped brackets.
    EXPECT_DEATH(
        {
            Window aTop(nullptr);
            Application::ResetLoop();
        },
        "toolkit: Application::ResetLoop with 1 window\\(s\\) still alive; delete them first");
    EXPECT_DEATH(
        {
            aBackend.QueueCall([] { Application::ResetLoop(); });
            aBackend.RunSteps();
        },
        "toolkit: Application::ResetLoop inside a turn of the loop");
    Application::SetBackend(nullptr);
}
