// Whole fills and repeated copies that take the short way must leave exactly the pixels of plain drawing.
// Every test draws the same steps in two worlds, one with damage tracking (as the game draws) and one
// with it switched off, and compares every device of both, pixel for pixel.
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "DrawWorlds.h"
#include "src/WindowInternal.h"

namespace {

using namespace drawworlds;

class DamageTest : public HeadlessTest {};

} // namespace

// Many random steps of the kinds of drawing that the game and its screens do, compared after each step.
TEST_F(DamageTest, RandomDrawingMatchesPlainDrawingAfterEveryStep) {
    for (uint32_t nSeed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(nSeed));
        std::mt19937 aRng(nSeed);
        RandomScene aScene(aRng, 6);
        World aTracked(true, aScene.aDevSize, aScene.aWinSize),
            aPlain(false, aScene.aDevSize, aScene.aWinSize);
        StepMaker aSteps(aRng, aScene.aDevSize, aScene.aSprites);
        // Weights in the order of StepKind: fill, image, rect, text, copy to the window, to the other
        // device, partial copy, direct write, erase, resize, new device.
        const std::vector<int32_t> aWeights = {14, 36, 8, 6, 18, 2, 5, 5, 3, 3, 0};
        // The window's picture as last asked, and the rows it said changed since.
        std::vector<uint32_t> aShown, aNow;
        std::vector<uint64_t> aRows;
        aTracked.pWin->Compose(aShown);
        WindowInternal::TakeChangedRows(*aTracked.pWin, aRows);

        for (int32_t nStep = 0; nStep < 4000; ++nStep) {
            const Step aStep = aSteps.Make(aSteps.PickKind(aWeights));
            aStep.aDo(aTracked);
            aStep.aDo(aPlain);
            ASSERT_TRUE(SamePictures(aTracked, aPlain)) << "after step " << nStep << ": " << aStep.aWhat;
            aTracked.pWin->Compose(aNow);
            WindowInternal::TakeChangedRows(*aTracked.pWin, aRows);
            ASSERT_TRUE(ChangedRowsReported(aNow, aShown, aRows, aTracked.pWin->GetOutputSizePixel()))
                << "after step " << nStep << ": " << aStep.aWhat;
            aShown.swap(aNow);
        }
    }
}

// The rows a window reports: only those drawn on, its children's at their place in it, and all of
// them whenever a child moves, shows, hides or goes, or the pixels were written directly.
TEST_F(DamageTest, ChangedRowsAreTheDrawnRowsOfTheWindowAndItsChildren) {
    Window aTop(nullptr);
    int32_t nL, nT, nR, nB;
    aTop.GetBorder(nL, nT, nR, nB);
    aTop.SetPosSizePixel(0, 0, 100 + nL + nR, 150 + nT + nB, POSSIZE_SIZE);
    ASSERT_EQ(aTop.GetOutputSizePixel(), Size(100, 150));
    auto pBar = std::make_unique<Window>(&aTop);
    pBar->SetPosSizePixel(0, 10, 100, 20, POSSIZE_POSSIZE);
    pBar->Show();
    aTop.Show();
    std::vector<uint64_t> aRows;
    auto Reported = [&]() {
        WindowInternal::TakeChangedRows(aTop, aRows);
        std::vector<int32_t> aList;
        for (int32_t y = 0; y < 150; ++y)
            if ((aRows[size_t(y) / 64] >> (y % 64)) & 1)
                aList.push_back(y);
        return aList;
    };
    auto Range = [](int32_t nFrom, int32_t nTo) {
        std::vector<int32_t> a;
        for (int32_t y = nFrom; y < nTo; ++y)
            a.push_back(y);
        return a;
    };
    auto Rect = [](OutputDevice& rDev, int32_t nY0, int32_t nY1) {
        rDev.SetFillColor(Color(kRed));
        rDev.SetPen(Pen(Color(kRed), 0, PEN_NULL));
        rDev.DrawRect(Rectangle(Point(5, nY0), Point(20, nY1 - 1)));
    };
    EXPECT_EQ(Reported(), Range(0, 150)) << "the first time: all";
    EXPECT_EQ(Reported(), Range(0, 0)) << "nothing drawn";
    Rect(aTop, 50, 53);
    EXPECT_EQ(Reported(), Range(50, 53)) << "a rectangle on the window";
    Rect(*pBar, 2, 5);
    EXPECT_EQ(Reported(), Range(12, 15)) << "a rectangle on the child, 10 rows down";
    Rect(*pBar, 15, 40); // clipped to the child's 20 rows
    EXPECT_EQ(Reported(), Range(25, 30));
    FillWhole(aTop, kBlue); // the first whole fill in a colour: every row
    EXPECT_EQ(Reported(), Range(0, 150));
    Rect(aTop, 70, 72);
    FillWhole(aTop, kBlue); // the same colour again: only what was drawn since
    EXPECT_EQ(Reported(), Range(70, 72));

    const std::vector<std::pair<const char*, std::function<void()>>> aAll = {
        {"child moved",
         [&] {
             pBar->SetPosSizePixel(0, 12, 0, 0, POSSIZE_POS);
         }},
        {"child resized",
         [&] {
             pBar->SetPosSizePixel(0, 0, 100, 25, POSSIZE_SIZE);
         }},
        {"child hidden",
         [&] {
             pBar->Hide();
         }},
        {"child shown",
         [&] {
             pBar->Show();
         }},
        {"direct write",
         [&] {
             aTop.GetPixelData()[0] = 0;
         }},
        {"child destroyed",
         [&] {
             pBar.reset();
         }},
    };
    for (const auto& [pWhat, rDo] : aAll) {
        rDo();
        EXPECT_EQ(Reported(), Range(0, 150)) << pWhat;
        EXPECT_EQ(Reported(), Range(0, 0)) << pWhat << ", then nothing";
    }
}

// The game's frame, many times over: fill white, draw sprites that move, copy the rows below the status
// bar to the window. Most frames take the short ways; the pictures stay those of plain drawing.
TEST_F(DamageTest, PlayFramesMatchPlainFrames) {
    std::mt19937 aRng(7);
    World aTracked(true, Size(640, 480), Size(640, 480)), aPlain(false, Size(640, 480), Size(640, 480));
    std::vector<Image> aSprites;
    for (int32_t i = 0; i < 4; ++i)
        aSprites.push_back(MakeSprite(aRng, 30, 20, kWhite));
    for (int32_t nFrame = 0; nFrame < 120; ++nFrame) {
        for (World* w : {&aTracked, &aPlain}) {
            FillWhole(*w->pDev, kWhite);
            for (int32_t i = 0; i < 40; ++i)
                w->pDev->DrawImage(
                    Point(20 + (i % 8) * 35 + nFrame * 3 % 200, 27 + (i / 8) * 36 + nFrame / 40 * 10),
                    aSprites[size_t(i + nFrame) % 4]);
            w->pDev->DrawImage(Point(-10 + nFrame * 7 % 660, 440), aSprites[0]);
            CopyWhole(*w->pWin, *w->pDev, 20);
        }
        ASSERT_TRUE(SamePictures(aTracked, aPlain)) << "frame " << nFrame;
    }
}

// A picture with no transparent pixel and no two neighbours alike, so that any pixel copied from the
// wrong place, or not copied, shows.
Image MakePattern(const Size& rSize) {
    std::vector<uint32_t> aPixels(size_t(rSize.Width()) * rSize.Height());
    for (size_t i = 0; i < aPixels.size(); ++i)
        aPixels[i] = uint32_t(i * 2654435761u) & 0xFFFFFE;
    return Image(Bitmap(rSize, std::move(aPixels)), Color(kWhite));
}

// A frame as the game draws it (whole fill, sprite, copy) or, without the fill, over a pattern that the
// first frame drew and that stays where no sprite goes.
void DrawFrame(World& w, bool bFill, int32_t nFrame, const Image& rSprite, const Image& rPattern) {
    if (bFill)
        FillWhole(*w.pDev, kWhite);
    else if (nFrame == 0)
        w.pDev->DrawImage(Point(0, 0), rPattern);
    w.pDev->DrawImage(Point(10 + 40 * nFrame, 50), rSprite);
}

// What must send a fill or a copy down the full path: three frames, then in the fourth the disturbance
// between the drawing and the copy, then a fifth frame; compared with plain drawing after each.
TEST_F(DamageTest, WritesTheTrackingCannotSeeForceTheFullPath) {
    const Image aSprite(Bitmap(Size(8, 8), std::vector<uint32_t>(64, kRed)), Color(kWhite));
    const Image aPattern = MakePattern(Size(640, 480));
    struct Case {
        const char* pName;
        bool bFill;
        std::function<void(World&)> aDisturb;
    };
    const Case aCases[] = {
        {"the window drawn on", true,
         [](World& w) {
             w.pWin->SetFillColor(Color(kBlue));
             w.pWin->DrawRect(Rectangle(Point(100, 100), Point(300, 200)));
         }},
        {"the window written directly", false,
         [](World& w) {
             w.pWin->GetPixelData()[640 * 150 + 200] = 1;
         }},
        {"the device written directly", true,
         [](World& w) {
             w.pDev->GetPixelData()[640 * 300 + 50] = 2;
         }},
        {"the device written directly, no fill", false,
         [](World& w) {
             w.pDev->GetPixelData()[640 * 300 + 50] = 2;
         }},
        {"the window erased", false,
         [](World& w) {
             w.pWin->SetBackground(Wallpaper(Color(kBlue)));
             w.pWin->Erase();
         }},
        {"the device copied to another target", true,
         [](World& w) {
             CopyWhole(*w.pOther, *w.pDev, 20);
         }},
        {"another device copied to the window", false,
         [](World& w) {
             w.pOther->SetBackground(Wallpaper(Color(kBlue)));
             w.pOther->Erase();
             CopyWhole(*w.pWin, *w.pOther, 0);
         }},
        {"the window copied into itself", false,
         [](World& w) {
             w.pWin->DrawOutDev(Point(0, 200), Size(640, 50), Point(0, 40), Size(640, 50), *w.pWin);
         }},
        {"a scaled copy to the window", false,
         [](World& w) {
             w.pWin->DrawOutDev(Point(0, 0), Size(640, 480), Point(0, 0), Size(320, 240), *w.pDev);
         }},
        {"the device resized and back", true,
         [](World& w) {
             w.pDev->SetOutputSizePixel(Size(600, 40), FALSE);
             w.pDev->SetOutputSizePixel(Size(640, 480), FALSE);
         }},
        {"the window resized and back", false,
         [](World& w) {
             w.pWin->SetPosSizePixel(0, 0, 300, 200, POSSIZE_SIZE);
             w.pWin->SetPosSizePixel(0, 0, 640, 480, POSSIZE_SIZE);
         }},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.pName);
        World aTracked(true, Size(640, 480), Size(640, 480)), aPlain(false, Size(640, 480), Size(640, 480));
        for (int32_t nFrame = 0; nFrame < 5; ++nFrame) {
            for (World* w : {&aTracked, &aPlain}) {
                DrawFrame(*w, c.bFill, nFrame, aSprite, aPattern);
                if (nFrame == 3)
                    c.aDisturb(*w);
                CopyWhole(*w->pWin, *w->pDev, 20);
            }
            ASSERT_TRUE(SamePictures(aTracked, aPlain)) << "frame " << nFrame;
        }
    }
}

// A whole fill with another colour, and a copy of another rectangle, are not taken for the remembered
// ones: the device's pattern outside the sprite shows where such a copy would have skipped.
TEST_F(DamageTest, AnotherFillColourOrCopyRectangleIsNotTakenForTheLastOne) {
    const Image aSprite(Bitmap(Size(8, 8), std::vector<uint32_t>(64, kRed)), Color(kWhite));
    const Image aPattern = MakePattern(Size(640, 480));
    const Size aSize(640, 480);
    struct Case {
        const char* pName;
        uint32_t nSecondFill; // 0: none
        Point aSecondDest, aSecondSrc;
    };
    const Case aCases[] = {
        {"fill colour changes", kBlue, Point(0, 20), Point(0, 20)},
        {"copied rows change", 0, Point(0, 10), Point(0, 10)},
        {"copy lands elsewhere", 0, Point(5, 20), Point(0, 20)},
        {"copy comes from elsewhere", 0, Point(0, 20), Point(0, 23)},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.pName);
        World aTracked(true, aSize, aSize), aPlain(false, aSize, aSize);
        for (World* w : {&aTracked, &aPlain}) {
            FillWhole(*w->pDev, kWhite);
            w->pDev->DrawImage(Point(100, 100), aSprite);
            CopyWhole(*w->pWin, *w->pDev, 20);
            if (c.nSecondFill)
                FillWhole(*w->pDev, c.nSecondFill);
            else
                w->pDev->DrawImage(Point(0, 0), aPattern);
            CopyWhole(*w->pWin, *w->pDev, 20);
            w->pDev->DrawImage(Point(300, 200), aSprite);
            w->pWin->DrawOutDev(c.aSecondDest, aSize, c.aSecondSrc, aSize, *w->pDev);
        }
        EXPECT_TRUE(SamePictures(aTracked, aPlain));
    }
}

// An opaque text drawn again where it still stands changes nothing and is not drawn (the status bar
// repaints its texts every frame); whatever wrote over any of it since, or other figures, draw it anew.
TEST_F(DamageTest, AnOpaqueTextDrawnAgainWhereItStandsMatchesPlainDrawing) {
    std::mt19937 aRng(4);
    const Image aSprite = MakeSprite(aRng, 12, 12, kWhite);
    const Point aAt(20, 10);
    struct Case {
        const char* pName;
        std::function<void(World&)> aBetween;
        bool bLeftAlone; // the second drawing writes nothing
    };
    auto Text = [](OutputDevice& rDev, const Point& rPos, const char* pText, uint32_t nFill, bool bOpaque) {
        DrawTextIn(rDev, rPos, pText, kWhite, nFill, bOpaque);
    };
    const Case aCases[] = {
        {"nothing", [](World&) {}, true},
        {"a rectangle elsewhere",
         [](World& w) {
             w.pWin->SetFillColor(Color(kRed));
             w.pWin->DrawRect(Rectangle(Point(150, 60), Point(170, 80)));
         },
         true},
        {"a rectangle over a corner",
         [&](World& w) {
             w.pWin->SetFillColor(Color(kRed));
             w.pWin->DrawRect(Rectangle(Point(aAt.X() - 3, aAt.Y() - 3), Point(aAt.X() + 2, aAt.Y() + 2)));
         },
         false},
        {"another text over it",
         [&](World& w) { Text(*w.pWin, Point(aAt.X() + 9, aAt.Y() + 4), "Lives", kBlue, true); }, false},
        {"a transparent text over it",
         [&](World& w) { Text(*w.pWin, Point(aAt.X() + 9, aAt.Y() + 4), "Lives", kBlue, false); }, false},
        {"an image over it", [&](World& w) { w.pWin->DrawImage(Point(aAt.X() + 5, aAt.Y()), aSprite); },
         false},
        {"a whole erase",
         [](World& w) {
             w.pWin->SetBackground(Wallpaper(Color(kBlue)));
             w.pWin->Erase();
         },
         false},
        {"a copy over it",
         [](World& w) {
             FillWhole(*w.pOther, kRed);
             w.pWin->DrawOutDev(Point(30, 12), Size(8, 8), Point(0, 0), Size(8, 8), *w.pOther);
         },
         false},
        {"a pixel written directly",
         [&](World& w) {
             const size_t nW = size_t(w.pWin->GetOutputSizePixel().Width());
             w.pWin->GetPixelData()[size_t(aAt.Y() + 3) * nW + 25] = kRed;
         },
         false},
    };
    for (const Case& rCase : aCases) {
        SCOPED_TRACE(rCase.pName);
        World aTracked(true, Size(200, 100), Size(200, 100)), aPlain(false, Size(200, 100), Size(200, 100));
        for (World* w : {&aTracked, &aPlain}) {
            Text(*w->pWin, aAt, "Score 001230", 0x404040, true);
            rCase.aBetween(*w);
        }
        const uint64_t nBefore = OutputDevice::Internal::Of(*aTracked.pWin).GetWriteCount();
        for (World* w : {&aTracked, &aPlain})
            Text(*w->pWin, aAt, "Score 001230", 0x404040, true);
        EXPECT_EQ(OutputDevice::Internal::Of(*aTracked.pWin).GetWriteCount() == nBefore, rCase.bLeftAlone);
        EXPECT_TRUE(SamePictures(aTracked, aPlain));
        // Other figures at the same place are drawn.
        for (World* w : {&aTracked, &aPlain})
            Text(*w->pWin, aAt, "Score 001240", 0x404040, true);
        EXPECT_TRUE(SamePictures(aTracked, aPlain));
        for (World* w : {&aTracked, &aPlain})
            Text(*w->pWin, aAt, "Score 001240", 0x008000, true);
        EXPECT_TRUE(SamePictures(aTracked, aPlain));
    }
}
