// The installed program in a real window: the build is installed into a fresh prefix, quorvan runs from
// there with the SDL backend under the test's own Xvfb (1024 x 768, no window manager), and xdotool plays
// through the title screen, a hero's message box and the second intro screen into level 1. Screenshots
// of the whole screen are checked at known pixels and kept in the test's folder (installed-*.png).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ScreenTools.h"
#include "XClient.h"
#include "media/PngCodec.h"
#include "support/ToolkitPrint.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Point.h"

namespace {

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kGrey = 0x808080;    // the status bar
constexpr uint32_t kGreen = 0x008000;   // a gauge box of a rocket that may be fired
constexpr uint32_t kDarkRed = 0x800000; // a gauge box of a rocket in flight
const char* const kTitle = "Quorvan";   // string 7001 of the default pack in English

std::string Hex(uint32_t nColor) {
    char aBuf[16];
    std::snprintf(aBuf, sizeof(aBuf), "%06X", nColor);
    return aBuf;
}

// Checks a condition every 100 ms until it holds; false when nGuardSeconds ran out first. The program
// runs on its own, so looking again is the only way to see that it has got somewhere.
bool WaitFor(const std::function<bool()>& rDone, int nGuardSeconds = 20) {
    const timespec aStep = {0, 100 * 1000 * 1000};
    for (int i = 0; i < nGuardSeconds * 10; ++i) {
        if (rDone())
            return true;
        nanosleep(&aStep, nullptr);
    }
    return rDone();
}

// The X ids of the windows titled kTitle, in the order xdotool lists them.
std::vector<std::string> GameWindows() {
    std::vector<std::string> aIds;
    std::istringstream aLines(
        RunCommand(std::string("xdotool search --name '^") + kTitle + "$' 2>/dev/null"));
    std::string aLine;
    while (std::getline(aLines, aLine)) {
        if (!aLine.empty())
            aIds.push_back(aLine);
    }
    return aIds;
}

class InstalledGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* pBuild = std::getenv("QUORVAN_BUILD_DIR");
        const char* pCmake = std::getenv("QUORVAN_CMAKE");
        ASSERT_TRUE(pBuild && pCmake) << "the test needs QUORVAN_BUILD_DIR and QUORVAN_CMAKE";
        char aCwd[4096];
        ASSERT_NE(getcwd(aCwd, sizeof(aCwd)), nullptr);
        maPrefix = std::string(aCwd) + "/installed-prefix";
        RunCommand("rm -rf '" + maPrefix + "'");
        const std::string aLog = RunCommand(std::string("'") + pCmake + "' --install '" + pBuild +
                                            "' --prefix '" + maPrefix + "' 2>&1; echo status=$?");
        ASSERT_NE(aLog.find("status=0"), std::string::npos) << "cmake --install failed:\n" << aLog;
    }

    void TearDown() override {
        if (mnPid > 0) {
            kill(mnPid, SIGTERM);
            waitpid(mnPid, nullptr, 0);
        }
    }

    // Starts the installed program; its output goes to installed-quorvan.log.
    void Start(const std::vector<std::string>& rArgs) {
        const std::string aProgram = maPrefix + "/bin/quorvan";
        mnPid = fork();
        ASSERT_GE(mnPid, 0);
        if (mnPid == 0) {
            if (FILE* pLog = std::freopen("installed-quorvan.log", "w", stdout))
                dup2(fileno(pLog), 2);
            std::vector<char*> aArgv;
            aArgv.push_back(const_cast<char*>(aProgram.c_str()));
            for (const std::string& r : rArgs)
                aArgv.push_back(const_cast<char*>(r.c_str()));
            aArgv.push_back(nullptr);
            execv(aProgram.c_str(), aArgv.data());
            _exit(127);
        }
    }

    // True once the program has ended; rStatus receives its wait status.
    bool HasEnded(int& rStatus) {
        if (mnPid <= 0)
            return true;
        if (waitpid(mnPid, &rStatus, WNOHANG) == mnPid) {
            mnPid = -1;
            return true;
        }
        return false;
    }

    std::string maPrefix;
    pid_t mnPid = -1;
};

TEST_F(InstalledGameTest, PlaysFromTheTitleScreenIntoLevelOneAndClosesCleanly) {
    ASSERT_NO_FATAL_FAILURE(Start({"--lang", "en"}));
    ASSERT_TRUE(WaitFor([] { return GameWindows().size() == 1; })) << "no window titled " << kTitle;
    const std::string aGameId = GameWindows().front();
    const XGeometry aGame = QueryGeometry("-id " + aGameId);
    EXPECT_EQ(aGame.nWidth, 640) << "client width";
    EXPECT_EQ(aGame.nHeight, 480) << "client height";
    auto At = [&aGame](const Bitmap& rShot, int nX, int nY) {
        return rShot.GetPixel(aGame.nX + nX, aGame.nY + nY);
    };

    // The title screen: black, with the hero names in white.
    auto HasWhiteName = [&At](const Bitmap& rShot) {
        for (int y = 208; y < 228; ++y)
            for (int x = 98; x < 200; ++x)
                if (At(rShot, x, y) == kWhite)
                    return true;
        return false;
    };
    Bitmap aShot;
    ASSERT_TRUE(WaitFor([&] {
        aShot = Screenshot("installed-title.png");
        return !aShot.IsEmpty() && HasWhiteName(aShot);
    })) << "the title screen never showed the first hero's name in white (x 98 to 199, y 208 to 227)";
    const Point kBlackPoints[] = {Point(5, 5),     Point(634, 5),   Point(5, 474), Point(634, 474),
                                  Point(620, 200), Point(300, 460), Point(95, 230)};
    for (const Point& rPt : kBlackPoints)
        EXPECT_EQ(Hex(At(aShot, rPt.X(), rPt.Y())), Hex(kBlack))
            << "title screen at (" << rPt.X() << ", " << rPt.Y() << ")";

    // A click on the first hero box opens the hero's message box, centred over the game window.
    Xdotool("mousemove " + std::to_string(aGame.nX + 70) + " " + std::to_string(aGame.nY + 225) + " click 1");
    ASSERT_TRUE(WaitFor([] { return GameWindows().size() == 2; })) << "no message box appeared";
    std::string aBoxId;
    for (const std::string& rId : GameWindows())
        if (rId != aGameId)
            aBoxId = rId;
    const XGeometry aBox = QueryGeometry("-id " + aBoxId);
    EXPECT_GT(aBox.nWidth, 100);
    EXPECT_GT(aBox.nHeight, 40);
    EXPECT_NEAR(aBox.nX + aBox.nWidth / 2, aGame.nX + 320, 1) << "box centred across the game window";
    EXPECT_NEAR(aBox.nY + aBox.nHeight / 2, aGame.nY + 240, 1) << "box centred down the game window";
    ASSERT_TRUE(WaitFor([&] {
        aShot = Screenshot("installed-box.png");
        return !aShot.IsEmpty() && aShot.GetPixel(aBox.nX + 4, aBox.nY + 4) != kBlack;
    })) << "the message box was never drawn";
    EXPECT_EQ(Hex(At(aShot, 5, 5)), Hex(kBlack)) << "the title screen stays beside the box";

    // Return closes the box; the second intro screen is white.
    Xdotool("key Return");
    ASSERT_TRUE(WaitFor([&] {
        aShot = Screenshot("installed-intro.png");
        return GameWindows().size() == 1 && !aShot.IsEmpty() && At(aShot, 5, 5) == kWhite;
    })) << "the box did not close onto the second intro screen";

    // A click starts level 1: the status bar with five green gauge boxes, 7 x 8 pixels, one apart.
    Xdotool("click 1");
    ASSERT_TRUE(WaitFor([&] {
        aShot = Screenshot("installed-play.png");
        return !aShot.IsEmpty() && At(aShot, 253, 8) == kGreen;
    })) << "the status bar never showed";
    for (int i = 0; i < 5; ++i) {
        for (int y = 5; y <= 12; ++y)
            EXPECT_EQ(Hex(At(aShot, 250 + 8 * i, y)), Hex(kGreen)) << "gauge box " << i << " at y " << y;
        EXPECT_EQ(Hex(At(aShot, 256 + 8 * i, 8)), Hex(kGreen)) << "right edge of gauge box " << i;
        EXPECT_EQ(Hex(At(aShot, 250 + 8 * i, 4)), Hex(kGrey)) << "above gauge box " << i;
        EXPECT_EQ(Hex(At(aShot, 250 + 8 * i, 13)), Hex(kGrey)) << "below gauge box " << i;
        EXPECT_EQ(Hex(At(aShot, 257 + 8 * i, 8)), Hex(kGrey)) << "gap right of gauge box " << i;
    }

    // Keys reach the game once the level caption has run out: space fires, and the gauge's last box
    // turns dark red while the rocket flies. Keys during the caption are ignored, so space is pressed
    // until one is taken. Nothing focuses the game window here: with no window manager, only the
    // program itself hands the keyboard back to it when the hero's box goes.
    Xdotool("key Left Left Right");
    ASSERT_TRUE(WaitFor([&] {
        Xdotool("key space");
        aShot = Screenshot("installed-play.png");
        return !aShot.IsEmpty() && At(aShot, 285, 8) == kDarkRed;
    })) << "space never fired a rocket";
    EXPECT_EQ(Hex(At(aShot, 253, 8)), Hex(kGreen)) << "the first gauge box stays green";
    EXPECT_EQ(Hex(At(aShot, 2, 476)), Hex(kWhite)) << "the play field is white";
    EXPECT_EQ(Hex(At(aShot, 2, 30)), Hex(kWhite)) << "the play field begins under the status bar";
    EXPECT_EQ(Hex(At(aShot, 2, 15)), Hex(kGrey)) << "the status bar covers rows 0 to 21";
    const XGeometry aPlaying = QueryGeometry("-id " + aGameId);
    EXPECT_EQ(aPlaying.nWidth, 640);
    EXPECT_EQ(aPlaying.nHeight, 480);

    // The frame's close request ends the program with status 0.
    ASSERT_TRUE(XRequestClose(kTitle));
    int nStatus = -1;
    ASSERT_TRUE(WaitFor([&] { return HasEnded(nStatus); })) << "the program did not end on close";
    EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0)
        << "expected exit status 0, got wait status " << nStatus << "; see installed-quorvan.log";
}

} // namespace
