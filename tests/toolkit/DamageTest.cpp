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

#include "ToolkitTestSupport.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF, kRed = 0xFF0000, kBlue = 0x0000FF;

// An off-screen device, a second one and a window: the play field, another copy target, the game window.
struct World {
    std::unique_ptr<VirtualDevice> pDev;
    std::unique_ptr<VirtualDevice> pOther;
    std::unique_ptr<Window> pWin;

    World(bool bTracking, const Size& rDevSize, const Size& rWinSize) {
        pWin = std::make_unique<Window>(nullptr);
        pWin->SetPosSizePixel(0, 0, rWinSize.Width(), rWinSize.Height(), POSSIZE_SIZE);
        pDev = std::make_unique<VirtualDevice>(*pWin);
        pDev->SetOutputSizePixel(rDevSize, TRUE);
        pOther = std::make_unique<VirtualDevice>(*pWin);
        pOther->SetOutputSizePixel(rWinSize, TRUE);
        for (OutputDevice* p : Devices())
            p->EnableDamageTracking(bTracking);
    }
    std::vector<OutputDevice*> Devices() { return {pDev.get(), pOther.get(), pWin.get()}; }
};

// The first pixel where the two devices differ, or an empty string when they are equal. Read through
// the const access, which leaves what the devices know about their pixels as it is.
std::string Difference(const OutputDevice& rA, const OutputDevice& rB) {
    if (rA.GetOutputSizePixel() != rB.GetOutputSizePixel())
        return "sizes differ";
    const Size aSize = rA.GetOutputSizePixel();
    const uint32_t* pA = rA.GetPixelData();
    const uint32_t* pB = rB.GetPixelData();
    for (int32_t y = 0; y < aSize.Height(); ++y) {
        for (int32_t x = 0; x < aSize.Width(); ++x) {
            const size_t i = size_t(y) * aSize.Width() + x;
            if (pA[i] != pB[i])
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + "): tracked " + Hex(pA[i]) +
                       ", plain " + Hex(pB[i]);
        }
    }
    return {};
}

::testing::AssertionResult SamePictures(World& rTracked, World& rPlain) {
    const char* aNames[] = {"device", "other device", "window"};
    const std::vector<OutputDevice*> aT = rTracked.Devices(), aP = rPlain.Devices();
    for (size_t i = 0; i < aT.size(); ++i) {
        const std::string aDiff = Difference(*aT[i], *aP[i]);
        if (!aDiff.empty())
            return ::testing::AssertionFailure() << aNames[i] << ": " << aDiff;
    }
    return ::testing::AssertionSuccess();
}

// Fills the whole device as the play frame does: one pixel past each edge, no outline.
void FillWhole(OutputDevice& rDev, uint32_t nColor) {
    const Size aSize = rDev.GetOutputSizePixel();
    rDev.SetFillColor(Color(nColor));
    rDev.SetPen(Pen(Color(kWhite), 0, PEN_NULL));
    rDev.DrawRect(Rectangle(Point(0, 0), Point(aSize.Width(), aSize.Height())));
}

// The copy of the play frame: the device's rows from nTop down to the same place of the target.
void CopyWhole(OutputDevice& rTarget, const OutputDevice& rSrc, int32_t nTop) {
    const Size aSize = rSrc.GetOutputSizePixel();
    rTarget.DrawOutDev(Point(0, nTop), aSize, Point(0, nTop), aSize, rSrc);
}

// A sprite with white (transparent) margins and holes, as the game's pictures have.
Image MakeSprite(std::mt19937& rRng, int32_t nW, int32_t nH, uint32_t nKey) {
    std::vector<uint32_t> aPixels(size_t(nW) * nH);
    for (uint32_t& r : aPixels) {
        const uint32_t n = rRng();
        r = (n & 3) == 0 ? nKey : (n >> 8) & 0xFFFFFF;
    }
    return Image(Bitmap(Size(nW, nH), std::move(aPixels)), Color(nKey));
}

class DamageTest : public HeadlessTest {};

} // namespace

// Many random steps of the kinds of drawing that the game and its screens do, compared after each step.
TEST_F(DamageTest, RandomDrawingMatchesPlainDrawingAfterEveryStep) {
    for (uint32_t nSeed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(nSeed));
        std::mt19937 aRng(nSeed);
        auto Pick = [&](int32_t nFrom, int32_t nTo) {
            return std::uniform_int_distribution<int32_t>(nFrom, nTo)(aRng);
        };
        // Widths that are no multiple of the tracking's chunks, wider and narrower than the window.
        const Size aDevSize(Pick(150, 260), Pick(90, 140));
        const Size aWinSize(Pick(150, 260), Pick(90, 140));
        World aTracked(true, aDevSize, aWinSize), aPlain(false, aDevSize, aWinSize);
        std::vector<Image> aSprites;
        for (int32_t i = 0; i < 6; ++i)
            aSprites.push_back(MakeSprite(aRng, Pick(1, 45), Pick(1, 30), i == 5 ? kRed : kWhite));
        const uint32_t aColours[] = {kWhite, kWhite, kWhite, 0x000000, kRed, 0x00FF00};
        const char* aTexts[] = {"Level 10", "Score 1234", "W", "Quorvan ÄÖ"};
        int32_t nTop = 20;
        // The window's picture as last asked, and the rows it said changed since.
        std::vector<uint32_t> aShown, aNow;
        std::vector<uint64_t> aRows;
        aTracked.pWin->Compose(aShown);
        aTracked.pWin->TakeChangedRows(aRows);

        for (int32_t nStep = 0; nStep < 4000; ++nStep) {
            const int32_t nKind = Pick(0, 99);
            std::string aWhat;
            // Each step is drawn from the same figures in both worlds.
            std::function<void(World&)> aDo;
            if (nKind < 14) {
                const uint32_t nColor = aColours[Pick(0, 5)];
                aWhat = "whole fill " + Hex(nColor);
                aDo = [=](World& w) {
                    FillWhole(*w.pDev, nColor);
                };
            } else if (nKind < 50) {
                const Image& rSprite = aSprites[size_t(Pick(0, 5))];
                const Point aPos(Pick(-40, aDevSize.Width() + 5), Pick(-30, aDevSize.Height() + 5));
                aWhat = "image at " + std::to_string(aPos.X()) + ", " + std::to_string(aPos.Y());
                aDo = [&rSprite, aPos](World& w) {
                    w.pDev->DrawImage(aPos, rSprite);
                };
            } else if (nKind < 58) {
                const Rectangle aRect(Point(Pick(-20, 270), Pick(-20, 150)),
                                      Point(Pick(-20, 270), Pick(-20, 150)));
                const uint32_t nFill = aColours[Pick(0, 5)], nPen = aColours[Pick(0, 5)];
                const bool bFill = Pick(0, 3) != 0, bPen = Pick(0, 1) != 0;
                const uint16_t nPenW = uint16_t(Pick(0, 4));
                const bool bOnWindow = Pick(0, 4) == 0; // something else draws on the copy target
                aWhat = bOnWindow ? "rect on the window" : "rect";
                aDo = [=](World& w) {
                    OutputDevice& rDev = bOnWindow ? static_cast<OutputDevice&>(*w.pWin) : *w.pDev;
                    rDev.SetFillInBrush(Brush(Color(nFill), bFill ? BRUSH_SOLID : BRUSH_NULL));
                    rDev.SetPen(Pen(Color(nPen), nPenW, bPen ? PEN_SOLID : PEN_NULL));
                    rDev.DrawRect(aRect);
                };
            } else if (nKind < 64) {
                const char* pText = aTexts[Pick(0, 3)];
                const Point aPos(Pick(-30, aDevSize.Width()), Pick(-15, aDevSize.Height()));
                const uint32_t nColor = aColours[Pick(0, 5)];
                const bool bOpaque = Pick(0, 2) == 0;
                aWhat = std::string("text ") + pText;
                aDo = [=](World& w) {
                    Font aFont = w.pDev->GetFont();
                    aFont.SetColor(Color(nColor));
                    aFont.SetFillColor(Color(kBlue));
                    aFont.SetTransparent(!bOpaque);
                    w.pDev->SetFont(aFont);
                    w.pDev->DrawText(aPos, String(pText));
                };
            } else if (nKind < 84) {
                const bool bOther = Pick(0, 9) == 0; // now and then to the other target
                if (Pick(0, 29) == 0)
                    nTop = Pick(0, 30); // the copied rows change
                aWhat = bOther ? "whole copy to the other device" : "whole copy to the window";
                aDo = [=](World& w) {
                    OutputDevice& rTarget = bOther ? static_cast<OutputDevice&>(*w.pOther) : *w.pWin;
                    CopyWhole(rTarget, *w.pDev, nTop);
                };
            } else if (nKind < 89) {
                const Point aDest(Pick(-20, 200), Pick(-20, 120)), aSrc(Pick(-20, 200), Pick(-20, 120));
                const Size aSize(Pick(1, 120), Pick(1, 90));
                const Size aScaled = Pick(0, 2) == 0 ? Size(Pick(1, 200), Pick(1, 150)) : aSize;
                const int32_t nHow = Pick(0, 2); // device to window, window to device, within the device
                aWhat = "partial copy " + std::to_string(nHow);
                aDo = [=](World& w) {
                    if (nHow == 0)
                        w.pWin->DrawOutDev(aDest, aScaled, aSrc, aSize, *w.pDev);
                    else if (nHow == 1)
                        w.pDev->DrawOutDev(aDest, aScaled, aSrc, aSize, *w.pWin);
                    else
                        w.pDev->DrawOutDev(aDest, aScaled, aSrc, aSize, *w.pDev);
                };
            } else if (nKind < 94) {
                const int32_t nWhich = Pick(0, 2);
                const uint32_t nSeedWrite = aRng();
                aWhat = "direct write " + std::to_string(nWhich);
                aDo = [=](World& w) {
                    OutputDevice& rDev = *w.Devices()[size_t(nWhich)];
                    const Size aSize = rDev.GetOutputSizePixel();
                    uint32_t* p = rDev.GetPixelData();
                    std::mt19937 aWrites(nSeedWrite);
                    for (int32_t i = 0; i < 40 && aSize.Width() > 0 && aSize.Height() > 0; ++i)
                        p[aWrites() % (size_t(aSize.Width()) * aSize.Height())] = aWrites() & 0xFFFFFF;
                };
            } else if (nKind < 97) {
                const uint32_t nColor = aColours[Pick(0, 5)];
                const bool bWindow = Pick(0, 2) == 0;
                aWhat = "erase";
                aDo = [=](World& w) {
                    OutputDevice& rDev = bWindow ? static_cast<OutputDevice&>(*w.pWin) : *w.pDev;
                    rDev.SetBackground(Wallpaper(Color(nColor)));
                    rDev.Erase();
                };
            } else {
                const Size aSize(aDevSize.Width() + Pick(-40, 40), aDevSize.Height() + Pick(-30, 30));
                const bool bErase = Pick(0, 1) != 0, bWindow = Pick(0, 3) == 0;
                aWhat = "resize";
                aDo = [=](World& w) {
                    if (bWindow)
                        w.pWin->SetPosSizePixel(0, 0, aSize.Width(), aSize.Height(), POSSIZE_SIZE);
                    else
                        w.pDev->SetOutputSizePixel(aSize, bErase);
                };
            }
            aDo(aTracked);
            aDo(aPlain);
            ASSERT_TRUE(SamePictures(aTracked, aPlain)) << "after step " << nStep << ": " << aWhat;
            // Every row of the window's picture that changed is among the rows it reports.
            aTracked.pWin->Compose(aNow);
            aTracked.pWin->TakeChangedRows(aRows);
            const int32_t nW = aTracked.pWin->GetOutputSizePixel().Width();
            const int32_t nH = aTracked.pWin->GetOutputSizePixel().Height();
            ASSERT_EQ(aRows.size(), size_t(nH + 63) / 64) << "after step " << nStep << ": " << aWhat;
            for (int32_t y = 0; y < nH; ++y) {
                const bool bReported = (aRows[size_t(y) / 64] >> (y % 64)) & 1;
                const bool bChanged =
                    aNow.size() != aShown.size() ||
                    !std::equal(aNow.begin() + ptrdiff_t(y) * nW, aNow.begin() + ptrdiff_t(y + 1) * nW,
                                aShown.begin() + ptrdiff_t(y) * nW);
                ASSERT_TRUE(bReported || !bChanged)
                    << "row " << y << " changed unreported after step " << nStep << ": " << aWhat;
            }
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
        aTop.TakeChangedRows(aRows);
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
        Font aFont = rDev.GetFont();
        aFont.SetColor(Color(kWhite));
        aFont.SetFillColor(Color(nFill));
        aFont.SetTransparent(!bOpaque);
        rDev.SetFont(aFont);
        rDev.DrawText(rPos, String(pText));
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
        const uint64_t nBefore = aTracked.pWin->GetWriteCount();
        for (World* w : {&aTracked, &aPlain})
            Text(*w->pWin, aAt, "Score 001230", 0x404040, true);
        EXPECT_EQ(aTracked.pWin->GetWriteCount() == nBefore, rCase.bLeftAlone);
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
