// Timers on the loop's virtual clock: due order, one-shot, restart, stop, timeout changes.
#include <string>

#include "ToolkitTestSupport.h"

namespace {

// A timer that logs "<name>@<virtual ms>" each time it fires and can restart itself.
class LoggingTimer {
public:
    // The log and the backend are held by reference, so both must outlive the timer; the tests
    // declare them first for that reason. The handler is bound to this object's address, so a
    // LoggingTimer has to stay where it was built.
    LoggingTimer(std::string aName, uint32_t nTimeout, std::string& rLog, HeadlessBackend& rBackend)
        : maName(std::move(aName)), mrLog(rLog), mrBackend(rBackend) {
        maTimer.SetTimeout(nTimeout);
        maTimer.SetTimeoutHdl(Link(this, &LoggingTimer::Stub));
    }
    Timer maTimer;
    int mnRestarts = 0; // how many more times the handler restarts the timer
    int mnFired = 0;

private:
    // Link passes the bound object first and the calling timer second, which lets a static
    // function reach the members. The time logged is the clock at the moment of firing, not the
    // due time, so a timer due at 3 but served at 10 logs "@10".
    static int32_t Stub(void* pInst, void* pCaller) {
        auto* pSelf = static_cast<LoggingTimer*>(pInst);
        EXPECT_EQ(pCaller, &pSelf->maTimer) << "the handler is called with its timer";
        EXPECT_FALSE(pSelf->maTimer.IsActive()) << "a firing timer is stopped before its handler runs";
        ++pSelf->mnFired;
        pSelf->mrLog += pSelf->maName + "@" + std::to_string(pSelf->mrBackend.GetElapsedMs()) + " ";
        // Restarting from inside the handler gives one firing more than mnRestarts: with 2 and a
        // timeout of 25 the log reads 25, 50, 75.
        if (pSelf->mnRestarts > 0) {
            --pSelf->mnRestarts;
            pSelf->maTimer.Start();
        }
        return 0;
    }
    std::string maName;
    std::string& mrLog;
    HeadlessBackend& mrBackend;
};

class TimerTest : public HeadlessTest {
protected:
    std::string maLog;
};

} // namespace

// The start order differs from the due order, and tieB is started before tieA, so the expected log
// can come neither from start order alone nor from sorting the names.
TEST_F(TimerTest, FiresInDueOrderWithTiesByStartOrder) {
    LoggingTimer aSlow("slow", 30, maLog, maBackend), aFast("fast", 10, maLog, maBackend);
    LoggingTimer aTieB("tieB", 20, maLog, maBackend), aTieA("tieA", 20, maLog, maBackend);
    aSlow.maTimer.Start();
    aTieB.maTimer.Start();
    aFast.maTimer.Start();
    aTieA.maTimer.Start();
    EXPECT_EQ(Application::GetNextDue(), 10u);
    maBackend.Advance(100);
    EXPECT_EQ(maLog, "fast@10 tieB@20 tieA@20 slow@30 ");
}

// Both timers are overdue when the only turn comes, so both log 10. Late was started first but is
// due at 7, early at 3; the due time decides.
TEST_F(TimerTest, TimersDueInTheSameTurnFireInDueOrder) {
    LoggingTimer aLate("late", 7, maLog, maBackend), aEarly("early", 3, maLog, maBackend);
    aLate.maTimer.Start();
    aEarly.maTimer.Start();
    // The clock passes both due times with no loop turn between, as after a long handler.
    maBackend.QueueWait(10);
    std::vector<BackendEvent> aNone;
    // Taking the wait straight from the backend moves the clock to 10 without a turn of the loop.
    // Yield(false) is then the first turn to see either timer due.
    ASSERT_TRUE(maBackend.WaitEvents(UINT64_MAX, aNone));
    Application::Yield(false);
    EXPECT_EQ(maLog, "early@10 late@10 ");
}

TEST_F(TimerTest, OneShotRestartAndStop) {
    struct Case {
        const char* pName;
        int nRestarts;
        std::string aExpected;
    };
    const Case aCases[] = {
        {"one-shot fires once", 0, "t@25 "},
        {"handler restarts it twice", 2, "t@25 t@50 t@75 "},
    };
    // Each case has its own backend, so its clock starts again at 0 and the expected times need no
    // offset.
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.pName);
        HeadlessBackend aBackend;
        Application::SetBackend(&aBackend);
        std::string aLog;
        LoggingTimer aTimer("t", 25, aLog, aBackend);
        aTimer.mnRestarts = c.nRestarts;
        aTimer.maTimer.Start();
        // 200 ms leaves room for firings that should not happen: a third restart would show up as
        // "t@100".
        aBackend.Advance(200);
        EXPECT_EQ(aLog, c.aExpected);
        EXPECT_FALSE(aTimer.maTimer.IsActive());
    }
    // Application still points to a backend that lived inside the loop, so the fixture's one is
    // put back.
    Application::SetBackend(&maBackend);
}

TEST_F(TimerTest, StopAndRestartBeforeDue) {
    LoggingTimer aStopped("stopped", 10, maLog, maBackend), aRestarted("restarted", 10, maLog, maBackend);
    aStopped.maTimer.Start();
    aRestarted.maTimer.Start();
    maBackend.Advance(5);
    aStopped.maTimer.Stop();
    aRestarted.maTimer.Start(); // re-armed from now: due at 15, not 10
    maBackend.Advance(30);
    EXPECT_EQ(maLog, "restarted@15 ");
    EXPECT_EQ(aStopped.mnFired, 0);
}

// The end of the inner scope destroys a running timer. UINT64_MAX is what GetNextDue gives when no
// timer is waiting, so the timer has left the loop by then and not merely been skipped when due.
TEST_F(TimerTest, DestroyedTimerNeverFires) {
    {
        LoggingTimer aGone("gone", 10, maLog, maBackend);
        aGone.maTimer.Start();
    }
    EXPECT_EQ(Application::GetNextDue(), UINT64_MAX);
    maBackend.Advance(50);
    EXPECT_EQ(maLog, "");
}

TEST_F(TimerTest, TimerStartedWhileFiringWaitsForTheNextTurn) {
    // A zero-timeout timer that restarts itself must not spin inside one turn.
    LoggingTimer aZero("zero", 0, maLog, maBackend);
    // Far more restarts than the two turns below can use, so the count of firings is limited by
    // the turns and not by the handler running out of restarts.
    aZero.mnRestarts = 1000;
    aZero.maTimer.Start();
    Application::Yield(false);
    EXPECT_EQ(aZero.mnFired, 1) << "one turn fires it once";
    Application::Yield(false);
    EXPECT_EQ(aZero.mnFired, 2);
    aZero.maTimer.Stop();
}

// The timer starts at 0 and its timeout changes at 10. Counted from the change, the cases would
// fire at 1010, 40 and 15; counted from the start they are due at 1000, 30 and 5, and the last,
// already past, fires at 10.
TEST_F(TimerTest, TimeoutChangeOnARunningTimerCountsFromItsLastStart) {
    struct Case {
        uint32_t nNewTimeout;
        std::string aExpected;
    };
    const Case aCases[] = {
        {1000, "caption@1000 "}, // longer: fires later
        {30, "caption@30 "},     // shorter, still ahead: fires at start + new timeout
        {5, "caption@10 "},      // shorter and already passed: fires at the next turn
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE("new timeout " + std::to_string(c.nNewTimeout));
        HeadlessBackend aBackend;
        Application::SetBackend(&aBackend);
        std::string aLog;
        LoggingTimer aTimer("caption", 100, aLog, aBackend);
        aTimer.maTimer.Start();
        aBackend.Advance(10);
        aTimer.maTimer.SetTimeout(c.nNewTimeout);
        EXPECT_EQ(aTimer.maTimer.GetTimeout(), c.nNewTimeout);
        aBackend.Advance(2000);
        EXPECT_EQ(aLog, c.aExpected);
    }
    Application::SetBackend(&maBackend);
}

TEST_F(TimerTest, TimeOfDayFollowsTheVirtualClock) {
    // The constructor argument is the time of day in milliseconds: 86399000 here. Another 1500
    // gives 86400500, which is 500 past the 86400000 of a full day.
    HeadlessBackend aBackend(23 * 3600 * 1000 + 59 * 60 * 1000 + 59 * 1000); // 23:59:59
    Application::SetBackend(&aBackend);
    EXPECT_EQ(Time().GetTime(), 86399000);
    aBackend.Advance(1500);
    const Time aAfter;
    EXPECT_EQ(aAfter.GetTime(), 500) << "the clock wraps at midnight";
    EXPECT_EQ(aAfter.GetHour(), 0);
    Application::SetBackend(&maBackend);
    EXPECT_EQ(Time().GetTime(), 12 * 3600 * 1000) << "the default start is noon";
}

// Up to a period late, or up to 16 ms for periods of 1 and 2 ms: a loop that runs such a timer's frames
// several at a time keeps every frame.
TEST_F(TimerTest, RestartedInALateTurnKeepsItsPaceUpToOnePeriodOr16Ms) {
    // A restart in the handler counts from the missed due time while the lateness is within the
    // limit, otherwise from now. Period 10 served at 13 is next due at 20; served at 25 it is 15
    // late, so 25 + 10 = 35. Period 2 served at 18 was due at 2, exactly 16 late, so the next due
    // time is 4, already past, and it fires again at 18.
    struct Case {
        const char* pName;
        uint32_t nTimeout;
        uint32_t nLateTurnAt; // the first turn after start comes at this clock time
        bool bRestartInHandler;
        std::string aExpected;
    };
    const Case aCases[] = {
        {"on time", 10, 10, true, "t@10 t@20 "},
        {"3 ms late: the next frame comes 7 ms later", 10, 13, true, "t@13 t@20 "},
        {"a whole period late: the next one at once", 10, 20, true, "t@20 t@20 "},
        {"more than a period late: from now", 10, 25, true, "t@25 t@35 "},
        {"restarted in a later turn: from then", 10, 13, false, "t@13 t@23 "},
        {"2 ms period, 6 ms late: the next one at once", 2, 8, true, "t@8 t@8 "},
        {"2 ms period, 16 ms late: the next one at once", 2, 18, true, "t@18 t@18 "},
        {"1 ms period, 12 ms late: the next one at once", 1, 13, true, "t@13 t@13 "},
        {"3 ms period, 4 ms late: from now", 3, 7, true, "t@7 t@10 "},
        {"2 ms period, 1 ms late: 1 ms later", 2, 3, true, "t@3 t@4 "},
        {"2 ms period, more than 16 ms late: from now", 2, 19, true, "t@19 t@21 "},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.pName);
        // The timing of late turns is what is measured here, so every case begins with a fresh
        // loop as well as a fresh clock.
        Application::ResetLoop();
        HeadlessBackend aBackend;
        Application::SetBackend(&aBackend);
        std::string aLog;
        LoggingTimer aTimer("t", c.nTimeout, aLog, aBackend);
        aTimer.mnRestarts = c.bRestartInHandler ? 1 : 0;
        aTimer.maTimer.Start();
        aBackend.QueueWait(c.nLateTurnAt);
        std::vector<BackendEvent> aNone;
        ASSERT_TRUE(aBackend.WaitEvents(UINT64_MAX, aNone));
        Application::Yield(false);
        // The empty turn separates the restart from the late firing. The clock still reads 13, yet
        // Start now counts from 13 and gives 23, where a restart in the handler would give 20.
        if (!c.bRestartInHandler) {
            Application::Yield(false); // a turn with nothing due
            aTimer.maTimer.Start();
        }
        // The latest second firing expected is at 35, so 40 ms more covers it in every case and
        // would also reveal a third one.
        aBackend.Advance(40);
        EXPECT_EQ(aLog, c.aExpected);
    }
    Application::SetBackend(&maBackend);
}
