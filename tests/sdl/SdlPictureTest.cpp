// The picture of a toolkit window on a real X server (the test's own Xvfb, 1600 x 1200), on a bare server
// and under openbox: the client area pixel for pixel, the automatic zoom and the pointer mapped back, and
// the picture after fullscreen toggles and resizes.
#include <gtest/gtest.h>

#include "SdlWindowFixture.h"
#include "src/WindowInternal.h"

namespace {

TEST_F(SdlWindowTest, ZoomOneShowsTheClientAreaPixelForPixel) {
    ASSERT_NO_FATAL_FAILURE(Open(1, "quorvan sdl zoom 1"));
    ASSERT_EQ(mpBackend->GetScale(), 1);
    const XGeometry aGeo = QueryGeometry("-name '" + maTitle + "'");
    EXPECT_EQ(aGeo.nWidth, 640);
    EXPECT_EQ(aGeo.nHeight, 480);
    int32_t nL, nT, nR, nB;
    mpWindow->GetBorder(nL, nT, nR, nB);
    EXPECT_EQ(aGeo.nX, kOuterPos.X() + nL) << "client area left of the frame position";
    EXPECT_EQ(aGeo.nY, kOuterPos.Y() + nT) << "client area below the frame position";
    EXPECT_EQ(mpWindow->GetOutputSizePixel(), Size(640, 480));

    const std::vector<uint32_t> aExpected = Expected();
    ASSERT_EQ(aExpected[size_t(kChildPos.Y()) * kClientW + kChildPos.X()], kChildColor)
        << "child not composed";
    const Bitmap aShot = Screenshot("sdl-zoom1.png");
    ASSERT_FALSE(aShot.IsEmpty());
    std::string aFirst;
    EXPECT_EQ(CountMismatches(aShot, aGeo, 1, aExpected, aFirst), 0) << aFirst;
    if (WindowManager().empty()) {
        EXPECT_EQ(aShot.GetPixel(aGeo.nX - 1, aGeo.nY - 1), 0x000000u)
            << "the screen around the window stays black";
    }
}

TEST_F(SdlWindowTest, AutomaticZoomDoublesEveryPixelAndMapsThePointerBack) {
    ASSERT_NO_FATAL_FAILURE(Open(0, "quorvan sdl zoom auto"));
    // 1600 x 1200 holds 640 x 480 twice, with room for a frame; three times would not fit.
    ASSERT_EQ(mpBackend->GetScale(), 2);
    const XGeometry aGeo = QueryGeometry("-name '" + maTitle + "'");
    EXPECT_EQ(aGeo.nWidth, 1280);
    EXPECT_EQ(aGeo.nHeight, 960);
    EXPECT_EQ(mpWindow->GetOutputSizePixel(), Size(640, 480)) << "the toolkit keeps its client size";
    int32_t nL, nT, nR, nB;
    mpWindow->GetBorder(nL, nT, nR, nB);
    EXPECT_EQ(aGeo.nX, kOuterPos.X() * 2 + nL) << "frame position in zoomed screen coordinates";
    EXPECT_EQ(aGeo.nY, kOuterPos.Y() * 2 + nT);

    const Bitmap aShot = Screenshot("sdl-zoom2.png");
    ASSERT_FALSE(aShot.IsEmpty());
    std::string aFirst;
    EXPECT_EQ(CountMismatches(aShot, aGeo, 2, Expected(), aFirst), 0) << aFirst;

    // Pointer positions on the screen, relative to the client area's corner, and where they land.
    struct MoveCase {
        int nDx, nDy;
        Point aClient;
    };
    const MoveCase kMoves[] = {
        {0, 0, Point(0, 0)},        {1, 1, Point(0, 0)},          {2, 3, Point(1, 1)},
        {201, 101, Point(100, 50)}, {1279, 959, Point(639, 479)}, {700, 20, Point(350, 10)},
    };
    for (const MoveCase& rCase : kMoves) {
        Xdotool("mousemove " + std::to_string(aGeo.nX + rCase.nDx) + " " +
                std::to_string(aGeo.nY + rCase.nDy));
        const bool bGot = RunUntil(
            [&] { return !mpWindow->maMoves.empty() && mpWindow->maMoves.back().aPos == rCase.aClient; },
            3000);
        const Point aLast = mpWindow->maMoves.empty() ? Point(-999, -999) : mpWindow->maMoves.back().aPos;
        EXPECT_TRUE(bGot) << "screen offset (" << rCase.nDx << ", " << rCase.nDy << "): expected client ("
                          << rCase.aClient.X() << ", " << rCase.aClient.Y() << "), last move at ("
                          << aLast.X() << ", " << aLast.Y() << ")";
    }

    // Buttons: each press and release at the mapped position with the button that changed; a move with
    // a button held carries it.
    const std::string aAt = std::to_string(aGeo.nX + 201) + " " + std::to_string(aGeo.nY + 101);
    Xdotool("mousemove " + aAt + " click 1 click 3 mousedown 1 mousemove_relative 4 6 mouseup 1");
    ASSERT_TRUE(RunUntil([&] { return mpWindow->maUps.size() >= 3; }))
        << "got " << mpWindow->maUps.size() << " releases";
    ASSERT_EQ(mpWindow->maDowns.size(), 3u);
    const uint16_t kButtons[] = {MOUSE_LEFT, MOUSE_RIGHT, MOUSE_LEFT};
    const Point kDownAt[] = {Point(100, 50), Point(100, 50), Point(100, 50)};
    const Point kUpAt[] = {Point(100, 50), Point(100, 50), Point(102, 53)};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(mpWindow->maDowns[i].nButtons, kButtons[i]) << "press " << i;
        EXPECT_EQ(mpWindow->maDowns[i].aPos, kDownAt[i]) << "press " << i;
        EXPECT_EQ(mpWindow->maUps[i].nButtons, kButtons[i]) << "release " << i;
        EXPECT_EQ(mpWindow->maUps[i].aPos, kUpAt[i]) << "release " << i;
    }
    const MouseRecord& rDrag = mpWindow->maMoves.back();
    EXPECT_EQ(rDrag.aPos, Point(102, 53));
    EXPECT_EQ(rDrag.nButtons, MOUSE_LEFT) << "a move with the left button held";
}

// The picture after fullscreen toggles and resizes: the same composed client area at the zoom that the
// window's size gives, also when nothing is drawn after the change (a paused game) and while the
// window is drawn anew all the time (a game in play).
class SdlPictureTest : public SdlWindowTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SdlPictureTest, FollowsTheWindowThroughFullscreenAndResizes) {
    const bool bPlaying = GetParam();
    ASSERT_NO_FATAL_FAILURE(Open(0, bPlaying ? "quorvan sdl picture playing" : "quorvan sdl picture idle"));
    ASSERT_EQ(mpBackend->GetScale(), 2);
    const std::string aId = WindowId();
    const std::string aTag = bPlaying ? "playing" : "idle";
    // In play, the child moves every 20 ms, and every move shows at the next present.
    int32_t nStep = 0;
    struct Mover {
        SdlWindowTest* pTest;
        Window* pChild;
        int32_t* pStep;
        static int32_t Fire(void* p, void* pTimer) {
            auto* pSelf = static_cast<Mover*>(p);
            ++*pSelf->pStep;
            pSelf->pChild->SetPosSizePixel(300 + (*pSelf->pStep % 50), 300, 0, 0, POSSIZE_POS);
            static_cast<Timer*>(pTimer)->Start();
            return 0;
        }
    } aMover{this, mpChild.get(), &nStep};
    Timer aPlay;
    aPlay.SetTimeout(20);
    aPlay.SetTimeoutHdl(Link(&aMover, &Mover::Fire));
    auto Settle = [&] {
        // A game in play draws through the change; then it pauses and the screen must hold the last
        // picture.
        if (bPlaying) {
            aPlay.Start();
            Idle(400);
            aPlay.Stop();
        }
    };
    // The loop presents nothing while idle: what the screen shows after a change, the backend drew on
    // its own, without waking the loop.
    struct PresentCounter : ToolkitObserver {
        void OnPresent(const Window& rWindow) override { nPresents += &rWindow == pWindow; }
        const Window* pWindow = nullptr;
        int nPresents = 0;
    } aCounter;
    aCounter.pWindow = mpWindow.get();
    Application::SetObserver(&aCounter);
    std::string aWhy;
    Xdotool("windowfocus --sync " + aId);

    Xdotool("key F11");
    Settle();
    EXPECT_TRUE(ScreenShowsThePicture("sdl-" + aTag + "-fullscreen.png", aWhy)) << "fullscreen: " << aWhy;
    EXPECT_EQ(QueryGeometry("-id " + aId).nWidth, 1600) << "fullscreen covers the screen";
    Xdotool("key F11");
    Settle();
    EXPECT_TRUE(ScreenShowsThePicture("sdl-" + aTag + "-windowed.png", aWhy)) << "back to windowed: " << aWhy;
    EXPECT_EQ(QueryGeometry("-id " + aId).nWidth, 1280);

    // Resized by the user: zoom 1 with bars, then zoom 2 with bars; the pointer maps back exactly.
    struct SizeCase {
        int nW, nH;
        int32_t nScale;
    };
    for (const SizeCase& rCase : {SizeCase{1000, 700, 1}, SizeCase{1300, 1000, 2}, SizeCase{1280, 960, 2}}) {
        SCOPED_TRACE(std::to_string(rCase.nW) + " x " + std::to_string(rCase.nH));
        Xdotool("windowsize " + aId + " " + std::to_string(rCase.nW) + " " + std::to_string(rCase.nH));
        ASSERT_TRUE(RunUntil(
            [&] {
                const XGeometry aGeo = QueryGeometry("-id " + aId);
                return aGeo.nWidth == rCase.nW && aGeo.nHeight == rCase.nH;
            },
            5000))
            << "the window was not resized";
        Settle();
        EXPECT_TRUE(ScreenShowsThePicture("sdl-" + aTag + "-" + std::to_string(rCase.nW) + ".png", aWhy))
            << aWhy;
        const XGeometry aGeo = QueryGeometry("-id " + aId);
        const SdlBackend::Viewport aView =
            SdlBackend::FitViewport(Size(aGeo.nWidth, aGeo.nHeight), Size(kClientW, kClientH));
        EXPECT_EQ(aView.nScale, rCase.nScale);
        const Point kClientAt[] = {Point(0, 0), Point(100, 50), Point(639, 479)};
        for (const Point& rAt : kClientAt) {
            Xdotool("mousemove " + std::to_string(aGeo.nX + aView.nX + rAt.X() * aView.nScale) + " " +
                    std::to_string(aGeo.nY + aView.nY + rAt.Y() * aView.nScale + aView.nScale - 1));
            EXPECT_TRUE(RunUntil(
                [&] {
                    return !mpWindow->maMoves.empty() &&
                           mpWindow->maMoves.back().aPos == Point(rAt.X(), rAt.Y());
                },
                3000))
                << "pointer over client (" << rAt.X() << ", " << rAt.Y() << ")";
        }
    }

    // A window over the picture goes away again: the uncovered part shows the picture.
    ProbeBox aCover(mpWindow.get(), "quorvan sdl cover");
    aCover.Show();
    ASSERT_TRUE(RunUntil([&] { return !WindowInternal::NeedsPresent(aCover); }));
    Idle(200);
    aCover.Hide();
    EXPECT_TRUE(ScreenShowsThePicture("sdl-" + aTag + "-uncovered.png", aWhy)) << "uncovered: " << aWhy;
    Application::SetObserver(nullptr);
    if (!bPlaying) {
        EXPECT_EQ(aCounter.nPresents, 0) << "idle, the loop presented the window";
    }
}

INSTANTIATE_TEST_SUITE_P(IdleAndPlaying, SdlPictureTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& rInfo) {
                             return rInfo.param ? "Playing" : "Idle";
                         });

} // namespace
