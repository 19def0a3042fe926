// The web backend's picture: after random drawing of the kinds the game does, it holds exactly the
// window's composed picture (as the canvas takes it), every changed pixel lies in one of its few
// rectangles, and an update after no change reports none.
#include <random>
#include <string>
#include <vector>

#include "DrawWorlds.h"
#include "backend/web/WebPicture.h"

namespace {

using namespace drawworlds;

class WebPictureTest : public HeadlessTest {};

uint32_t Rgba(uint32_t n) {
    return 0xFF000000u | ((n & 0xFF) << 16) | (n & 0xFF00) | ((n >> 16) & 0xFF);
}

// The picture against the window's composed one, and every pixel that changed since aBefore inside
// one of the rectangles.
::testing::AssertionResult Matches(const WebPicture& rPicture, const std::vector<uint32_t>& rNow,
                                   const std::vector<uint32_t>& rBefore, const Size& rSize) {
    if (rPicture.Width() != rSize.Width() || rPicture.Height() != rSize.Height())
        return ::testing::AssertionFailure() << "size " << rPicture.Width() << " x " << rPicture.Height();
    if (rPicture.Rects().size() > WebPicture::kMaxRects)
        return ::testing::AssertionFailure() << rPicture.Rects().size() << " rectangles";
    for (int32_t y = 0; y < rSize.Height(); ++y) {
        for (int32_t x = 0; x < rSize.Width(); ++x) {
            const size_t i = size_t(y) * size_t(rSize.Width()) + size_t(x);
            if (rPicture.Data()[i] != Rgba(rNow[i]))
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") differs";
            if (rBefore.size() != rNow.size() || rBefore[i] == rNow[i])
                continue;
            bool bIn = false;
            for (const WebPicture::Rect& r : rPicture.Rects())
                bIn = bIn || (x >= r.nX0 && x < r.nX1 && y >= r.nY0 && y < r.nY1);
            if (!bIn)
                return ::testing::AssertionFailure()
                       << "changed pixel (" << x << ", " << y << ") in no rectangle";
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace

TEST_F(WebPictureTest, HoldsTheComposedPictureAndRectanglesCoverEveryChange) {
    for (uint32_t nSeed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(nSeed));
        std::mt19937 aRng(nSeed);
        RandomScene aScene(aRng, 6);
        World aWorld(true, aScene.aDevSize, aScene.aWinSize);
        StepMaker aSteps(aRng, aScene.aDevSize, aScene.aSprites);
        // In the order of StepKind: fill, image, rect, text, copy to the window, to the other device,
        // partial copy, direct write, erase, resize, new device.
        const std::vector<int32_t> aWeights = {14, 36, 8, 6, 18, 2, 5, 5, 3, 3, 0};
        WebPicture aPicture;
        std::vector<uint32_t> aBefore, aNow;
        ASSERT_TRUE(aPicture.Update(*aWorld.pWin)) << "the first picture is all new";
        aWorld.pWin->Compose(aBefore);
        ASSERT_TRUE(Matches(aPicture, aBefore, {}, aWorld.pWin->GetOutputSizePixel()));
        int32_t nChanged = 0;
        for (int32_t nStep = 0; nStep < 1500; ++nStep) {
            const Step aStep = aSteps.Make(aSteps.PickKind(aWeights));
            aStep.aDo(aWorld);
            const bool bChanged = aPicture.Update(*aWorld.pWin);
            aWorld.pWin->Compose(aNow);
            const bool bNewSize = aNow.size() != aBefore.size();
            ASSERT_EQ(bChanged, bNewSize || aNow != aBefore) << "after step " << nStep << ": " << aStep.aWhat;
            ASSERT_TRUE(Matches(aPicture, aNow, bNewSize ? std::vector<uint32_t>() : aBefore,
                                aWorld.pWin->GetOutputSizePixel()))
                << "after step " << nStep << ": " << aStep.aWhat;
            nChanged += bChanged ? 1 : 0;
            ASSERT_FALSE(aPicture.Update(*aWorld.pWin)) << "nothing drawn since step " << nStep;
            aBefore.swap(aNow);
        }
        EXPECT_GT(nChanged, 100) << "the steps changed the picture too seldom to test it";
    }
}

// A small change is a small rectangle: a sprite's worth, not the window.
TEST_F(WebPictureTest, OnePixelChangedIsOneRectangleOfOnePixel) {
    World aWorld(true, Size(200, 100), Size(200, 100));
    WebPicture aPicture;
    ASSERT_TRUE(aPicture.Update(*aWorld.pWin));
    const int32_t nW = aPicture.Width(), nH = aPicture.Height();
    ASSERT_GT(nH, 65);
    // The corners, and a pixel just past a word of row bits and a chunk of columns.
    for (const Point& rAt : {Point(0, 0), Point(nW - 1, nH - 1), Point(32, 64)}) {
        aWorld.pWin->SetPen(Pen(Color(kRed)));
        aWorld.pWin->SetFillInBrush(Brush(Color(kRed)));
        aWorld.pWin->DrawRect(Rectangle(rAt, rAt));
        ASSERT_TRUE(aPicture.Update(*aWorld.pWin)) << "at (" << rAt.X() << ", " << rAt.Y() << ")";
        ASSERT_EQ(aPicture.Rects().size(), 1u);
        const WebPicture::Rect r = aPicture.Rects()[0];
        EXPECT_EQ(r.nX0, rAt.X());
        EXPECT_EQ(r.nY0, rAt.Y());
        EXPECT_EQ(r.nX1, rAt.X() + 1);
        EXPECT_EQ(r.nY1, rAt.Y() + 1);
    }
}

// Rectangles are joined closest first, down to the limit, and never below one.
TEST(WebPictureJoinTest, JoinsTheClosestNeighboursFirst) {
    using R = WebPicture::Rect;
    struct Case {
        std::vector<R> aIn;
        size_t nMax;
        std::vector<R> aOut;
    };
    const std::vector<Case> aCases = {
        {{{0, 0, 10, 2}, {5, 10, 20, 12}, {0, 13, 4, 14}},
         3,
         {{0, 0, 10, 2}, {5, 10, 20, 12}, {0, 13, 4, 14}}},
        {{{0, 0, 10, 2}, {5, 10, 20, 12}, {0, 13, 4, 14}}, 2, {{0, 0, 10, 2}, {0, 10, 20, 14}}},
        {{{0, 0, 10, 2}, {5, 10, 20, 12}, {0, 13, 4, 14}}, 1, {{0, 0, 20, 14}}},
        {{{0, 0, 10, 2}, {5, 10, 20, 12}}, 0, {{0, 0, 20, 12}}},
        {{{3, 4, 5, 6}}, 1, {{3, 4, 5, 6}}},
    };
    for (size_t i = 0; i < aCases.size(); ++i) {
        std::vector<R> aRects = aCases[i].aIn;
        WebPicture::Join(aRects, aCases[i].nMax);
        ASSERT_EQ(aRects.size(), aCases[i].aOut.size()) << "case " << i;
        for (size_t k = 0; k < aRects.size(); ++k) {
            const R a = aRects[k], b = aCases[i].aOut[k];
            EXPECT_TRUE(a.nX0 == b.nX0 && a.nY0 == b.nY0 && a.nX1 == b.nX1 && a.nY1 == b.nY1)
                << "case " << i << " rectangle " << k;
        }
    }
}
