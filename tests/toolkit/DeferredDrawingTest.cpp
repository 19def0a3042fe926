// Drawing that an off-screen device holds back, and copies that a window holds back from it, must show
// exactly what plain drawing shows whenever anything looks: the same steps are drawn in a world with
// damage tracking (which holds back) and one without, and compared when something reads the pixels.
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "DrawWorlds.h"
#include "src/WindowInternal.h"

namespace {

using namespace drawworlds;

// The first pixel where two composed pictures of width nW differ, or an empty string.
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
        // The sprites are shared by both worlds, as the game's pictures are shared by its frames.
        RandomScene aScene(aRng, 5);
        std::vector<Image>& aSprites = aScene.aSprites;
        World aHeld(true, aScene.aDevSize, aScene.aWinSize), aPlain(false, aScene.aDevSize, aScene.aWinSize);
        StepMaker aSteps(aRng, aScene.aDevSize, aSprites);
        auto Pick = [&](int32_t nFrom, int32_t nTo) {
            return aSteps.Pick(nFrom, nTo);
        };
        // Mostly frames, in the order of StepKind: fill, image, rect, text, copy to the window, to the
        // other device, partial copy, direct write, erase, resize, new device.
        const std::vector<int32_t> aWeights = {16, 30, 8, 2, 22, 2, 2, 1, 1, 1, 1};
        std::vector<uint32_t> aShown, aNow, aPlainNow;
        std::vector<uint64_t> aRows;
        aHeld.pWin->Compose(aShown);
        WindowInternal::TakeChangedRows(*aHeld.pWin, aRows);
        std::string aSince; // the steps since the last look

        for (int32_t nStep = 0; nStep < 6000; ++nStep) {
            const int32_t nWhat = Pick(0, 99);
            if (nWhat < 2) {
                // A picture replaced in place: what was drawn of the old one before must stay.
                const size_t nSprite = size_t(Pick(0, 4));
                aSprites[nSprite] = MakeSprite(aRng, Pick(1, 45), Pick(1, 30), nSprite == 4 ? kRed : kWhite);
                aSince += " sprite replaced,";
            } else if (nWhat < 14) {
                const int32_t nHow = Pick(0, 2);
                if (nHow == 0) {
                    // As a present looks: the composed window, and the rows it reports changed.
                    aHeld.pWin->Compose(aNow);
                    aPlain.pWin->Compose(aPlainNow);
                    ASSERT_EQ(FirstDifference(aNow, aPlainNow, aHeld.pWin->GetOutputSizePixel().Width()), "")
                        << "window at step " << nStep << " after" << aSince;
                    WindowInternal::TakeChangedRows(*aHeld.pWin, aRows);
                    ASSERT_TRUE(ChangedRowsReported(aNow, aShown, aRows, aHeld.pWin->GetOutputSizePixel()))
                        << "at step " << nStep << " after" << aSince;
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
            } else {
                const Step aStep = aSteps.Make(aSteps.PickKind(aWeights));
                aStep.aDo(aHeld);
                aStep.aDo(aPlain);
                aSince += " " + aStep.aWhat + ",";
            }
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
            aBefore.push_back(OutputDevice::Internal::Of(*p).GetWriteCount());
    for (int32_t nFrame = 0; nFrame < 10; ++nFrame) {
        for (World* w : {&aHeld, &aPlain}) {
            FillWhole(*w->pDev, kWhite);
            for (int32_t i = 0; i < 5; ++i)
                w->pDev->DrawImage(Point(10 + 40 * i + nFrame, 30 + 3 * nFrame), aSprite);
            CopyWhole(*w->pWin, *w->pDev, 20);
        }
    }
    EXPECT_EQ(OutputDevice::Internal::Of(*aHeld.pDev).GetWriteCount(), aBefore[0]);
    EXPECT_EQ(OutputDevice::Internal::Of(*aHeld.pWin).GetWriteCount(), aBefore[2]);
    std::vector<uint32_t> aHeldShown, aPlainShown;
    aHeld.pWin->Compose(aHeldShown);
    aPlain.pWin->Compose(aPlainShown);
    EXPECT_EQ(FirstDifference(aHeldShown, aPlainShown, 320), "");
    // One frame's drawing against ten.
    const uint64_t nHeldWrites = OutputDevice::Internal::Of(*aHeld.pDev).GetWriteCount() - aBefore[0];
    const uint64_t nPlainWrites = OutputDevice::Internal::Of(*aPlain.pDev).GetWriteCount() - aBefore[3];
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
            EXPECT_EQ(Difference(*aHeld.pDev, *aPlain.pDev), "");
            continue;
        }
        EXPECT_TRUE(SamePictures(aHeld, aPlain));
    }
}
