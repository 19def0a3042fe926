// Real windows: a held steering key repeats at the game's pace whatever the desktop's repeat delay and
// rate; the window sends KEY_AWAY when the player turns to another program's window, minimises it or
// it is hidden; the click that brings it back is no click for the window.
#include "SdlWindowFixture.h"
#include "XOtherWindow.h"
#include "toolkit/KeyEvent.h"

namespace {

// The loop's times of the keys the probe got since nFrom keys, with their codes.
struct Arrivals {
    std::vector<uint64_t> aAt;
    std::vector<uint16_t> aCodes;
};

class SdlAwayTest : public SdlWindowTest {
protected:
    void SetUp() override {
        if (RunCommand("command -v xset").empty())
            GTEST_SKIP() << "xset is not installed";
    }
    void TearDown() override {
        RunCommand("xset r rate 660 25"); // the server's own default again
        SdlWindowTest::TearDown();
    }
    // Runs the loop for nMs and notes when each new key came (the loop's time as it handed it over).
    Arrivals Watch(uint32_t nMs) {
        Arrivals aGot;
        bool bDone = false;
        struct Stop {
            static int32_t Fire(void* p, void*) {
                *static_cast<bool*>(p) = true;
                return 0;
            }
        };
        Timer aTimer;
        aTimer.SetTimeout(nMs);
        aTimer.SetTimeoutHdl(Link(&bDone, &Stop::Fire));
        aTimer.Start();
        while (!bDone) {
            Application::Yield(true);
            while (mnSeen + aGot.aCodes.size() < mpWindow->maKeys.size()) {
                aGot.aAt.push_back(Application::GetNow());
                aGot.aCodes.push_back(mpWindow->maKeys[mnSeen + aGot.aCodes.size()]);
            }
        }
        mnSeen += aGot.aCodes.size();
        return aGot;
    }
    void GiveFocus(const std::string& rId) {
        Xdotool((WindowManager().empty() ? "windowfocus --sync " : "windowactivate --sync ") + rId);
    }
    size_t mnSeen = 0;
};

std::string Gaps(const std::vector<uint64_t>& rAt) {
    std::string a;
    for (size_t i = 1; i < rAt.size(); ++i)
        a += " " + std::to_string(rAt[i] - rAt[i - 1]);
    return a;
}

TEST_F(SdlAwayTest, AHeldSteeringKeyRepeatsAtTheGamesPaceWhateverTheDesktopsRate) {
    ASSERT_NO_FATAL_FAILURE(Open(1, "quorvan sdl held steer"));
    GiveFocus(WindowId());
    // A slow desktop and a fast one: the steering key keeps its pace, the up arrow the desktop's.
    const struct { int nDelayMs, nRate; } aDesktops[] = {{660, 25}, {500, 5}, {100, 50}};
    for (const auto& d : aDesktops) {
        SCOPED_TRACE(testing::Message()
                     << "desktop repeat after " << d.nDelayMs << " ms, " << d.nRate << "/s");
        RunCommand("xset r rate " + std::to_string(d.nDelayMs) + " " + std::to_string(d.nRate));
        Watch(50);
        Xdotool("keydown Right");
        const Arrivals aHeld = Watch(800);
        Xdotool("keyup Right");
        Watch(100);
        ASSERT_GE(aHeld.aAt.size(), 8u) << "the held Right gave " << aHeld.aAt.size() << " keys";
        for (uint16_t n : aHeld.aCodes)
            EXPECT_EQ(n, KEY_RIGHT);
        // A step at once, the next 250 ms later, then one every 40 ms (a few ms either way: the loop
        // notes them when it runs).
        const std::string aGaps = Gaps(aHeld.aAt);
        const uint64_t nFirstGap = aHeld.aAt[1] - aHeld.aAt[0];
        EXPECT_GE(nFirstGap, 245u) << "gaps:" << aGaps;
        EXPECT_LE(nFirstGap, 270u) << "gaps:" << aGaps;
        for (size_t i = 2; i < aHeld.aAt.size(); ++i) {
            EXPECT_GE(aHeld.aAt[i] - aHeld.aAt[i - 1], 25u) << "gap " << i << " of" << aGaps;
            EXPECT_LE(aHeld.aAt[i] - aHeld.aAt[i - 1], 60u) << "gap " << i << " of" << aGaps;
        }

        Xdotool("keydown Up");
        const Arrivals aUp = Watch(unsigned(d.nDelayMs) + 300);
        Xdotool("keyup Up");
        Watch(100);
        ASSERT_GE(aUp.aAt.size(), 2u) << "the held Up never repeated";
        EXPECT_GE(aUp.aAt[1] - aUp.aAt[0], uint64_t(d.nDelayMs) - 30) << "Up keeps the desktop's delay";
    }
}

TEST_F(SdlAwayTest, TurningToAnotherWindowSendsAwayOnceAndTheClickBackIsNoClick) {
    ASSERT_NO_FATAL_FAILURE(Open(1, "quorvan sdl away"));
    const std::string aId = WindowId();
    GiveFocus(aId);
    Watch(100);
    mnSeen = mpWindow->maKeys.size();

    // Held Right while the player turns away: the repeats stop with the keyboard.
    Xdotool("keydown Right");
    Watch(400);
    XOtherWindow aOther(900, 700, 300, 200, "quorvan other program");
    ASSERT_NE(aOther.Id(), 0u) << "no second client";
    GiveFocus(aOther.IdText());
    const Arrivals aAway = Watch(400);
    Xdotool("keyup Right");
    const auto nAway = std::count(aAway.aCodes.begin(), aAway.aCodes.end(), KEY_AWAY);
    EXPECT_EQ(nAway, 1) << "expected one KEY_AWAY, keys:" << ::testing::PrintToString(aAway.aCodes);
    const auto itAway = std::find(aAway.aCodes.begin(), aAway.aCodes.end(), KEY_AWAY);
    EXPECT_EQ(std::count(itAway, aAway.aCodes.end(), KEY_RIGHT), 0)
        << "Right repeated after the keyboard went";

    // The click that brings the window back reaches it not; the next one does.
    const XGeometry aGeo = QueryGeometry("-id " + aId);
    Xdotool("mousemove " + std::to_string(aGeo.nX + 200) + " " + std::to_string(aGeo.nY + 200) + " click 1");
    const bool bBack = RunUntil([&] { return XFocusWindow() == ParseId(aId); }, 3000);
    Watch(300);
    EXPECT_TRUE(bBack) << "the click did not bring the keyboard back; focus on " << XFocusWindow();
    EXPECT_TRUE(mpWindow->maDowns.empty())
        << "the click back came as " << mpWindow->maDowns.size() << " presses";
    EXPECT_TRUE(mpWindow->maUps.empty()) << "its release came";
    Xdotool("click 1");
    EXPECT_TRUE(RunUntil([&] { return mpWindow->maDowns.size() == 1 && mpWindow->maUps.size() == 1; }, 3000))
        << "the next click came as " << mpWindow->maDowns.size() << " presses";
    Xdotool("key a");
    const Arrivals aBack = Watch(300);
    EXPECT_EQ(aBack.aCodes, std::vector<uint16_t>{KEY_A}) << "no KEY_AWAY once back";
}

TEST_F(SdlAwayTest, HiddenOrMinimisedSendsAway) {
    ASSERT_NO_FATAL_FAILURE(Open(1, "quorvan sdl hidden"));
    const std::string aId = WindowId();
    GiveFocus(aId);
    Watch(100);
    // Without a window manager nobody minimises: the window is hidden (unmapped) by another client.
    const char* pHow = WindowManager().empty() ? "windowunmap --sync " : "windowminimize --sync ";
    Xdotool(pHow + aId);
    const Arrivals aAway = Watch(500);
    EXPECT_EQ(std::count(aAway.aCodes.begin(), aAway.aCodes.end(), KEY_AWAY), 1)
        << pHow << ": keys " << ::testing::PrintToString(aAway.aCodes);
    Xdotool((WindowManager().empty() ? "windowmap --sync " : "windowactivate --sync ") + aId);
    GiveFocus(aId);
    Watch(300);
    Xdotool("key a");
    const Arrivals aBack = Watch(300);
    EXPECT_EQ(aBack.aCodes, std::vector<uint16_t>{KEY_A});
}

} // namespace
