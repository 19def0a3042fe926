// Drawing that an off-screen device holds back, and copies that a window holds back from it, must show
// exactly what plain drawing shows whenever anything looks: the same steps are drawn in a world with
// damage tracking (which holds back) and one without, and compared when something reads the pixels.
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ToolkitTestSupport.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF, kRed = 0xFF0000;

struct World {
    bool bTracking;
    Size aDevSize;
    std::unique_ptr<Window> pWin;
    std::unique_ptr<VirtualDevice> pDev;
    std::unique_ptr<VirtualDevice> pOther;

    World(bool bTrack, const Size& rDevSize, const Size& rWinSize) : bTracking(bTrack), aDevSize(rDevSize) {
        pWin = std::make_unique<Window>(nullptr);
        pWin->SetPosSizePixel(0, 0, rWinSize.Width(), rWinSize.Height(), POSSIZE_SIZE);
        pWin->EnableDamageTracking(bTracking);
        NewDevice();
        pOther = std::make_unique<VirtualDevice>(*pWin);
        pOther->SetOutputSizePixel(rWinSize, TRUE);
        pOther->EnableDamageTracking(bTracking);
    }
    // The play field's device goes (with whatever the window still has to copy from it) and a new one
    // takes its place.
    void NewDevice() {
        pDev = std::make_unique<VirtualDevice>(*pWin);
        pDev->SetOutputSizePixel(aDevSize, TRUE);
        pDev->EnableDamageTracking(bTracking);
    }
    std::vector<OutputDevice*> Devices() { return {pDev.get(), pOther.get(), pWin.get()}; }
};

std::string FirstDifference(const std::vector<uint32_t>& rA, const std::vector<uint32_t>& rB, int32_t nW) {
    if (rA.size() != rB.size())
        return "sizes differ";
    for (size_t i = 0; i < rA.size(); ++i) {
        if (rA[i] != rB[i])
            return "pixel (" + std::to_string(i % size_t(nW)) + ", " + std::to_string(i / size_t(nW)) +
                   "): held back " + Hex(rA[i]) + ", plain " + Hex(rB[i]);
    }
    return {};
}

std::vector<uint32_t> Pixels(const OutputDevice& rDev) {
    const Size aSize = rDev.GetOutputSizePixel();
    const uint32_t* p = rDev.GetPixelData();
    return std::vector<uint32_t>(p, p + size_t(aSize.Width()) * size_t(aSize.Height()));
}

::testing::AssertionResult SamePictures(World& rHeld, World& rPlain) {
    const char* aNames[] = {"device", "other device", "window"};
    const std::vector<OutputDevice*> aH = rHeld.Devices(), aP = rPlain.Devices();
    for (size_t i = 0; i < aH.size(); ++i) {
        if (aH[i]->GetOutputSizePixel() != aP[i]->GetOutputSizePixel())
            return ::testing::AssertionFailure() << aNames[i] << ": sizes differ";
        const std::string aDiff =
            FirstDifference(Pixels(*aH[i]), Pixels(*aP[i]), aH[i]->GetOutputSizePixel().Width());
        if (!aDiff.empty())
            return ::testing::AssertionFailure() << aNames[i] << ": " << aDiff;
    }
    return ::testing::AssertionSuccess();
}

void FillWhole(OutputDevice& rDev, uint32_t nColor) {
    const Size aSize = rDev.GetOutputSizePixel();
    rDev.SetFillColor(Color(nColor));
    rDev.SetPen(Pen(Color(kWhite), 0, PEN_NULL));
    rDev.DrawRect(Rectangle(Point(0, 0), Point(aSize.Width(), aSize.Height())));
}

void CopyWhole(OutputDevice& rTarget, const OutputDevice& rSrc, int32_t nTop) {
    const Size aSize = rSrc.GetOutputSizePixel();
    rTarget.DrawOutDev(Point(0, nTop), aSize, Point(0, nTop), aSize, rSrc);
}

Image MakeSprite(std::mt19937& rRng, int32_t nW, int32_t nH, uint32_t nKey) {
    std::vector<uint32_t> aPixels(size_t(nW) * nH);
    for (uint32_t& r : aPixels) {
        const uint32_t n = rRng();
        r = (n & 3) == 0 ? nKey : (n >> 8) & 0xFFFFFF;
    }
    return Image(Bitmap(Size(nW, nH), std::move(aPixels)), Color(nKey));
}

class DeferredDrawingTest : public HeadlessTest {};

} // namespace

// Runs of frames (whole fill, sprites, rectangles, the copy to the window) with everything else the
// toolkit allows in between, looked at only now and then and in different ways: the window composed as
// a present does (and its changed rows checked against what it showed last), one pixel of a device, or
// every device.
TEST_F(DeferredDrawingTest, RandomFramesMatchPlainDrawingWheneverTheyAreLookedAt) {
    for (uint32_t nSeed : {11u, 12u, 13u, 14u}) {
        SCOPED_TRACE("seed " + std::to_string(nSeed));
        std::mt19937 aRng(nSeed);
        auto Pick = [&](int32_t nFrom, int32_t nTo) {
            return std::uniform_int_distribution<int32_t>(nFrom, nTo)(aRng);
        };
        const Size aDevSize(Pick(150, 260), Pick(90, 140));
        const Size aWinSize(Pick(150, 260), Pick(90, 140));
        World aHeld(true, aDevSize, aWinSize), aPlain(false, aDevSize, aWinSize);
        // Shared by both worlds, as the game's pictures are shared by its frames.
        std::vector<Image> aSprites;
        for (int32_t i = 0; i < 5; ++i)
            aSprites.push_back(MakeSprite(aRng, Pick(1, 45), Pick(1, 30), i == 4 ? kRed : kWhite));
        const uint32_t aColours[] = {kWhite, kWhite, 0x000000, kRed, 0x00FF00};
        int32_t nTop = 20;
        std::vector<uint32_t> aShown, aNow, aPlainNow;
        std::vector<uint64_t> aRows;
        aHeld.pWin->Compose(aShown);
        aHeld.pWin->TakeChangedRows(aRows);
        std::string aSince; // the steps since the last look

        for (int32_t nStep = 0; nStep < 6000; ++nStep) {
            const int32_t nKind = Pick(0, 99);
            std::string aWhat;
            std::function<void(World&)> aDo;
            if (nKind < 16) {
                const uint32_t nColor = aColours[Pick(0, 4)];
                aWhat = "fill";
                aDo = [=](World& w) {
                    FillWhole(*w.pDev, nColor);
                };
            } else if (nKind < 46) {
                const size_t nSprite = size_t(Pick(0, 4));
                const Point aPos(Pick(-40, aDevSize.Width() + 5), Pick(-30, aDevSize.Height() + 5));
                aWhat = "image";
                aDo = [&aSprites, nSprite, aPos](World& w) {
                    w.pDev->DrawImage(aPos, aSprites[nSprite]);
                };
            } else if (nKind < 54) {
                const Rectangle aRect(Point(Pick(-20, 270), Pick(-20, 150)),
                                      Point(Pick(-20, 270), Pick(-20, 150)));
                const uint32_t nFill = aColours[Pick(0, 4)], nPen = aColours[Pick(0, 4)];
                const bool bFill = Pick(0, 3) != 0, bPen = Pick(0, 1) != 0;
                const uint16_t nPenW = uint16_t(Pick(0, 4));
                const bool bOnWindow = Pick(0, 5) == 0;
                aWhat = bOnWindow ? "rect on the window" : "rect";
                aDo = [=](World& w) {
                    OutputDevice& rDev = bOnWindow ? static_cast<OutputDevice&>(*w.pWin) : *w.pDev;
                    rDev.SetFillInBrush(Brush(Color(nFill), bFill ? BRUSH_SOLID : BRUSH_NULL));
                    rDev.SetPen(Pen(Color(nPen), nPenW, bPen ? PEN_SOLID : PEN_NULL));
                    rDev.DrawRect(aRect);
                };
            } else if (nKind < 56) {
                const Point aPos(Pick(-30, aDevSize.Width()), Pick(-15, aDevSize.Height()));
                const bool bOnWindow = Pick(0, 2) == 0;
                aWhat = "text";
                aDo = [=](World& w) {
                    OutputDevice& rDev = bOnWindow ? static_cast<OutputDevice&>(*w.pWin) : *w.pDev;
                    rDev.DrawText(aPos, String("Level 10"));
                };
            } else if (nKind < 78) {
                if (Pick(0, 39) == 0)
                    nTop = Pick(0, 30);
                aWhat = "copy to the window";
                aDo = [=](World& w) {
                    CopyWhole(*w.pWin, *w.pDev, nTop);
                };
            } else if (nKind < 80) {
                aWhat = "copy to the other device";
                aDo = [=](World& w) {
                    CopyWhole(*w.pOther, *w.pDev, nTop);
                };
            } else if (nKind < 82) {
                const Point aDest(Pick(-20, 200), Pick(-20, 120)), aSrc(Pick(-20, 200), Pick(-20, 120));
                const Size aSize(Pick(1, 120), Pick(1, 90));
                const Size aScaled = Pick(0, 2) == 0 ? Size(Pick(1, 200), Pick(1, 150)) : aSize;
                const int32_t nHow = Pick(0, 2);
                aWhat = "partial copy " + std::to_string(nHow);
                aDo = [=](World& w) {
                    if (nHow == 0)
                        w.pWin->DrawOutDev(aDest, aScaled, aSrc, aSize, *w.pDev);
                    else if (nHow == 1)
                        w.pDev->DrawOutDev(aDest, aScaled, aSrc, aSize, *w.pWin);
                    else
                        w.pDev->DrawOutDev(aDest, aScaled, aSrc, aSize, *w.pDev);
                };
            } else if (nKind < 83) {
                const int32_t nWhich = Pick(0, 2);
                const uint32_t nSeedWrite = aRng();
                aWhat = "direct write";
                aDo = [=](World& w) {
                    OutputDevice& rDev = *w.Devices()[size_t(nWhich)];
                    const Size aSize = rDev.GetOutputSizePixel();
                    uint32_t* p = rDev.GetPixelData();
                    std::mt19937 aWrites(nSeedWrite);
                    for (int32_t i = 0; i < 40 && aSize.Width() > 0 && aSize.Height() > 0; ++i)
                        p[aWrites() % (size_t(aSize.Width()) * aSize.Height())] = aWrites() & 0xFFFFFF;
                };
            } else if (nKind < 84) {
                const uint32_t nColor = aColours[Pick(0, 4)];
                const bool bWindow = Pick(0, 2) == 0;
                aWhat = "erase";
                aDo = [=](World& w) {
                    OutputDevice& rDev = bWindow ? static_cast<OutputDevice&>(*w.pWin) : *w.pDev;
                    rDev.SetBackground(Wallpaper(Color(nColor)));
                    rDev.Erase();
                };
            } else if (nKind < 85) {
                const Size aSize(aDevSize.Width() + Pick(-40, 40), aDevSize.Height() + Pick(-30, 30));
                const bool bWindow = Pick(0, 3) == 0;
                aWhat = "resize";
                aDo = [=](World& w) {
                    if (bWindow)
                        w.pWin->SetPosSizePixel(0, 0, aSize.Width(), aSize.Height(), POSSIZE_SIZE);
                    else
                        w.pDev->SetOutputSizePixel(aSize, TRUE);
                };
            } else if (nKind < 86) {
                aWhat = "new device";
                aDo = [](World& w) {
                    w.NewDevice();
                };
            } else if (nKind < 88) {
                // A picture replaced in place: what was drawn of the old one before must stay.
                const size_t nSprite = size_t(Pick(0, 4));
                aSprites[nSprite] = MakeSprite(aRng, Pick(1, 45), Pick(1, 30), nSprite == 4 ? kRed : kWhite);
                aSince += " sprite replaced,";
                continue;
            } else {
                const int32_t nHow = Pick(0, 2);
                if (nHow == 0) {
                    // As a present looks: the composed window, and the rows it reports changed.
                    aHeld.pWin->Compose(aNow);
                    aPlain.pWin->Compose(aPlainNow);
                    ASSERT_EQ(FirstDifference(aNow, aPlainNow, aHeld.pWin->GetOutputSizePixel().Width()), "")
                        << "window at step " << nStep << " after" << aSince;
                    aHeld.pWin->TakeChangedRows(aRows);
                    const int32_t nW = aHeld.pWin->GetOutputSizePixel().Width();
                    const int32_t nH = aHeld.pWin->GetOutputSizePixel().Height();
                    for (int32_t y = 0; y < nH && aNow.size() == aShown.size(); ++y) {
                        const bool bReported = (aRows[size_t(y) / 64] >> (y % 64)) & 1;
                        const bool bChanged = !std::equal(aNow.begin() + ptrdiff_t(y) * nW,
                                                          aNow.begin() + ptrdiff_t(y + 1) * nW,
                                                          aShown.begin() + ptrdiff_t(y) * nW);
                        ASSERT_TRUE(bReported || !bChanged)
                            << "row " << y << " changed unreported at step " << nStep << " after" << aSince;
                    }
                    aShown.swap(aNow);
                } else if (nHow == 1) {
                    const size_t nWhich = size_t(Pick(0, 2));
                    const Size aSize = aHeld.Devices()[nWhich]->GetOutputSizePixel();
                    const Point aAt(Pick(0, std::max(0, aSize.Width() - 1)),
                                    Pick(0, std::max(0, aSize.Height() - 1)));
                    ASSERT_EQ(Hex(aHeld.Devices()[nWhich]->GetPixel(aAt)),
                              Hex(aPlain.Devices()[nWhich]->GetPixel(aAt)))
                        << "device " << nWhich << " at step " << nStep << " after" << aSince;
                } else {
                    ASSERT_TRUE(SamePictures(aHeld, aPlain)) << "at step " << nStep << " after" << aSince;
                }
                aSince.clear();
                continue;
            }
            aDo(aHeld);
            aDo(aPlain);
            aSince += " " + aWhat + ",";
        }
        ASSERT_TRUE(SamePictures(aHeld, aPlain)) << "at the end, after" << aSince;
    }
}

// The point of holding back: frames that nobody looks at draw nothing, and a look draws the last one.
TEST_F(DeferredDrawingTest, FramesThatNobodyLooksAtAreNotDrawn) {
    std::mt19937 aRng(5);
    const Image aSprite = MakeSprite(aRng, 30, 20, kWhite);
    World aHeld(true, Size(320, 200), Size(320, 200)), aPlain(false, Size(320, 200), Size(320, 200));
    std::vector<uint64_t> aBefore;
    for (World* w : {&aHeld, &aPlain})
        for (OutputDevice* p : w->Devices())
            aBefore.push_back(p->GetWriteCount());
    for (int32_t nFrame = 0; nFrame < 10; ++nFrame) {
        for (World* w : {&aHeld, &aPlain}) {
            FillWhole(*w->pDev, kWhite);
            for (int32_t i = 0; i < 5; ++i)
                w->pDev->DrawImage(Point(10 + 40 * i + nFrame, 30 + 3 * nFrame), aSprite);
            CopyWhole(*w->pWin, *w->pDev, 20);
        }
    }
    EXPECT_EQ(aHeld.pDev->GetWriteCount(), aBefore[0]);
    EXPECT_EQ(aHeld.pWin->GetWriteCount(), aBefore[2]);
    std::vector<uint32_t> aHeldShown, aPlainShown;
    aHeld.pWin->Compose(aHeldShown);
    aPlain.pWin->Compose(aPlainShown);
    EXPECT_EQ(FirstDifference(aHeldShown, aPlainShown, 320), "");
    // One frame's drawing against ten.
    const uint64_t nHeldWrites = aHeld.pDev->GetWriteCount() - aBefore[0];
    const uint64_t nPlainWrites = aPlain.pDev->GetWriteCount() - aBefore[3];
    EXPECT_GT(nHeldWrites, 0u);
    EXPECT_LE(nHeldWrites * 5, nPlainWrites);
}

// A window shows its last copy, not the frame its device began since, however that frame ends.
TEST_F(DeferredDrawingTest, TheWindowShowsItsLastCopyNotTheFrameBegunSince) {
    std::mt19937 aRng(9);
    const Image aSprite = MakeSprite(aRng, 20, 20, kWhite);
    struct Case {
        const char* pName;
        std::function<void(World&)> aAfter; // after the second frame's drawing, before the look
    };
    const Case aCases[] = {
        {"nothing",
         [](World&) {
         }},
        {"a third frame begun",
         [](World& w) {
             FillWhole(*w.pDev, 0x00FF00);
         }},
        {"text on the device",
         [](World& w) {
             w.pDev->DrawText(Point(5, 40), String("Level 2"));
         }},
        {"the device read",
         [](World& w) {
             w.pDev->GetPixel(Point(0, 0));
         }},
        {"the device resized",
         [](World& w) {
             w.pDev->SetOutputSizePixel(Size(100, 100), TRUE);
         }},
        {"the device gone",
         [](World& w) {
             w.pDev.reset();
         }},
        {"a rectangle on the window",
         [](World& w) {
             w.pWin->DrawRect(Rectangle(Point(5, 5), Point(30, 30)));
         }},
        {"copied to another device",
         [](World& w) {
             CopyWhole(*w.pOther, *w.pDev, 0);
         }},
    };
    for (const Case& rCase : aCases) {
        SCOPED_TRACE(rCase.pName);
        World aHeld(true, Size(200, 120), Size(200, 120)), aPlain(false, Size(200, 120), Size(200, 120));
        for (World* w : {&aHeld, &aPlain}) {
            FillWhole(*w->pDev, kWhite);
            w->pDev->DrawImage(Point(10, 30), aSprite);
            CopyWhole(*w->pWin, *w->pDev, 20);
            FillWhole(*w->pDev, kRed);
            w->pDev->DrawImage(Point(80, 60), aSprite);
            rCase.aAfter(*w);
        }
        std::vector<uint32_t> aHeldShown, aPlainShown;
        aHeld.pWin->Compose(aHeldShown);
        aPlain.pWin->Compose(aPlainShown);
        EXPECT_EQ(FirstDifference(aHeldShown, aPlainShown, 200), "");
        ASSERT_LT(50, aHeld.pWin->GetOutputSizePixel().Height());
        EXPECT_EQ(Hex(aHeld.pWin->GetPixel(Point(150, 50))), Hex(kWhite)) << "the first frame's field";
        if (aHeld.pDev && aPlain.pDev) {
            EXPECT_TRUE(SamePictures(aHeld, aPlain));
        }
    }
}

// A picture held back for drawing that changes or goes is drawn as it was; a window that goes before
// its device leaves nothing behind that the device would copy into.
TEST_F(DeferredDrawingTest, PicturesAndWindowsThatGoBeforeTheLookAreHandled) {
    std::mt19937 aRng(3);
    for (int32_t nHow = 0; nHow < 3; ++nHow) {
        SCOPED_TRACE("how " + std::to_string(nHow));
        World aHeld(true, Size(120, 80), Size(120, 80)), aPlain(false, Size(120, 80), Size(120, 80));
        auto pSprite = std::make_unique<Image>(MakeSprite(aRng, 25, 25, kWhite));
        for (World* w : {&aHeld, &aPlain}) {
            FillWhole(*w->pDev, kWhite);
            w->pDev->DrawImage(Point(10, 30), *pSprite);
            CopyWhole(*w->pWin, *w->pDev, 0);
        }
        if (nHow == 0)
            pSprite.reset();
        else if (nHow == 1)
            *pSprite = MakeSprite(aRng, 25, 25, kWhite);
        else {
            // The window goes with its copy still pending; the device draws on and is read.
            aHeld.pWin.reset();
            aPlain.pWin.reset();
            FillWhole(*aHeld.pDev, kRed);
            FillWhole(*aPlain.pDev, kRed);
            EXPECT_EQ(FirstDifference(Pixels(*aHeld.pDev), Pixels(*aPlain.pDev), 120), "");
            continue;
        }
        EXPECT_TRUE(SamePictures(aHeld, aPlain));
    }
}
