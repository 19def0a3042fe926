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

} // namespace
