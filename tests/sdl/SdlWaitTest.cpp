// Waiting in the SDL backend: until the deadline, and stopped by a signal.
#include <gtest/gtest.h>

#include "SdlWindowFixture.h"

namespace {

TEST(SdlWaitTest, WaitsUntilTheDeadlineAndStopsOnSignals) {
    std::string aError;
    std::unique_ptr<SdlBackend> pBackend = SdlBackend::Create(SdlBackend::Options(), aError);
    ASSERT_TRUE(pBackend) << aError;
    EXPECT_EQ(SdlBackend::Create(SdlBackend::Options(), aError), nullptr) << "a second backend at once";
    EXPECT_FALSE(aError.empty());
    std::vector<BackendEvent> aEvents;
    for (uint64_t nAhead : {0, 1, 2, 7, 20}) {
        const uint64_t nDeadline = pBackend->GetMonotonicMs() + nAhead;
        EXPECT_TRUE(pBackend->WaitEvents(nDeadline, aEvents));
        EXPECT_GE(pBackend->GetMonotonicMs(), nDeadline)
            << "returned before a deadline " << nAhead << " ms ahead";
    }
    EXPECT_TRUE(aEvents.empty());

    // A stop signal, even one raised before the wait, ends a wait that has no deadline.
    raise(SIGTERM);
    EXPECT_FALSE(pBackend->WaitEvents(UINT64_MAX, aEvents));
    pBackend.reset();
    pBackend = SdlBackend::Create(SdlBackend::Options(), aError);
    ASSERT_TRUE(pBackend) << aError;
    raise(SIGINT);
    EXPECT_FALSE(pBackend->WaitEvents(UINT64_MAX, aEvents)) << "SIGINT";
}

// Deadlines at most 2 ms apart twice running are slept past by 7 ms, never past a present due; after
// input, for a first wait, a single short gap, longer periods and without a deadline the wake is the
// deadline.
TEST(SdlWaitTest, ShortTimersWakeForSeveralFramesAtOnce) {
    constexpr uint64_t kMs = 1000000, kT = 5000 * kMs, kFar = kT + 10 * kMs, kUnknown = UINT64_MAX;
    struct Case {
        const char* pWhat;
        uint64_t nDeadline, nLast, nLastGap, nPresent, nWake;
    } aCases[] = {
        {"1 ms after the last, twice", kT + kMs, kT, kMs, kFar, kT + 8 * kMs},
        {"2 ms after the last, twice", kT + 2 * kMs, kT, 2 * kMs, kFar, kT + 9 * kMs},
        {"less than 1 ms after", kT + kMs / 2, kT, kMs / 2, kFar, kT + kMs / 2 + 7 * kMs},
        {"a present due in between", kT + kMs, kT, kMs, kT + 5 * kMs, kT + 5 * kMs},
        {"the deadline is the present", kT + kMs, kT, kMs, kT + kMs, kT + kMs},
        {"a present long past", kT + kMs, kT, kMs, kT - 5 * kMs, kT + 8 * kMs},
        {"a present just after the slack", kT + kMs, kT, kMs, kT + 9 * kMs, kT + 8 * kMs},
        {"one short gap after a long one", kT + kMs, kT, 10 * kMs, kFar, kT + kMs},
        {"the gap before not known", kT + kMs, kT, kUnknown, kFar, kT + kMs},
        {"3 ms after the last", kT + 3 * kMs, kT, kMs, kFar, kT + 3 * kMs},
        {"100 ms after the last", kT + 100 * kMs, kT, 100 * kMs, kFar, kT + 100 * kMs},
        {"the same deadline again", kT, kT, kMs, kFar, kT},
        {"after input", kT + kMs, 0, kUnknown, kFar, kT + kMs},
        {"no deadline", UINT64_MAX, kT, kMs, kFar, UINT64_MAX},
    };
    for (const Case& rCase : aCases)
        EXPECT_EQ(SdlBackend::WakeForDeadline(rCase.nDeadline, rCase.nLast, rCase.nLastGap, rCase.nPresent),
                  rCase.nWake)
            << rCase.pWhat;
}

// A frame timer runs when the deadlines come at most 34 ms apart twice running, whatever input came
// between them.
TEST(SdlWaitTest, FramesRunAtPeriodsOf34MsAndShorter) {
    constexpr uint64_t kMs = 1000000, kT = 5000 * kMs, kUnknown = UINT64_MAX;
    struct Case {
        const char* pWhat;
        uint64_t nDeadline, nLast, nLastGap;
        bool bFrames;
    } aCases[] = {
        {"1 ms, twice", kT + kMs, kT, kMs, true},
        {"30 ms, twice", kT + 30 * kMs, kT, 30 * kMs, true},
        {"34 ms, twice", kT + 34 * kMs, kT, 34 * kMs, true},
        {"35 ms after 30", kT + 35 * kMs, kT, 30 * kMs, false},
        {"30 ms after 100", kT + 30 * kMs, kT, 100 * kMs, false},
        {"100 ms, twice", kT + 100 * kMs, kT, 100 * kMs, false},
        {"the gap before not known", kT + kMs, kT, kUnknown, false},
        {"no deadline woken for yet", kT + kMs, 0, kMs, false},
        {"no deadline", kUnknown, kT, kMs, false},
        {"the same deadline again", kT, kT, kMs, true},
        {"a deadline before the last", kT - kMs, kT, kMs, false},
    };
    for (const Case& rCase : aCases)
        EXPECT_EQ(SdlBackend::FramesRun(rCase.nDeadline, rCase.nLast, rCase.nLastGap), rCase.bFrames)
            << rCase.pWhat;
}

} // namespace
