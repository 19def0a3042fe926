// Where windows stand on a real X server (the test's own Xvfb, 1600 x 1200), on a bare server and under
// openbox: the zoom and the screen the toolkit sees by it, a frame position read back and written again,
// the window's place after fullscreen there and back, and a box in the middle of its window to the pixel.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <sstream>
#include <string>

#include "SdlWindowFixture.h"
#include "src/WindowInternal.h"

namespace {

std::string Describe(const XGeometry& r) {
    return std::to_string(r.nWidth) + " x " + std::to_string(r.nHeight) + " at " + std::to_string(r.nX) +
           ", " + std::to_string(r.nY);
}

bool Same(const XGeometry& a, const XGeometry& b) {
    return a.nX == b.nX && a.nY == b.nY && a.nWidth == b.nWidth && a.nHeight == b.nHeight;
}

class SdlPlacementTest : public SdlWindowTest {
protected:
    void Close() {
        mpChild.reset();
        mpWindow.reset();
        Application::SetBackend(nullptr);
        mpBackend.reset();
    }
    // Looks at rDone every 20 ms while the loop runs, for at most about nMs; false when it never held.
    // (What the X server says is asked, not waited for: the loop may have nothing to wake it.)
    static bool Poll(const std::function<bool()>& rDone, uint32_t nMs) {
        for (uint32_t n = 0; n <= nMs / 20; ++n) {
            if (rDone())
                return true;
            Idle(20);
        }
        return rDone();
    }
    // Waits until the window's client area stands as rWant; false, with where it stands in rWhy, when
    // it did not within 3 s.
    bool StandsAt(const XGeometry& rWant, std::string& rWhy) {
        XGeometry aGot;
        const bool bThere = Poll(
            [&] {
                aGot = QueryGeometry("-id " + WindowId());
                return Same(aGot, rWant);
            },
            3000);
        rWhy = "expected " + Describe(rWant) + ", the window stands " + Describe(aGot);
        return bThere;
    }
};

// The first window fixes the zoom, for its boxes too; the toolkit's screen is the desktop divided by it;
// a zoom asked for that does not fit the screen with a frame is brought down to the largest that does,
// in one line.
TEST_F(SdlPlacementTest, TheZoomSetsTheWindowsSizeAndTheScreenTheToolkitSees) {
    const struct {
        int32_t nAsked, nZoom;
        const char* pLine;
    } aCases[] = {
        {1, 1, ""},
        {2, 2, ""},
        {0, 2, ""}, // the largest that fits: 3 would be 1920 columns
        {3, 2, "quorvan: --scale 3 does not fit the screen (1600 x 1200): using 2\n"},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE("zoom " + std::to_string(c.nAsked) + " asked");
        StderrCapture aLog;
        ASSERT_NO_FATAL_FAILURE(Open(c.nAsked, "quorvan sdl placement zoom"));
        // The lines about the zoom (a display may have a note of its own about the pictures).
        std::string aSaid;
        std::istringstream aLines(aLog.Take());
        for (std::string aLine; std::getline(aLines, aLine);) {
            if (aLine.find("scale") != std::string::npos)
                aSaid += aLine + "\n";
        }
        EXPECT_EQ(mpBackend->GetScale(), c.nZoom);
        EXPECT_EQ(aSaid, c.pLine);
        EXPECT_EQ(mpBackend->GetScreenSize(), Size(1600 / c.nZoom, 1200 / c.nZoom))
            << "the screen in the toolkit's pixels";
        const XGeometry aGeo = QueryGeometry("-id " + WindowId());
        EXPECT_EQ(aGeo.nWidth, kClientW * c.nZoom);
        EXPECT_EQ(aGeo.nHeight, kClientH * c.nZoom);
        EXPECT_EQ(mpWindow->GetOutputSizePixel(), Size(kClientW, kClientH)) << "the toolkit keeps its size";
        {
            // A box shown after the window takes the same zoom.
            const char* const kBoxTitle = "quorvan sdl placement zoom box";
            ProbeBox aBox(mpWindow.get(), kBoxTitle);
            aBox.Show();
            const Size aBoxClient = aBox.GetOutputSizePixel();
            XGeometry aBoxGeo;
            EXPECT_TRUE(Poll(
                [&] {
                    aBoxGeo = QueryGeometry("-id " + IdOf(kBoxTitle));
                    return aBoxGeo.nWidth == aBoxClient.Width() * c.nZoom &&
                           aBoxGeo.nHeight == aBoxClient.Height() * c.nZoom;
                },
                3000))
                << "the box of " << aBoxClient.Width() << " x " << aBoxClient.Height() << " stands "
                << Describe(aBoxGeo);
        }
        Close();
    }
}

// At zoom 2 a window moved to an odd desktop pixel stands between two toolkit pixels: its frame position
// reads back rounded down, and the toolkit passing that position on again with a new size leaves the
// window where it is; a toolkit pixel further moves it by two desktop pixels.
TEST_F(SdlPlacementTest, AFramePositionReadBackIsWrittenAgainWithoutMovingTheWindow) {
    ASSERT_NO_FATAL_FAILURE(Open(2, "quorvan sdl placement odd"));
    const std::string aId = WindowId();
    const bool bBare = WindowManager().empty();
    Xdotool("windowmove " + aId + " 301 201");
    ASSERT_TRUE(Poll([&] { return mpWindow->GetPosPixel() != Point(kOuterPos); }, 3000))
        << "the toolkit was not told the window moved; it stands " << Describe(QueryGeometry("-id " + aId));
    Idle(200);
    const XGeometry aMoved = QueryGeometry("-id " + aId);
    int32_t nL, nT, nR, nB;
    mpWindow->GetBorder(nL, nT, nR, nB);
    const Point aPos = mpWindow->GetPosPixel();
    // The frame's corner in desktop pixels, halved and rounded down.
    const int nFrameX = aMoved.nX - nL, nFrameY = aMoved.nY - nT;
    EXPECT_EQ(aPos, Point(nFrameX / 2, nFrameY / 2))
        << "client at " << aMoved.nX << ", " << aMoved.nY << " with borders " << nL << ", " << nT;
    if (bBare) {
        EXPECT_EQ(aMoved.nX, 301);
        EXPECT_EQ(aPos, Point(150, 100)) << "301, 201 halved, rounded down";
    }

    // The toolkit passes its frame position on with every new size: the window is made smaller and
    // given its size back, and stands where it stood.
    std::string aWhy;
    const Size aOuter = mpWindow->GetSizePixel();
    mpWindow->SetPosSizePixel(0, 0, aOuter.Width() - 40, aOuter.Height() - 30, POSSIZE_SIZE);
    XGeometry aSmaller = aMoved;
    aSmaller.nWidth = (kClientW - 40) * 2;
    aSmaller.nHeight = (kClientH - 30) * 2;
    EXPECT_TRUE(StandsAt(aSmaller, aWhy)) << "made smaller by the toolkit: " << aWhy;
    mpWindow->SetPosSizePixel(0, 0, aOuter.Width(), aOuter.Height(), POSSIZE_SIZE);
    EXPECT_TRUE(StandsAt(aMoved, aWhy)) << "given its size back: " << aWhy;
    EXPECT_EQ(mpWindow->GetPosPixel(), aPos) << "the toolkit's frame position walked";

    mpWindow->SetPosSizePixel(aPos.X() + 1, aPos.Y() + 1, 0, 0, POSSIZE_POS);
    XGeometry aNext = aMoved;
    aNext.nX = (aPos.X() + 1) * 2 + nL;
    aNext.nY = (aPos.Y() + 1) * 2 + nT;
    EXPECT_TRUE(StandsAt(aNext, aWhy)) << "a toolkit pixel further: " << aWhy;
    EXPECT_EQ(mpWindow->GetPosPixel(), Point(aPos.X() + 1, aPos.Y() + 1)) << "the toolkit's position walked";
}

// Fullscreen and back: the window stands where it stood, at its size, and the toolkit has its frame
// position as before; twice, the second time from another place.
TEST_F(SdlPlacementTest, FullscreenThereAndBackPutsTheWindowBackWhereItStood) {
    ASSERT_NO_FATAL_FAILURE(Open(2, "quorvan sdl placement fullscreen"));
    const std::string aId = WindowId();
    for (const Point& rPos : {kOuterPos, Point(61, 27)}) {
        SCOPED_TRACE("from " + std::to_string(rPos.X()) + ", " + std::to_string(rPos.Y()));
        mpWindow->SetPosSizePixel(rPos.X(), rPos.Y(), 0, 0, POSSIZE_POS);
        ASSERT_TRUE(Poll([&] { return mpWindow->GetPosPixel() == rPos; }, 3000));
        Idle(200);
        const XGeometry aBefore = QueryGeometry("-id " + aId);
        Xdotool("windowfocus --sync " + aId);
        Xdotool("key F11");
        ASSERT_TRUE(Poll([&] { return QueryGeometry("-id " + aId).nWidth == 1600; }, 5000))
            << "no fullscreen; the window stands " << Describe(QueryGeometry("-id " + aId));
        XGeometry aScreen;
        aScreen.nX = aScreen.nY = 0;
        aScreen.nWidth = 1600;
        aScreen.nHeight = 1200;
        std::string aWhy;
        EXPECT_TRUE(StandsAt(aScreen, aWhy)) << "fullscreen covers the screen: " << aWhy;
        Xdotool("key F11");
        EXPECT_TRUE(StandsAt(aBefore, aWhy)) << "back from fullscreen: " << aWhy;
        EXPECT_TRUE(Poll([&] { return mpWindow->GetPosPixel() == rPos; }, 3000))
            << "the toolkit's frame position is " << mpWindow->GetPosPixel().X() << ", "
            << mpWindow->GetPosPixel().Y();
    }
}

// A box stands in the middle of its window's client area, the odd pixel of each half left on its right
// and below: for the window as it is first and at each size it is given.
TEST_F(SdlPlacementTest, ABoxStandsInTheMiddleOfItsWindowToThePixel) {
    ASSERT_NO_FATAL_FAILURE(Open(1, "quorvan sdl placement box owner"));
    const char* const kBoxTitle = "quorvan sdl placement box";
    ProbeBox aBox(mpWindow.get(), kBoxTitle);
    // A box of an odd size: 201 x 81 in its frame.
    int32_t nL, nT, nR, nB;
    aBox.GetBorder(nL, nT, nR, nB);
    aBox.SetPosSizePixel(0, 0, 201 + nL + nR, 81 + nT + nB, POSSIZE_SIZE);
    aBox.Show();
    aBox.GrabFocus();
    ASSERT_TRUE(RunUntil([&] { return !WindowInternal::NeedsPresent(aBox) && !IdOf(kBoxTitle).empty(); }));
    const std::string aGameId = WindowId(), aBoxId = IdOf(kBoxTitle);
    const struct { int nWidth, nHeight; } aSizes[] = {{640, 480}, {641, 481}, {700, 521}, {1001, 640}};
    for (const auto& rSize : aSizes) {
        SCOPED_TRACE("the window at " + std::to_string(rSize.nWidth) + " x " + std::to_string(rSize.nHeight));
        if (rSize.nWidth != kClientW || rSize.nHeight != kClientH)
            Xdotool("windowsize " + aGameId + " " + std::to_string(rSize.nWidth) + " " +
                    std::to_string(rSize.nHeight));
        XGeometry aGame, aDialog;
        const bool bCentred = Poll(
            [&] {
                aGame = QueryGeometry("-id " + aGameId);
                aDialog = QueryGeometry("-id " + aBoxId);
                return aGame.nWidth == rSize.nWidth && aGame.nHeight == rSize.nHeight &&
                       aDialog.nWidth == 201 && aDialog.nHeight == 81 &&
                       aDialog.nX == aGame.nX + (rSize.nWidth - 201) / 2 &&
                       aDialog.nY == aGame.nY + (rSize.nHeight - 81) / 2;
            },
            3000);
        EXPECT_TRUE(bCentred) << "the window stands " << Describe(aGame) << ", the box " << Describe(aDialog)
                              << "; expected the box at " << aGame.nX + (rSize.nWidth - 201) / 2 << ", "
                              << aGame.nY + (rSize.nHeight - 81) / 2;
    }
}

} // namespace

namespace {

// F11 held down: fullscreen once, at the press, and not again however long the server repeats the key;
// let go, the window stays fullscreen, and the next press takes it back.
TEST_F(SdlPlacementTest, AHeldF11TogglesFullscreenOnceAndNotAgainWhileItRepeats) {
    ASSERT_NO_FATAL_FAILURE(Open(2, "quorvan sdl placement held F11"));
    const std::string aId = WindowId();
    Xdotool("windowfocus --sync " + aId);
    // The server repeats a held key here: a held A comes to the window more than once.
    mpWindow->maKeys.clear();
    Xdotool("keydown a");
    Idle(1500);
    Xdotool("keyup a");
    Idle(100);
    ASSERT_GE(mpWindow->maKeys.size(), 3u)
        << "a held A came " << mpWindow->maKeys.size() << " times: the server does not repeat held keys here";

    const int nWindowed = QueryGeometry("-id " + aId).nWidth;
    Xdotool("keydown F11");
    int nChanges = 0, nLast = nWindowed;
    std::string aSeen = std::to_string(nWindowed);
    // 1.5 s held, looked at every 20 ms.
    for (int i = 0; i < 75; ++i) {
        Idle(20);
        const int nWidth = QueryGeometry("-id " + aId).nWidth;
        if (nWidth != nLast) {
            ++nChanges;
            aSeen += " -> " + std::to_string(nWidth);
            nLast = nWidth;
        }
    }
    Xdotool("keyup F11");
    std::string aWhy;
    EXPECT_TRUE(Poll([&] { return QueryGeometry("-id " + aId).nWidth == 1600; }, 2000))
        << "held F11 did not leave the window fullscreen; its widths: " << aSeen;
    EXPECT_EQ(nChanges, 1) << "the window's widths while F11 was held: " << aSeen;
    Idle(300);
    EXPECT_EQ(QueryGeometry("-id " + aId).nWidth, 1600) << "letting go of F11 ended fullscreen";
    Xdotool("key F11");
    EXPECT_TRUE(Poll([&] { return QueryGeometry("-id " + aId).nWidth == nWindowed; }, 3000))
        << "the next F11 did not take the window back; it is " << QueryGeometry("-id " + aId).nWidth
        << " wide";
}

} // namespace

namespace {

// F11 held while a box opens and takes the keyboard: the server's repeats of it come to the box as
// presses of a key still held, and toggle nothing; let go and pressed again in the box, F11 takes the
// window back, the box over it.
TEST_F(SdlPlacementTest, AnF11HeldWhileABoxOpensTogglesNothingMoreInTheBox) {
    ASSERT_NO_FATAL_FAILURE(Open(2, "quorvan sdl placement F11 box owner"));
    const std::string aId = WindowId();
    Xdotool("windowfocus --sync " + aId);
    const int nWindowed = QueryGeometry("-id " + aId).nWidth;
    Xdotool("keydown F11");
    ASSERT_TRUE(Poll([&] { return QueryGeometry("-id " + aId).nWidth == 1600; }, 3000))
        << "F11 did not make the window fullscreen";
    const char* const kBoxTitle = "quorvan sdl placement F11 box";
    ProbeBox aBox(mpWindow.get(), kBoxTitle);
    aBox.Show();
    aBox.GrabFocus();
    const bool bBox =
        Poll([&] { return !IdOf(kBoxTitle).empty() && XFocusWindow() == ParseId(IdOf(kBoxTitle)); }, 3000);
    int nChanges = 0, nLast = 1600;
    std::string aSeen = "1600";
    for (int i = 0; i < 75; ++i) {
        Idle(20);
        const int nWidth = QueryGeometry("-id " + aId).nWidth;
        if (nWidth != nLast) {
            ++nChanges;
            aSeen += " -> " + std::to_string(nWidth);
            nLast = nWidth;
        }
    }
    Xdotool("keyup F11");
    ASSERT_TRUE(bBox) << "the box did not get the keyboard";
    EXPECT_EQ(nChanges, 0) << "the window's widths while F11 was held into the box: " << aSeen;
    Idle(200);
    Xdotool("key F11");
    EXPECT_TRUE(Poll([&] { return QueryGeometry("-id " + aId).nWidth == nWindowed; }, 3000))
        << "F11 pressed again in the box did not take the window back; it is "
        << QueryGeometry("-id " + aId).nWidth << " wide";
}

} // namespace
