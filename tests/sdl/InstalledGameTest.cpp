// The installed program in a real window: the build is installed into a fresh prefix, quorvan runs from
// there with the SDL backend under the test's own Xvfb (1024 x 768), once on a bare server and once under
// openbox (QUORVAN_TEST_WM), and xdotool plays through the title screen, a hero's message box and the
// second intro screen into level 1. Screenshots of the whole screen are checked at known pixels and kept
// in the test's folder (installed-*.png). Boxes stay above the game window, held keys leave them open,
// the picture survives fullscreen toggles while paused, and the close button and Ctrl+Q end the program
// with status 0, also while a box is open.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

const timespec kSettle = {0, 300 * 1000 * 1000};

// True when the 640 x 480 picture at (nX1, nY1) of rOne equals the one at (nX2, nY2) of rTwo.
bool SamePicture(const Bitmap& rOne, int nX1, int nY1, const Bitmap& rTwo, int nX2, int nY2) {
    if (rOne.IsEmpty() || rTwo.IsEmpty())
        return false;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (rOne.GetPixel(nX1 + x, nY1 + y) != rTwo.GetPixel(nX2 + x, nY2 + y))
                return false;
    return true;
}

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

unsigned long ParseId(const std::string& rId) {
    return rId.empty() ? 0 : std::stoul(rId);
}

// The place of a window in the stacking order, counted from the bottom; -1 when it is not listed.
int StackPlace(const std::string& rId) {
    const std::vector<unsigned long> aOrder = XStackingOrder();
    const auto it = std::find(aOrder.begin(), aOrder.end(), ParseId(rId));
    return it == aOrder.end() ? -1 : int(it - aOrder.begin());
}

// The box's id once a second window titled kTitle is there; empty when none came.
std::string WaitForBox(const std::string& rGameId) {
    std::string aBoxId;
    WaitFor([&] {
        for (const std::string& rId : GameWindows())
            if (rId != rGameId)
                aBoxId = rId;
        return !aBoxId.empty();
    });
    return aBoxId;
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

    // Starts the program and waits for its title screen; rGame receives the game window's place.
    void StartAtTheTitleScreen(std::string& rGameId, XGeometry& rGame) {
        ASSERT_NO_FATAL_FAILURE(Start({"--lang", "en"}));
        ASSERT_TRUE(WaitFor([] { return GameWindows().size() == 1; })) << "no window titled " << kTitle;
        rGameId = GameWindows().front();
        rGame = QueryGeometry("-id " + rGameId);
        const XGeometry aGame = rGame;
        ASSERT_TRUE(WaitFor([&] {
            const Bitmap aShot = Screenshot("installed-start.png");
            for (int y = 208; y < 228; ++y)
                for (int x = 98; x < 200; ++x)
                    if (!aShot.IsEmpty() && aShot.GetPixel(aGame.nX + x, aGame.nY + y) == kWhite)
                        return true;
            return false;
        })) << "the title screen never showed";
    }

    // Clicks the first hero's box on the title screen: its message box opens.
    static void ClickFirstHero(const XGeometry& rGame) {
        Xdotool("mousemove " + std::to_string(rGame.nX + 70) + " " + std::to_string(rGame.nY + 225) +
                " click 1");
    }

    // Expects the program to end with status 0 within the guard time.
    void ExpectCleanExit(const char* pHow) {
        int nStatus = -1;
        ASSERT_TRUE(WaitFor([&] { return HasEnded(nStatus); }, 10)) << "the program did not end on " << pHow;
        EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0)
            << pHow << ": expected exit status 0, got wait status " << nStatus
            << "; see installed-quorvan.log";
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

    // The box is a dialog of the game window, and a click on the game window leaves it on top with the
    // keyboard: Return below reaches it.
    EXPECT_EQ(XTransientFor(ParseId(aBoxId)), ParseId(aGameId)) << "WM_TRANSIENT_FOR of the box";
    const std::vector<std::string> aType = XAtomProperty(ParseId(aBoxId), "_NET_WM_WINDOW_TYPE");
    EXPECT_NE(std::find(aType.begin(), aType.end(), "_NET_WM_WINDOW_TYPE_DIALOG"), aType.end());
    // Both carry the game's icon and the class the desktop entry names, so that a dock shows them as
    // the game's.
    for (const std::string& rId : {aGameId, aBoxId}) {
        const std::string aProps = RunCommand("xprop -id " + rId + " WM_CLASS _NET_WM_ICON 2>&1");
        EXPECT_NE(aProps.find("WM_CLASS(STRING) = \"quorvan\", \"quorvan\""), std::string::npos)
            << "window " << rId << ": " << aProps.substr(0, 200);
        EXPECT_NE(aProps.find("Icon (64 x 64)"), std::string::npos)
            << "window " << rId << ": " << aProps.substr(0, 200);
    }
    Xdotool("mousemove " + std::to_string(aGame.nX + 600) + " " + std::to_string(aGame.nY + 450) +
            " click 1");
    EXPECT_TRUE(WaitFor(
        [&] {
            return StackPlace(aBoxId) > StackPlace(aGameId) && StackPlace(aGameId) >= 0 &&
                   XFocusWindow() == ParseId(aBoxId);
        },
        5))
        << "after a click on the game window: box at " << StackPlace(aBoxId) << ", game at "
        << StackPlace(aGameId) << " from the bottom; focus on " << XFocusWindow();
    Screenshot("installed-box-after-click.png");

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

    // Paused, the game draws nothing; fullscreen and back still show its picture, zoomed to fit and
    // centred in fullscreen (1024 x 768 holds 640 x 480 once), in place again afterwards.
    Xdotool("key p");
    Bitmap aPaused;
    ASSERT_TRUE(WaitFor([&] {
        const Bitmap aFirst = Screenshot("installed-paused.png");
        nanosleep(&kSettle, nullptr);
        aPaused = Screenshot("installed-paused.png");
        return !aPaused.IsEmpty() && SamePicture(aFirst, aGame.nX, aGame.nY, aPaused, aGame.nX, aGame.nY);
    })) << "the paused picture did not hold still";
    Xdotool("key F11");
    ASSERT_TRUE(WaitFor([&] { return QueryGeometry("-id " + aGameId).nWidth == 1024; }))
        << "F11 did not make the window fullscreen";
    Bitmap aFull;
    EXPECT_TRUE(WaitFor(
        [&] {
            aFull = Screenshot("installed-paused-fullscreen.png");
            return SamePicture(aPaused, aGame.nX, aGame.nY, aFull, 192, 144);
        },
        5))
        << "fullscreen while paused does not show the paused picture centred";
    Xdotool("key F11");
    ASSERT_TRUE(WaitFor([&] { return QueryGeometry("-id " + aGameId).nWidth == 640; }))
        << "the second F11 did not end fullscreen";
    const XGeometry aBack = QueryGeometry("-id " + aGameId);
    EXPECT_TRUE(WaitFor(
        [&] {
            aFull = Screenshot("installed-paused-windowed.png");
            return SamePicture(aPaused, aGame.nX, aGame.nY, aFull, aBack.nX, aBack.nY);
        },
        5))
        << "back to windowed while paused, the window does not show the paused picture";

    // The frame's close request ends the program with status 0.
    ASSERT_TRUE(XRequestCloseId(ParseId(aGameId)));
    int nStatus = -1;
    ASSERT_TRUE(WaitFor([&] { return HasEnded(nStatus); })) << "the program did not end on close";
    EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0)
        << "expected exit status 0, got wait status " << nStatus << "; see installed-quorvan.log";
}

TEST_F(InstalledGameTest, AHeldFireKeyLeavesTheBoxOpenAndTheCloseButtonClosesBoxAndGame) {
    std::string aGameId;
    XGeometry aGame;
    ASSERT_NO_FATAL_FAILURE(StartAtTheTitleScreen(aGameId, aGame));
    // Space goes down before the box opens and is held while it is open (the keyboard repeats it).
    Xdotool("mousemove " + std::to_string(aGame.nX + 70) + " " + std::to_string(aGame.nY + 225));
    Xdotool("keydown space");
    Xdotool("click 1");
    const std::string aBoxId = WaitForBox(aGameId);
    ASSERT_FALSE(aBoxId.empty()) << "no message box appeared";
    const timespec aHold = {1, 500 * 1000 * 1000};
    nanosleep(&aHold, nullptr);
    Xdotool("keyup space");
    nanosleep(&kSettle, nullptr);
    EXPECT_EQ(GameWindows().size(), 2u) << "the held space closed the box";
    Screenshot("installed-box-held-space.png");

    // The game window's close button while the box is open: the box closes, then the game.
    ASSERT_TRUE(XRequestCloseId(ParseId(aGameId)));
    ASSERT_NO_FATAL_FAILURE(ExpectCleanExit("the game window's close button while a box is open"));
}

TEST_F(InstalledGameTest, CtrlQQuitsFromTheGameWindowAndFromABox) {
    for (const bool bBox : {false, true}) {
        SCOPED_TRACE(bBox ? "from a box" : "from the title screen");
        std::string aGameId;
        XGeometry aGame;
        ASSERT_NO_FATAL_FAILURE(StartAtTheTitleScreen(aGameId, aGame));
        if (bBox) {
            ClickFirstHero(aGame);
            ASSERT_FALSE(WaitForBox(aGameId).empty()) << "no message box appeared";
        } else {
            Xdotool("mousemove " + std::to_string(aGame.nX + 600) + " " + std::to_string(aGame.nY + 450));
            Xdotool("windowfocus --sync " + aGameId);
        }
        Xdotool("key ctrl+q");
        ASSERT_NO_FATAL_FAILURE(ExpectCleanExit("Ctrl+Q"));
    }
}

} // namespace
