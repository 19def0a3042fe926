#pragma once
// Two worlds drawn from the same steps, one with damage tracking (its short ways and its held-back
// drawing, as the game draws) and one without (plain drawing), compared device by device.
#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ToolkitTestSupport.h"
#include "src/OutputDeviceInternal.h"

namespace drawworlds {

constexpr uint32_t kWhite = 0xFFFFFF, kRed = 0xFF0000, kBlue = 0x0000FF;

// An off-screen device, a second one and a window: the play field, another copy target, the game window.
struct World {
    bool bTracking;
    Size aDevSize;
    std::unique_ptr<Window> pWin;
    std::unique_ptr<VirtualDevice> pDev;
    std::unique_ptr<VirtualDevice> pOther;

    World(bool bTrack, const Size& rDevSize, const Size& rWinSize) : bTracking(bTrack), aDevSize(rDevSize) {
        pWin = std::make_unique<Window>(nullptr);
        pWin->SetPosSizePixel(0, 0, rWinSize.Width(), rWinSize.Height(), POSSIZE_SIZE);
        OutputDevice::Internal::Of(*pWin).EnableDamageTracking(bTracking);
        NewDevice();
        pOther = std::make_unique<VirtualDevice>(*pWin);
        pOther->SetOutputSizePixel(rWinSize, TRUE);
        OutputDevice::Internal::Of(*pOther).EnableDamageTracking(bTracking);
    }
    // The play field's device goes (with whatever the window still has to copy from it) and a new one
    // takes its place.
    void NewDevice() {
        pDev = std::make_unique<VirtualDevice>(*pWin);
        pDev->SetOutputSizePixel(aDevSize, TRUE);
        OutputDevice::Internal::Of(*pDev).EnableDamageTracking(bTracking);
    }
    std::vector<OutputDevice*> Devices() { return {pDev.get(), pOther.get(), pWin.get()}; }
};

// The first pixel where the two devices differ, or an empty string when they are equal.
inline std::string Difference(const OutputDevice& rA, const OutputDevice& rB) {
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

inline ::testing::AssertionResult SamePictures(World& rTracked, World& rPlain) {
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
inline void FillWhole(OutputDevice& rDev, uint32_t nColor) {
    const Size aSize = rDev.GetOutputSizePixel();
    rDev.SetFillColor(Color(nColor));
    rDev.SetPen(Pen(Color(kWhite), 0, PEN_NULL));
    rDev.DrawRect(Rectangle(Point(0, 0), Point(aSize.Width(), aSize.Height())));
}

// The copy of the play frame: the device's rows from nTop down to the same place of the target.
inline void CopyWhole(OutputDevice& rTarget, const OutputDevice& rSrc, int32_t nTop) {
    const Size aSize = rSrc.GetOutputSizePixel();
    rTarget.DrawOutDev(Point(0, nTop), aSize, Point(0, nTop), aSize, rSrc);
}

// Text in nColor, over nFill when opaque.
inline void DrawTextIn(OutputDevice& rDev, const Point& rPos, const char* pText, uint32_t nColor,
                       uint32_t nFill, bool bOpaque) {
    Font aFont = rDev.GetFont();
    aFont.SetColor(Color(nColor));
    aFont.SetFillColor(Color(nFill));
    aFont.SetTransparent(!bOpaque);
    rDev.SetFont(aFont);
    rDev.DrawText(rPos, String(pText));
}

// A sprite with transparent (nKey) margins and holes, as the game's pictures have.
inline Image MakeSprite(std::mt19937& rRng, int32_t nW, int32_t nH, uint32_t nKey) {
    std::vector<uint32_t> aPixels(size_t(nW) * nH);
    for (uint32_t& r : aPixels) {
        const uint32_t n = rRng();
        r = (n & 3) == 0 ? nKey : (n >> 8) & 0xFFFFFF;
    }
    return Image(Bitmap(Size(nW, nH), std::move(aPixels)), Color(nKey));
}

// The figures of a random run: a device and a window of sizes that are no multiple of the tracking's
// chunks, wider and narrower than each other, and nSprites sprites, the last one keyed on red.
struct RandomScene {
    Size aDevSize, aWinSize;
    std::vector<Image> aSprites;
    RandomScene(std::mt19937& rRng, int32_t nSprites) {
        auto Pick = [&](int32_t nFrom, int32_t nTo) {
            return std::uniform_int_distribution<int32_t>(nFrom, nTo)(rRng);
        };
        aDevSize = Size(Pick(150, 260), Pick(90, 140));
        aWinSize = Size(Pick(150, 260), Pick(90, 140));
        for (int32_t i = 0; i < nSprites; ++i)
            aSprites.push_back(MakeSprite(rRng, Pick(1, 45), Pick(1, 30), i == nSprites - 1 ? kRed : kWhite));
    }
};

// One random step of the kinds of drawing the game and its screens do, with the same figures for
// both worlds.
struct Step {
    std::string aWhat;
    std::function<void(World&)> aDo;
};

enum class StepKind {
    Fill,
    Image,
    Rect,
    Text,
    CopyToWindow,
    CopyToOther,
    PartialCopy,
    DirectWrite,
    Erase,
    Resize,
    NewDevice
};

class StepMaker {
public:
    StepMaker(std::mt19937& rRng, const Size& rDevSize, const std::vector<Image>& rSprites)
        : mrRng(rRng), maDevSize(rDevSize), mrSprites(rSprites) {}

    int32_t Pick(int32_t nFrom, int32_t nTo) {
        return std::uniform_int_distribution<int32_t>(nFrom, nTo)(mrRng);
    }

    // A kind by weight: aWeights[i] for kind i, in the order of StepKind.
    StepKind PickKind(const std::vector<int32_t>& rWeights) {
        int32_t nTotal = 0;
        for (int32_t n : rWeights)
            nTotal += n;
        int32_t nAt = Pick(0, nTotal - 1);
        size_t i = 0;
        while (nAt >= rWeights[i])
            nAt -= rWeights[i++];
        return StepKind(i);
    }

    Step Make(StepKind eKind) {
        static const uint32_t aColours[] = {kWhite, kWhite, kWhite, 0x000000, kRed, 0x00FF00};
        static const char* const aTexts[] = {"Level 10", "Score 1234", "W", "Quorvan ÄÖ"};
        auto Colour = [&] {
            return aColours[Pick(0, 5)];
        };
        switch (eKind) {
        case StepKind::Fill: {
            const uint32_t nColor = Colour();
            return {"whole fill " + Hex(nColor), [=](World& w) {
                        FillWhole(*w.pDev, nColor);
                    }};
        }
        case StepKind::Image: {
            const size_t nSprite = size_t(Pick(0, int32_t(mrSprites.size()) - 1));
            const Point aPos(Pick(-40, maDevSize.Width() + 5), Pick(-30, maDevSize.Height() + 5));
            const std::vector<Image>* pSprites = &mrSprites;
            return {"image at " + std::to_string(aPos.X()) + ", " + std::to_string(aPos.Y()), [=](World& w) {
                        w.pDev->DrawImage(aPos, (*pSprites)[nSprite]);
                    }};
        }
        case StepKind::Rect: {
            const Rectangle aRect(Point(Pick(-20, 270), Pick(-20, 150)),
                                  Point(Pick(-20, 270), Pick(-20, 150)));
            const uint32_t nFill = Colour(), nPen = Colour();
            const bool bFill = Pick(0, 3) != 0, bPen = Pick(0, 1) != 0;
            const uint16_t nPenW = uint16_t(Pick(0, 4));
            const bool bOnWindow = Pick(0, 4) == 0; // something else draws on the copy target
            return {bOnWindow ? "rect on the window" : "rect", [=](World& w) {
                        OutputDevice& rDev = bOnWindow ? static_cast<OutputDevice&>(*w.pWin) : *w.pDev;
                        rDev.SetFillInBrush(Brush(Color(nFill), bFill ? BRUSH_SOLID : BRUSH_NULL));
                        rDev.SetPen(Pen(Color(nPen), nPenW, bPen ? PEN_SOLID : PEN_NULL));
                        rDev.DrawRect(aRect);
                    }};
        }
        case StepKind::Text: {
            const char* pText = aTexts[Pick(0, 3)];
            const Point aPos(Pick(-30, maDevSize.Width()), Pick(-15, maDevSize.Height()));
            const uint32_t nColor = Colour();
            const bool bOpaque = Pick(0, 2) == 0, bOnWindow = Pick(0, 3) == 0;
            return {std::string(bOnWindow ? "text on the window " : "text ") + pText, [=](World& w) {
                        OutputDevice& rDev = bOnWindow ? static_cast<OutputDevice&>(*w.pWin) : *w.pDev;
                        DrawTextIn(rDev, aPos, pText, nColor, kBlue, bOpaque);
                    }};
        }
        case StepKind::CopyToWindow:
        case StepKind::CopyToOther: {
            if (Pick(0, 29) == 0)
                mnTop = Pick(0, 30); // the copied rows change
            const int32_t nTop = mnTop;
            if (eKind == StepKind::CopyToOther)
                return {"whole copy to the other device", [=](World& w) {
                            CopyWhole(*w.pOther, *w.pDev, nTop);
                        }};
            return {"whole copy to the window", [=](World& w) {
                        CopyWhole(*w.pWin, *w.pDev, nTop);
                    }};
        }
        case StepKind::PartialCopy: {
            const Point aDest(Pick(-20, 200), Pick(-20, 120)), aSrc(Pick(-20, 200), Pick(-20, 120));
            const Size aSize(Pick(1, 120), Pick(1, 90));
            const Size aScaled = Pick(0, 2) == 0 ? Size(Pick(1, 200), Pick(1, 150)) : aSize;
            const int32_t nHow = Pick(0, 2); // device to window, window to device, within the device
            return {"partial copy " + std::to_string(nHow), [=](World& w) {
                        if (nHow == 0)
                            w.pWin->DrawOutDev(aDest, aScaled, aSrc, aSize, *w.pDev);
                        else if (nHow == 1)
                            w.pDev->DrawOutDev(aDest, aScaled, aSrc, aSize, *w.pWin);
                        else
                            w.pDev->DrawOutDev(aDest, aScaled, aSrc, aSize, *w.pDev);
                    }};
        }
        case StepKind::DirectWrite: {
            const int32_t nWhich = Pick(0, 2);
            const uint32_t nSeedWrite = mrRng();
            return {"direct write " + std::to_string(nWhich), [=](World& w) {
                        OutputDevice& rDev = *w.Devices()[size_t(nWhich)];
                        const Size aSize = rDev.GetOutputSizePixel();
                        uint32_t* p = rDev.GetPixelData();
                        std::mt19937 aWrites(nSeedWrite);
                        for (int32_t i = 0; i < 40 && aSize.Width() > 0 && aSize.Height() > 0; ++i)
                            p[aWrites() % (size_t(aSize.Width()) * aSize.Height())] = aWrites() & 0xFFFFFF;
                    }};
        }
        case StepKind::Erase: {
            const uint32_t nColor = Colour();
            const bool bWindow = Pick(0, 2) == 0;
            return {"erase", [=](World& w) {
                        OutputDevice& rDev = bWindow ? static_cast<OutputDevice&>(*w.pWin) : *w.pDev;
                        rDev.SetBackground(Wallpaper(Color(nColor)));
                        rDev.Erase();
                    }};
        }
        case StepKind::Resize: {
            const Size aSize(maDevSize.Width() + Pick(-40, 40), maDevSize.Height() + Pick(-30, 30));
            const bool bErase = Pick(0, 1) != 0, bWindow = Pick(0, 3) == 0;
            return {"resize", [=](World& w) {
                        if (bWindow)
                            w.pWin->SetPosSizePixel(0, 0, aSize.Width(), aSize.Height(), POSSIZE_SIZE);
                        else
                            w.pDev->SetOutputSizePixel(aSize, bErase);
                    }};
        }
        case StepKind::NewDevice:
            return {"new device", [](World& w) {
                        w.NewDevice();
                    }};
        }
        return {};
    }

private:
    std::mt19937& mrRng;
    Size maDevSize;
    const std::vector<Image>& mrSprites;
    int32_t mnTop = 20;
};

// Every row of a window's picture that changed since rShown is among the rows the window reported.
inline ::testing::AssertionResult ChangedRowsReported(const std::vector<uint32_t>& rNow,
                                                      const std::vector<uint32_t>& rShown,
                                                      const std::vector<uint64_t>& rRows, const Size& rSize) {
    const int32_t nW = rSize.Width(), nH = rSize.Height();
    if (rRows.size() != size_t(nH + 63) / 64)
        return ::testing::AssertionFailure() << "rows reported for another height";
    for (int32_t y = 0; y < nH; ++y) {
        const bool bReported = (rRows[size_t(y) / 64] >> (y % 64)) & 1;
        // After a new size every row counts as changed.
        const bool bChanged =
            rNow.size() != rShown.size() ||
            !std::equal(rNow.begin() + ptrdiff_t(y) * nW, rNow.begin() + ptrdiff_t(y + 1) * nW,
                        rShown.begin() + ptrdiff_t(y) * nW);
        if (bChanged && !bReported)
            return ::testing::AssertionFailure() << "row " << y << " changed unreported";
    }
    return ::testing::AssertionSuccess();
}

} // namespace drawworlds
