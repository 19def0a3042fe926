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

// Only deadlines 1 ms after the last one waited out are slept past, by 1 ms, and never past a present;
// after input, for a first wait, for longer periods and without a deadline the wake is the deadline.
TEST(SdlWaitTest, OnlyDeadlinesAMillisecondApartWakeInPairs) {
    constexpr uint64_t kMs = 1000000, kT = 5000 * kMs, kFar = kT + 10 * kMs;
    struct Case {
        const char* pWhat;
        uint64_t nDeadline, nLast, nPresent, nWake;
    } aCases[] = {
        {"1 ms after the last", kT + kMs, kT, kFar, kT + 2 * kMs},
        {"less than 1 ms after", kT + kMs / 2, kT, kFar, kT + kMs / 2 + kMs},
        {"a present due in between", kT + kMs, kT, kT + kMs + kMs / 2, kT + kMs + kMs / 2},
        {"the deadline is the present", kT + kMs, kT, kT + kMs, kT + kMs},
        {"a present long past", kT + kMs, kT, kT - 5 * kMs, kT + 2 * kMs},
        {"2 ms after the last", kT + 2 * kMs, kT, kFar, kT + 2 * kMs},
        {"100 ms after the last", kT + 100 * kMs, kT, kFar, kT + 100 * kMs},
        {"the same deadline again", kT, kT, kFar, kT},
        {"after input", kT + kMs, 0, kFar, kT + kMs},
        {"no deadline", UINT64_MAX, kT, kFar, UINT64_MAX},
    };
    for (const Case& rCase : aCases)
        EXPECT_EQ(SdlBackend::WakeForDeadline(rCase.nDeadline, rCase.nLast, rCase.nPresent), rCase.nWake)
            << rCase.pWhat;
}

} // namespace
