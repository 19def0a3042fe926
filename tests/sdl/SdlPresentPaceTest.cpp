// Presents keep to the display's refresh: the least time from one present of a window to its next,
// handed to the loop in whole milliseconds, is the refresh period rounded down or up, and the
// milliseconds handed out add up to the periods (a fixed 17 ms would show 58.8 pictures a second at
// 60 Hz and let a refresh go without a picture every 3 s).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "SdlWindowFixture.h"
#include "src/WindowInternal.h"

namespace {

TEST_F(SdlWindowTest, PresentsKeepToTheRefreshInWholeMilliseconds) {
    ASSERT_NO_FATAL_FAILURE(Open(1, "quorvan sdl present pace"));
    // The period as the backend takes it: the display's refresh to the microsecond, 60 Hz when the
    // display does not say.
    SDL_DisplayMode aMode;
    const int nRate =
        SDL_GetCurrentDisplayMode(0, &aMode) == 0 && aMode.refresh_rate > 0 ? aMode.refresh_rate : 60;
    const double fPeriodMs = std::round(1e6 / nRate) / 1000.0;
    NativeWindow* pNative = WindowInternal::GetNative(*mpWindow);
    ASSERT_NE(pNative, nullptr);
    // Ten seconds' worth of presents, as fast as they come: only what is handed out is looked at.
    const int nPresents = 10 * nRate;
    uint64_t nSum = 0;
    int nBad = 0;
    for (int i = 1; i <= nPresents; ++i) {
        mpBackend->Present(pNative, *mpWindow);
        const uint64_t nInterval = mpBackend->GetPresentInterval();
        nSum += nInterval;
        const bool bWhole =
            nInterval == uint64_t(std::floor(fPeriodMs)) || nInterval == uint64_t(std::ceil(fPeriodMs));
        const bool bOnPace = std::fabs(double(nSum) - i * fPeriodMs) < 1.0;
        if ((!bWhole || !bOnPace) && nBad++ == 0)
            ADD_FAILURE() << "present " << i << " at " << nRate << " Hz: handed " << nInterval << " ms, "
                          << nSum << " ms in all, expected " << i * fPeriodMs << " within 1 ms, each "
                          << std::floor(fPeriodMs) << " or " << std::ceil(fPeriodMs);
    }
    EXPECT_EQ(nBad, 0) << "presents off the refresh's pace";
    EXPECT_NEAR(double(nSum), nPresents * fPeriodMs, 1.0) << nPresents << " presents at " << nRate << " Hz";
}

} // namespace
