// The SDL backend's one picture of a window (SdlPicture): composed row by row and compared with what it
// held (only in the rows the window wrote since), it must end equal to the whole window composed
// afresh, and the rows it notes as changed must cover every pixel that differs from the picture as the
// present thread last took it. Random changes of a window with children (drawn or written into, moved
// partly out, hidden, shown, resized) and of its size, on a fixed seed; the pictures are compared pixel
// for pixel.
#include <gtest/gtest.h>

#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "backend/headless/HeadlessBackend.h"
#include "backend/sdl/SdlChanges.h"
#include "backend/sdl/SdlPicture.h"
#include "toolkit/Application.h"
#include "toolkit/Pen.h"
#include "toolkit/Window.h"

namespace {

class SdlPictureComposeTest : public ::testing::Test {
protected:
    SdlPictureComposeTest() {
        Application::ResetLoop();
        Application::SetBackend(&maBackend);
    }
    ~SdlPictureComposeTest() override { Application::SetBackend(nullptr); }
    HeadlessBackend maBackend;
};

// A rectangle of random colour (or of one colour, often the same as before) painted into a window:
// drawn, so that the window knows the rows it wrote, or written straight into its pixels.
void Scribble(Window& rWin, std::mt19937& rRandom) {
    const Size aSize = rWin.GetOutputSizePixel();
    if (aSize.Width() <= 0 || aSize.Height() <= 0)
        return;
    const int32_t x = int32_t(rRandom() % uint32_t(aSize.Width()));
    const int32_t y = int32_t(rRandom() % uint32_t(aSize.Height()));
    const int32_t w = 1 + int32_t(rRandom() % 40), h = 1 + int32_t(rRandom() % 12);
    const bool bFlat = rRandom() % 2 == 0;
    const uint32_t nFlat = rRandom() % 4 == 0 ? 0 : rRandom() & 0xFFFFFF;
    if (rRandom() % 4 != 0) {
        rWin.SetFillColor(Color(bFlat ? nFlat : rRandom() & 0xFFFFFF));
        rWin.SetPen(Pen(Color(0), 0, PEN_NULL));
        rWin.DrawRect(Rectangle(Point(x, y), Point(x + w - 1, y + h - 1)));
        return;
    }
    uint32_t* pPixels = rWin.GetPixelData();
    for (int32_t j = y; j < std::min(aSize.Height(), y + h); ++j)
        for (int32_t i = x; i < std::min(aSize.Width(), x + w); ++i)
            pPixels[size_t(j) * size_t(aSize.Width()) + size_t(i)] = bFlat ? nFlat : rRandom() & 0xFFFFFF;
}

void FillAll(Window& rWin, uint32_t nSeed) {
    const Size aSize = rWin.GetOutputSizePixel();
    uint32_t* pPixels = rWin.GetPixelData();
    for (size_t i = 0; i < size_t(aSize.Width()) * size_t(aSize.Height()); ++i)
        pPixels[i] = uint32_t(i * 2654435761u + nSeed) & 0xFFFFFF;
}

bool Covered(const SdlChanges::Rows& rRows, int32_t nX, int32_t nY) {
    for (size_t i = 0; i < rRows.Count(nY); ++i) {
        const SdlChanges::Span& r = rRows.Spans(nY)[i];
        if (nX >= r.nFrom && nX < r.nTo)
            return true;
    }
    return false;
}

TEST_F(SdlPictureComposeTest, ComposingWithCompareMatchesAFullComposeAndNotesEveryChange) {
    Window aTop(nullptr, WB_MOVEABLE);
    int32_t nL, nT, nR, nB;
    aTop.GetBorder(nL, nT, nR, nB);
    aTop.SetPosSizePixel(0, 0, 320 + nL + nR, 240 + nT + nB, POSSIZE_SIZE);
    Window aBar(&aTop), aPanel(&aTop), aInner(&aPanel);
    aBar.SetPosSizePixel(0, 0, 320, 22, POSSIZE_POSSIZE);
    aPanel.SetPosSizePixel(50, 90, 200, 50, POSSIZE_POSSIZE);
    aInner.SetPosSizePixel(150, 10, 80, 30, POSSIZE_POSSIZE); // reaches out of its parent: clipped
    aTop.Show();
    aBar.Show();
    aPanel.Show();
    aInner.Show();
    maBackend.Advance(1);
    FillAll(aTop, 1);
    FillAll(aBar, 2);
    FillAll(aPanel, 3);
    FillAll(aInner, 4);
    Window* const pChildren[] = {&aBar, &aPanel, &aInner};

    std::mt19937 aRandom(4711);
    SdlPicture aPicture;
    SdlPictureLock aLock;
    std::vector<uint32_t> aTaken, aFull; // the picture as last taken; the window composed afresh
    Size aTakenSize;
    int nNoted = 0;
    for (int nStep = 0; nStep < 400; ++nStep) {
        SCOPED_TRACE("step " + std::to_string(nStep));
        const uint32_t nWhat = aRandom() % 100;
        if (nWhat < 3) {
            // The window gets a new size and new pixels.
            aTop.SetPosSizePixel(0, 0, 200 + int32_t(aRandom() % 300) + nL + nR,
                                 100 + int32_t(aRandom() % 250) + nT + nB, POSSIZE_SIZE);
            FillAll(aTop, aRandom());
        } else if (nWhat < 10) {
            Window& rChild = *pChildren[aRandom() % 3];
            rChild.SetPosSizePixel(int32_t(aRandom() % 360) - 40, int32_t(aRandom() % 280) - 40, 0, 0,
                                   POSSIZE_POS);
        } else if (nWhat < 15) {
            Window& rChild = *pChildren[aRandom() % 3];
            rChild.Show(!rChild.IsVisible());
        } else if (nWhat < 18) {
            Window& rChild = *pChildren[aRandom() % 3];
            rChild.SetPosSizePixel(0, 0, 1 + int32_t(aRandom() % 150), 1 + int32_t(aRandom() % 60),
                                   POSSIZE_SIZE);
            FillAll(rChild, aRandom());
        } else if (nWhat < 25) {
            // Nothing changes.
        } else {
            const int nScribbles = 1 + int(aRandom() % 6);
            for (int i = 0; i < nScribbles; ++i)
                Scribble(aRandom() % 2 ? aTop : *pChildren[aRandom() % 3], aRandom);
        }

        aPicture.Compose(aTop, aLock, uint64_t(nStep + 1));
        ASSERT_TRUE(aLock.try_lock()) << "the lock is held after composing";
        aLock.unlock();
        EXPECT_EQ(aPicture.mnHandedNs, uint64_t(nStep + 1));
        aTop.Compose(aFull);
        const Size aSize = aTop.GetOutputSizePixel();
        ASSERT_EQ(aPicture.maSize, aSize);
        ASSERT_EQ(aPicture.maPixels.size(), aFull.size());
        size_t nWrong = 0;
        for (size_t i = 0; i < aFull.size(); ++i) {
            if (aPicture.maPixels[i] != aFull[i] && nWrong++ == 0)
                ADD_FAILURE() << "picture pixel (" << i % size_t(aSize.Width()) << ", "
                              << i / size_t(aSize.Width()) << ") differs from the whole window composed";
        }
        ASSERT_EQ(nWrong, 0u);

        if (aSize != aTakenSize) {
            EXPECT_TRUE(aPicture.mbAllChanged) << "a new size is all new";
        } else if (!aPicture.mbAllChanged) {
            size_t nMissed = 0;
            bool bAnyChanged = false;
            for (int32_t y = 0; y < aSize.Height(); ++y) {
                for (int32_t x = 0; x < aSize.Width(); ++x) {
                    const size_t i = size_t(y) * size_t(aSize.Width()) + size_t(x);
                    if (aTaken[i] == aFull[i])
                        continue;
                    bAnyChanged = true;
                    if (!Covered(aPicture.maChanged, x, y) && nMissed++ == 0)
                        ADD_FAILURE() << "changed pixel (" << x << ", " << y << ") not noted";
                    if ((y < aPicture.maChanged.Top() || y >= aPicture.maChanged.Bottom()) && nMissed++ == 0)
                        ADD_FAILURE() << "changed row " << y << " outside the noted rows";
                }
            }
            EXPECT_EQ(nMissed, 0u);
            if (!bAnyChanged) {
                EXPECT_EQ(aPicture.maChanged.Top(), aPicture.maChanged.Bottom())
                    << "rows noted though nothing changed";
            }
            nNoted += bAnyChanged;
            // The rectangles the present thread would zoom cover them too.
            SdlChanges aChanges;
            aChanges.Find(aPicture.maChanged);
            EXPECT_LE(aChanges.Rects().size(), SdlChanges::kMaxBands * SdlChanges::kMaxSpans);
            for (int32_t y = 0; y < aSize.Height(); ++y) {
                for (int32_t x = 0; x < aSize.Width(); ++x) {
                    const size_t i = size_t(y) * size_t(aSize.Width()) + size_t(x);
                    if (aTaken[i] == aFull[i])
                        continue;
                    bool bIn = false;
                    for (const SDL_Rect& r : aChanges.Rects())
                        bIn = bIn || (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h);
                    if (!bIn) {
                        ADD_FAILURE() << "changed pixel (" << x << ", " << y << ") outside the rectangles";
                        y = aSize.Height();
                        break;
                    }
                }
            }
        }
        // The present thread takes the changes at most presents; sometimes the loop is faster and they
        // add up.
        if (aRandom() % 3 != 0) {
            aPicture.TakeChanges();
            aTaken.assign(aPicture.maPixels.data(), aPicture.maPixels.data() + aPicture.maPixels.size());
            aTakenSize = aPicture.maSize;
        }
    }
    EXPECT_GT(nNoted, 100) << "too few steps compared changes";
}

} // namespace
