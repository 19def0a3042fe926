// Boxes on a real X server: a box is a dialog of its window, centred over it and kept above it, and a
// minimised box or window comes back at once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "SdlWindowFixture.h"
#include "src/WindowInternal.h"

namespace {

TEST_F(SdlWindowTest, ABoxIsADialogOfItsWindowCentredOverItAndKeptAboveIt) {
    ASSERT_NO_FATAL_FAILURE(Open(1, "quorvan sdl owner"));
    const char* const kBoxTitle = "quorvan sdl dialog";
    ProbeBox aBox(mpWindow.get(), kBoxTitle);
    aBox.Show();
    aBox.GrabFocus();
    ASSERT_TRUE(RunUntil([&] { return !WindowInternal::NeedsPresent(aBox) && !IdOf(kBoxTitle).empty(); }));
    Idle(200);
    const unsigned long nGame = ParseId(WindowId()), nBox = ParseId(IdOf(kBoxTitle));
    ASSERT_NE(nGame, 0u);
    ASSERT_NE(nBox, 0u);

    EXPECT_EQ(XTransientFor(nBox), nGame) << "WM_TRANSIENT_FOR of the box";
    EXPECT_TRUE(Contains(XAtomProperty(nBox, "_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_DIALOG"));
    EXPECT_FALSE(Contains(XAtomProperty(nGame, "_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_DIALOG"));
    EXPECT_TRUE(Contains(XAtomProperty(nBox, "_NET_WM_STATE"), "_NET_WM_STATE_SKIP_TASKBAR"))
        << "no taskbar entry of its own";

    const XGeometry aGame = QueryGeometry("-id " + std::to_string(nGame));
    const XGeometry aDialog = QueryGeometry("-id " + std::to_string(nBox));
    EXPECT_NEAR(aDialog.nX + aDialog.nWidth / 2, aGame.nX + aGame.nWidth / 2, 1) << "centred across";
    EXPECT_NEAR(aDialog.nY + aDialog.nHeight / 2, aGame.nY + aGame.nHeight / 2, 1) << "centred down";

    // A click on the game window, beside the box: the box stays above it and gets the keyboard again.
    auto BoxOnTopWithTheKeyboard = [&] {
        const int nBoxAt = StackPlace(nBox), nGameAt = StackPlace(nGame);
        return nBoxAt > nGameAt && nGameAt >= 0 && XFocusWindow() == nBox;
    };
    ASSERT_TRUE(RunUntil(BoxOnTopWithTheKeyboard, 3000)) << "the box did not get the keyboard when shown";
    for (int i = 0; i < 3; ++i) {
        Xdotool("mousemove " + std::to_string(aGame.nX + 20 + 40 * i) + " " + std::to_string(aGame.nY + 30) +
                " click 1");
        Idle(300);
        EXPECT_TRUE(RunUntil(BoxOnTopWithTheKeyboard, 3000))
            << "after click " << i << " on the game window: box at " << StackPlace(nBox) << ", game at "
            << StackPlace(nGame) << " in the stacking order; focus on " << XFocusWindow() << " (box " << nBox
            << ")";
    }
    Screenshot("sdl-box-after-clicks.png");

    // Keys pressed in the box: F11 toggles the game window, Ctrl+Q asks the game window to close.
    Xdotool("key F11");
    Idle(500);
    EXPECT_TRUE(RunUntil(BoxOnTopWithTheKeyboard, 3000)) << "the box went under the fullscreen window";
    Screenshot("sdl-box-fullscreen.png");
    const XGeometry aFull = QueryGeometry("-id " + std::to_string(nGame));
    EXPECT_EQ(aFull.nWidth, 1600) << "the game window went fullscreen";
    const XGeometry aOver = QueryGeometry("-id " + std::to_string(nBox));
    EXPECT_NEAR(aOver.nX + aOver.nWidth / 2, 800, 1) << "the box is centred over the fullscreen window";
    Xdotool("key F11");
    Idle(500);
    EXPECT_TRUE(RunUntil(BoxOnTopWithTheKeyboard, 3000));
    const size_t nKeysBefore = aBox.maKeys.size();
    Xdotool("key ctrl+q");
    EXPECT_TRUE(RunUntil([&] { return mpWindow->mnCloses == 1; }, 3000))
        << "Ctrl+Q in the box asks the game window to close";
    EXPECT_EQ(aBox.maKeys.size(), nKeysBefore) << "Ctrl+Q is no key for the box";
}

// The window resized under its box (by a frame's edge, a maximise, a tiling manager): the box moves to
// the middle of the new size each time, and still has the keyboard.
TEST_F(SdlWindowTest, ABoxGoesBackToTheMiddleWhenItsWindowIsResized) {
    ASSERT_NO_FATAL_FAILURE(Open(1, "quorvan sdl resized owner"));
    const char* const kBoxTitle = "quorvan sdl resized dialog";
    ProbeBox aBox(mpWindow.get(), kBoxTitle);
    aBox.Show();
    aBox.GrabFocus();
    ASSERT_TRUE(RunUntil([&] { return !WindowInternal::NeedsPresent(aBox) && !IdOf(kBoxTitle).empty(); }));
    Idle(200);
    const unsigned long nGame = ParseId(WindowId()), nBox = ParseId(IdOf(kBoxTitle));
    ASSERT_NE(nGame, 0u);
    ASSERT_NE(nBox, 0u);
    std::string aLast;
    auto Centred = [&](int nWidth, int nHeight) {
        const XGeometry aGame = QueryGeometry("-id " + std::to_string(nGame));
        const XGeometry aDialog = QueryGeometry("-id " + std::to_string(nBox));
        aLast = "window " + std::to_string(aGame.nWidth) + " x " + std::to_string(aGame.nHeight) + " at " +
                std::to_string(aGame.nX) + ", " + std::to_string(aGame.nY) + "; box " +
                std::to_string(aDialog.nWidth) + " x " + std::to_string(aDialog.nHeight) + " at " +
                std::to_string(aDialog.nX) + ", " + std::to_string(aDialog.nY);
        return aGame.nWidth == nWidth && aGame.nHeight == nHeight &&
               std::abs(aDialog.nX + aDialog.nWidth / 2 - (aGame.nX + aGame.nWidth / 2)) <= 1 &&
               std::abs(aDialog.nY + aDialog.nHeight / 2 - (aGame.nY + aGame.nHeight / 2)) <= 1;
    };
    const struct { int nWidth, nHeight; } kSizes[] = {{1100, 900}, {700, 520}, {1300, 560}};
    for (const auto& rSize : kSizes) {
        Xdotool("windowsize " + std::to_string(nGame) + " " + std::to_string(rSize.nWidth) + " " +
                std::to_string(rSize.nHeight));
        Idle(300);
        EXPECT_TRUE(RunUntil([&] { return Centred(rSize.nWidth, rSize.nHeight); }, 3000))
            << "resized to " << rSize.nWidth << " x " << rSize.nHeight << ": " << aLast;
        EXPECT_TRUE(RunUntil([&] { return XFocusWindow() == nBox; }, 3000))
            << "the box lost the keyboard when its window was resized";
    }
    Screenshot("sdl-box-resized-owner.png");
}

// The WM_STATE of a client window as xprop names it ("Normal", "Iconic"); empty when it has none.
std::string WmState(unsigned long nWindow) {
    const std::string aOut = RunCommand("xprop -id " + std::to_string(nWindow) + " WM_STATE 2>/dev/null");
    const std::string kKey = "window state: ";
    const size_t nAt = aOut.find(kKey);
    if (nAt == std::string::npos)
        return "";
    const size_t nFrom = nAt + kKey.size();
    return aOut.substr(nFrom, aOut.find('\n', nFrom) - nFrom);
}

// Minimising a box (a window manager may offer the button although the box asks for none) or its
// window while the box runs hides neither: the game would wait for a box nobody can reach. Both come
// back at once, the box above the window with the keyboard and its picture drawn again.
TEST_F(SdlWindowTest, AMinimisedBoxAndItsWindowComeBackAtOnce) {
    ASSERT_NO_FATAL_FAILURE(Open(1, "quorvan sdl minimise owner"));
    const char* const kBoxTitle = "quorvan sdl minimise box";
    ProbeBox aBox(mpWindow.get(), kBoxTitle);
    aBox.Show();
    aBox.GrabFocus();
    ASSERT_TRUE(RunUntil([&] { return !WindowInternal::NeedsPresent(aBox) && !IdOf(kBoxTitle).empty(); }));
    Idle(200);
    const unsigned long nGame = ParseId(WindowId()), nBox = ParseId(IdOf(kBoxTitle));
    ASSERT_NE(nGame, 0u);
    ASSERT_NE(nBox, 0u);
    const bool bNoWm = WindowManager().empty();
    auto BackOnTopWithTheKeyboard = [&] {
        const int nBoxAt = StackPlace(nBox), nGameAt = StackPlace(nGame);
        // Without a window manager nobody minimises, and nobody sets WM_STATE.
        const bool bNormal = bNoWm || (WmState(nBox) == "Normal" && WmState(nGame) == "Normal");
        return bNormal && nBoxAt > nGameAt && nGameAt >= 0 && XFocusWindow() == nBox;
    };
    ASSERT_TRUE(RunUntil(BackOnTopWithTheKeyboard, 3000)) << "the box did not get the keyboard when shown";
    std::vector<uint32_t> aBoxPicture;
    aBox.Compose(aBoxPicture);
    const Size aBoxSize = aBox.GetOutputSizePixel();

    // Hidden and shown again by the window manager: minimised (each window), or on another desktop
    // for a while.
    const std::string aBoxId = std::to_string(nBox), aGameId = std::to_string(nGame);
    const struct {
        const char* pWhich;
        std::string aCommand;
    } aCases[] = {{"box", "windowminimize " + aBoxId},
                  {"game", "windowminimize " + aGameId},
                  {"desktop", "set_num_desktops 2 set_desktop 1 sleep 0.5 set_desktop 0"}};
    for (const auto& rCase : aCases) {
        SCOPED_TRACE(std::string("minimised: ") + rCase.pWhich);
        if (bNoWm && rCase.aCommand.find("desktop") != std::string::npos)
            continue;
        Xdotool(rCase.aCommand);
        EXPECT_TRUE(RunUntil(BackOnTopWithTheKeyboard, 3000))
            << "box " << WmState(nBox) << " at " << StackPlace(nBox) << ", game " << WmState(nGame) << " at "
            << StackPlace(nGame) << " in the stacking order; focus on " << XFocusWindow() << " (box " << nBox
            << ")";
        // Its picture is there again without any input: nothing moves the pointer meanwhile.
        bool bDrawn = false;
        std::string aFirst;
        for (int nTry = 0; nTry < 20 && !bDrawn; ++nTry) {
            Idle(100);
            const XGeometry aGeo = QueryGeometry("-id " + std::to_string(nBox));
            const Bitmap aShot = Screenshot(std::string("sdl-minimised-") + rCase.pWhich + ".png");
            const Size aShotSize = aShot.GetSizePixel();
            if (aGeo.nX < 0 || aGeo.nY < 0 || aGeo.nX + aBoxSize.Width() > aShotSize.Width() ||
                aGeo.nY + aBoxSize.Height() > aShotSize.Height()) {
                aFirst = "the box is not on the screen";
                continue;
            }
            int nBad = 0;
            for (int32_t y = 0; y < aBoxSize.Height(); ++y) {
                for (int32_t x = 0; x < aBoxSize.Width(); ++x) {
                    const uint32_t nWant = aBoxPicture[size_t(y) * size_t(aBoxSize.Width()) + size_t(x)];
                    const uint32_t nGot = aShot.GetPixel(aGeo.nX + x, aGeo.nY + y);
                    if (nWant != nGot && nBad++ == 0) {
                        char aBuf[128];
                        std::snprintf(aBuf, sizeof(aBuf), "box pixel (%d, %d): expected %06X, got %06X", x, y,
                                      nWant, nGot);
                        aFirst = aBuf;
                    }
                }
            }
            bDrawn = nBad == 0;
        }
        EXPECT_TRUE(bDrawn) << "the box's picture is not on the screen: " << aFirst;
    }
    const size_t nKeysBefore = aBox.maKeys.size();
    Xdotool("key Return");
    EXPECT_TRUE(RunUntil([&] { return aBox.maKeys.size() > nKeysBefore; }, 3000)) << "keys reach the box";
}

} // namespace
