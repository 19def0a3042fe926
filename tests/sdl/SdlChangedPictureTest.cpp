// Pictures that differ from the one before in a few small places: the backend sends the display only
// what changed, so the screen must show each new picture whole, pixel for pixel, also when the window
// was resized, exposed or toggled to fullscreen between two of them.
#include <gtest/gtest.h>

#include <algorithm>

#include "SdlWindowFixture.h"
#include "src/WindowInternal.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;

class SdlChangedPictureTest : public SdlWindowTest {
protected:
    // Paints the probe with rMarks over its pattern, waits until the picture was presented and
    // compares the screen with it.
    void ShowMarks(const std::vector<Mark>& rMarks, const std::string& rShot) {
        mpWindow->maMarks = rMarks;
        mpWindow->Invalidate();
        ASSERT_TRUE(RunUntil([this] { return !WindowInternal::NeedsPresent(*mpWindow); })) << "not presented";
        std::string aWhy;
        EXPECT_TRUE(ScreenShowsThePicture(rShot, aWhy)) << aWhy;
    }
};

TEST_F(SdlChangedPictureTest, ShowsEachPictureWhenFewPixelsChange) {
    ASSERT_NO_FATAL_FAILURE(Open(0, "quorvan sdl changes"));
    ASSERT_EQ(mpBackend->GetScale(), 2);
    const Point aLast(kClientW - 1, kClientH - 1);
    // One pixel one step darker than the pattern: the smallest change there is.
    const uint32_t nNearly = PatternAt(200, 100) ^ 0x000001u;
    struct Step {
        const char* pName;
        std::vector<Mark> aMarks;
    };
    const Step kSteps[] = {
        {"first pixel", {{Point(0, 0), kWhite}}},
        {"and the last", {{Point(0, 0), kWhite}, {aLast, kWhite}}},
        {"the other corners", {{Point(kClientW - 1, 0), kWhite}, {Point(0, kClientH - 1), kWhite}}},
        {"back to the pattern", {}},
        {"a block and a far pixel",
         {{Point(320, 240), kWhite},
          {Point(321, 240), kWhite},
          {Point(320, 241), kWhite},
          {Point(5, 470), kWhite}}},
        {"one pixel barely different", {{Point(200, 100), nNearly}}},
        {"a row of scattered pixels",
         {{Point(0, 50), kWhite},
          {Point(100, 50), kWhite},
          {Point(101, 51), kWhite},
          {Point(639, 50), kWhite}}},
    };
    for (const Step& rStep : kSteps) {
        SCOPED_TRACE(rStep.pName);
        std::string aShot = std::string("sdl-changes-") + rStep.pName + ".png";
        std::replace(aShot.begin(), aShot.end(), ' ', '-');
        ASSERT_NO_FATAL_FAILURE(ShowMarks(rStep.aMarks, aShot));
    }
    // A child moved by one pixel changes two thin strips at its edges.
    mpChild->SetPosSizePixel(kChildPos.X() + 1, kChildPos.Y(), 0, 0, POSSIZE_POS);
    ASSERT_NO_FATAL_FAILURE(ShowMarks({}, "sdl-changes-child-moved.png"));
}

TEST_F(SdlChangedPictureTest, ShowsEachPictureAcrossResizesExposesAndFullscreen) {
    ASSERT_NO_FATAL_FAILURE(Open(0, "quorvan sdl changes between"));
    const std::string aId = WindowId();
    int nStep = 0;
    // A new small change after each event: its pixel moves along the first row.
    auto Change = [&](const std::string& rAfter) {
        SCOPED_TRACE("a pixel changed after " + rAfter);
        ++nStep;
        ShowMarks({{Point(10 * nStep, 0), kWhite}, {Point(kClientW - 1, 10 * nStep), kWhite}},
                  "sdl-between-" + std::to_string(nStep) + ".png");
    };
    auto Resize = [&](int nW, int nH) {
        Xdotool("windowsize " + aId + " " + std::to_string(nW) + " " + std::to_string(nH));
        return RunUntil(
            [&] {
                const XGeometry aGeo = QueryGeometry("-id " + aId);
                return aGeo.nWidth == nW && aGeo.nHeight == nH;
            },
            5000);
    };
    ASSERT_NO_FATAL_FAILURE(Change("the first picture"));
    // Zoom 1 with bars, zoom 2 with bars, and back to the size the window had: each a new surface.
    ASSERT_TRUE(Resize(1000, 700)) << "the window was not resized";
    std::string aWhy;
    EXPECT_TRUE(ScreenShowsThePicture("sdl-between-1000.png", aWhy)) << aWhy;
    ASSERT_NO_FATAL_FAILURE(Change("a resize to zoom 1"));
    ASSERT_TRUE(Resize(1300, 1000)) << "the window was not resized";
    ASSERT_NO_FATAL_FAILURE(Change("a resize to zoom 2 with bars"));
    ASSERT_TRUE(Resize(1280, 960)) << "the window was not resized";
    ASSERT_NO_FATAL_FAILURE(Change("a resize back to the first size"));

    // A box over the picture goes away: the display lost what it covered.
    ProbeBox aCover(mpWindow.get(), "quorvan sdl changes cover");
    aCover.Show();
    ASSERT_TRUE(RunUntil([&] { return !WindowInternal::NeedsPresent(aCover); }));
    Idle(200);
    aCover.Hide();
    ASSERT_NO_FATAL_FAILURE(Change("an uncovering"));

    Xdotool("windowfocus --sync " + aId);
    Xdotool("key F11");
    ASSERT_TRUE(RunUntil([&] { return QueryGeometry("-id " + aId).nWidth == 1600; }, 5000))
        << "no fullscreen";
    ASSERT_NO_FATAL_FAILURE(Change("fullscreen"));
    Xdotool("key F11");
    ASSERT_TRUE(RunUntil([&] { return QueryGeometry("-id " + aId).nWidth == 1280; }, 5000))
        << "not back to windowed";
    ASSERT_NO_FATAL_FAILURE(Change("windowed again"));
}

} // namespace
