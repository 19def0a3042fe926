// Backends are chosen by name from the build's table, and the toolkit never makes one of its own.
#include <gtest/gtest.h>

#include <string>

#include "backend/BackendTable.h"
#include "backend/headless/HeadlessBackend.h"
#include "src/Backend.h"
#include "toolkit/Toolkit.h"

TEST(BackendTableTest, NamesPickTheirBackendAndUnknownNamesAreRefused) {
    struct Case {
        const char* pName;
        bool bFound;
    };
    const Case aCases[] = {
        {"headless", true}, {"sdl", true},       {"web", false},
        {"", false},        {"Headless", false}, {"headless ", false},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(std::string("name '") + c.pName + "'");
        const BackendEntry* pEntry = FindBackend(c.pName);
        ASSERT_EQ(pEntry != nullptr, c.bFound);
        if (pEntry) {
            EXPECT_STREQ(pEntry->pName, c.pName);
        }
    }
    EXPECT_EQ(ListBackendNames(), "headless, sdl");

    std::string aError;
    EXPECT_EQ(CreateBackend("web", BackendConfig(), aError), nullptr);
    EXPECT_EQ(aError, "no backend 'web' in this build (it has headless, sdl)");
}

TEST(BackendTableTest, TheHeadlessRowMakesAHeadlessBackendOnTheConfiguredClock) {
    BackendConfig aConfig;
    aConfig.nStartTimeOfDayMs = 7 * 3600 * 1000;
    std::string aError;
    std::unique_ptr<Backend> pBackend = CreateBackend("headless", aConfig, aError);
    ASSERT_NE(pBackend, nullptr) << aError;
    EXPECT_STREQ(pBackend->GetName(), "headless");
    ASSERT_NE(dynamic_cast<HeadlessBackend*>(pBackend.get()), nullptr);
    EXPECT_EQ(pBackend->GetTimeOfDayMs(), 7 * 3600 * 1000);
}

// Every toolkit call that needs a backend, made before Application::SetBackend, stops the program with
// one line that names the missing call and what was being done.
TEST(BackendTableDeathTest, WithoutABackendTheToolkitStopsAndSaysWhichCallIsMissing) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Application::SetBackend(nullptr);
    const std::string aMissing = "toolkit: no backend: call Application::SetBackend before ";
    EXPECT_DEATH({ Window aTop(nullptr); }, aMissing + "making a top-level window");
    EXPECT_DEATH({ Time aNow; }, aMissing + "reading the time of day");
    EXPECT_DEATH(
        {
            Timer aTimer;
            aTimer.Start();
        },
        aMissing + "starting a timer");
    EXPECT_DEATH(Application::Yield(false), aMissing + "running the event loop");
    EXPECT_EQ(Application::GetBackend(), nullptr);
}
