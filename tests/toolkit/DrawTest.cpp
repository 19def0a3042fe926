// Drawing on devices: rectangles, images with their transparent colour, text, copies between devices.
#include <algorithm>
#include <random>

#include "ToolkitTestSupport.h"
#include "media/FontRaster.h"
#include "support/ToolkitPrint.h"

namespace {

// Colours are packed as red, green, blue from the high byte down, with the top byte zero. The
// tests compare whole 32-bit pixel values with them, so a stray bit in the top byte would count as
// another colour.
constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF, kBlack = 0x000000;

// Reads the pixel array as one run of width times height values with no padding between rows, and
// counts exact matches only: a blended edge pixel close to nColor is not counted.
int CountColor(const OutputDevice& rDev, uint32_t nColor) {
    const Size aSize = rDev.GetOutputSizePixel();
    return int(std::count(rDev.GetPixelData(), rDev.GetPixelData() + aSize.Width() * aSize.Height(), nColor));
}

// The bounding box of the pixels that differ from nBackground; empty when none do.
Rectangle InkBox(const OutputDevice& rDev, uint32_t nBackground) {
    const Size aSize = rDev.GetOutputSizePixel();
    // The limits start inverted, so the first differing pixel sets all four: a single one at (3,
    // 4) gives 3, 4, 3, 4. Something drawn in nBackground itself leaves no trace here, so the
    // tests draw in other colours wherever they rely on this box.
    int32_t nL = INT32_MAX, nT = INT32_MAX, nR = -1, nB = -1;
    for (int32_t y = 0; y < aSize.Height(); ++y) {
        for (int32_t x = 0; x < aSize.Width(); ++x) {
            if (rDev.GetPixel(Point(x, y)) != nBackground) {
                nL = std::min(nL, x);
                nT = std::min(nT, y);
                nR = std::max(nR, x);
                nB = std::max(nB, y);
            }
        }
    }
    // All four limits are updated together and x is never negative, so nR still being -1 is proof
    // that no pixel differed. Otherwise the corners are inclusive.
    return nR < 0 ? Rectangle() : Rectangle(nL, nT, nR, nB);
}

// Gives each test devices that start from one known state, so that whatever is no longer white was
// put there by the test.
class DrawTest : public HeadlessTest {
protected:
    // A fresh white device of the given size.
    std::unique_ptr<VirtualDevice> MakeDevice(const Size& rSize) {
        auto pDev = std::make_unique<VirtualDevice>(maRefWindow);
        // The TRUE asks for an erase to the background along with the new size; the first test
        // below checks that this leaves a fresh device white, which the ink boxes and counts rely
        // on.
        pDev->SetOutputSizePixel(rSize, TRUE);
        return pDev;
    }
    // Reference window for the devices and parent for the child window in the last test. As a
    // member of the fixture it outlives both, since they are locals of the test bodies.
    Window maRefWindow{nullptr};
};

} // namespace

TEST_F(DrawTest, VirtualDeviceStartsWhiteAndErasesToItsBackground) {
    auto pDev = MakeDevice(Size(640, 480));
    EXPECT_EQ(pDev->GetOutputSizePixel(), Size(640, 480));
    EXPECT_EQ(CountColor(*pDev, kWhite), 640 * 480);
    pDev->SetBackground(Wallpaper(Color(kBlue)));
    // The background alone changes no pixel that is already there; it is this resize with TRUE
    // that paints it. All 8 x 4 = 32 pixels must be blue, so none of the earlier white may be
    // carried over.
    EXPECT_TRUE(pDev->SetOutputSizePixel(Size(8, 4), TRUE));
    EXPECT_EQ(CountColor(*pDev, kBlue), 32);
    EXPECT_FALSE(pDev->SetOutputSizePixel(Size(-1, 4), TRUE));
    EXPECT_EQ(pDev->GetOutputSizePixel(), Size(8, 4)) << "a negative size is refused";
}

TEST_F(DrawTest, DrawRectFillsWithTheBrushAndOutlinesWithThePen) {
    struct Case {
        const char* pName;
        Pen aPen;
        Brush aFill;
        // What the pixels on the border and the one within it must show; pixels outside the
        // rectangle must stay white in every case.
        uint32_t nEdge, nInside;
    };
    // Without a pen the fill has to reach the border pixels as well, hence green at the edge in
    // the second case. Without a fill the inside keeps the white of the device.
    const Case aCases[] = {
        {"solid pen, solid fill", Pen(Color(kRed)), Brush(Color(kGreen)), kRed, kGreen},
        {"pen none, solid fill", Pen(Color(kRed), 0, PEN_NULL), Brush(Color(kGreen)), kGreen, kGreen},
        {"solid pen, fill none", Pen(Color(kRed)), Brush(Color(kGreen), BRUSH_NULL), kRed, kWhite},
        {"pen none, fill none", Pen(Color(kRed), 0, PEN_NULL), Brush(Color(kGreen), BRUSH_NULL), kWhite,
         kWhite},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.pName);
        auto pDev = MakeDevice(Size(20, 20));
        pDev->SetPen(c.aPen);
        pDev->SetFillInBrush(c.aFill);
        pDev->DrawRect(Rectangle(Point(2, 3), Point(8, 10)));
        // The four corners, then one point on the top side and one on the left. Both corners
        // belong to the rectangle, so x = 8 and y = 10 are still border pixels.
        for (const Point& rEdge :
             {Point(2, 3), Point(8, 3), Point(2, 10), Point(8, 10), Point(5, 3), Point(2, 6)})
            EXPECT_TRUE(PixelIs(*pDev, rEdge.X(), rEdge.Y(), c.nEdge));
        EXPECT_TRUE(PixelIs(*pDev, 5, 6, c.nInside));
        // One pixel beyond the left, right, top and bottom side in turn, to catch an outline or
        // fill that is a pixel too large.
        for (const Point& rOut : {Point(1, 3), Point(9, 10), Point(5, 2), Point(5, 11)})
            EXPECT_TRUE(PixelIs(*pDev, rOut.X(), rOut.Y(), kWhite));
    }
}

TEST_F(DrawTest, DrawRectIsInclusiveAndClipped) {
    auto pDev = MakeDevice(Size(640, 480));
    pDev->SetFillColor(Color(kBlack));
    pDev->SetPen(Pen(Color(kBlack), 0, PEN_NULL));
    // As the play field clears itself: one pixel past each edge, clipped away.
    pDev->DrawRect(Rectangle(Point(0, 0), Point(640, 480)));
    // With inclusive corners the rectangle covers 641 x 481 pixels; the extra column and row must
    // be dropped and not wrap into the next row, and the count must be the whole device.
    EXPECT_EQ(CountColor(*pDev, kBlack), 640 * 480);

    auto pBox = MakeDevice(Size(300, 30));
    pBox->SetFillColor(Color(0x008000));
    pBox->SetPen(Pen(Color(0x008000)));
    pBox->DrawRect(Rectangle(Point(250, 5), Point(256, 12)));
    EXPECT_EQ(InkBox(*pBox, kWhite), Rectangle(250, 5, 256, 12)) << "7 x 8 pixels, both corners inclusive";
    // Its rows overlap the device, so only the horizontal clip can reject it: the right side, -1,
    // is the last column outside. A single column let through would pull the ink box out to x = 0.
    pBox->DrawRect(Rectangle(Point(-50, -50), Point(-1, 40)));
    EXPECT_EQ(InkBox(*pBox, kWhite), Rectangle(250, 5, 256, 12)) << "wholly outside draws nothing";
    pBox->DrawRect(Rectangle());
    EXPECT_EQ(InkBox(*pBox, kWhite), Rectangle(250, 5, 256, 12)) << "an empty rectangle draws nothing";
}

TEST_F(DrawTest, DrawImageLeavesTheTransparentColourUnpainted) {
    // 3 x 2: white corners are transparent; 0xFFFFFE is not.
    const Bitmap aBmp(Size(3, 2), {kWhite, kRed, 0xFFFFFE, kGreen, kWhite, kBlue});
    const Image aImage(aBmp, Color(kWhite));
    EXPECT_EQ(aImage.GetSizePixel(), Size(3, 2));
    auto pDev = MakeDevice(Size(10, 10));
    // White would hide the difference between a skipped pixel and one painted white, so the device
    // is made black first. Setting the background does not repaint, hence the Erase.
    pDev->SetBackground(Wallpaper(Color(kBlack)));
    pDev->Erase();
    pDev->DrawImage(Point(4, 5), aImage);
    EXPECT_TRUE(PixelIs(*pDev, 4, 5, kBlack));
    EXPECT_TRUE(PixelIs(*pDev, 5, 5, kRed));
    EXPECT_TRUE(PixelIs(*pDev, 6, 5, 0xFFFFFE));
    EXPECT_TRUE(PixelIs(*pDev, 4, 6, kGreen));
    EXPECT_TRUE(PixelIs(*pDev, 5, 6, kBlack));
    EXPECT_TRUE(PixelIs(*pDev, 6, 6, kBlue));
    // Two of the six picture pixels have the transparent colour, so four are painted and the other
    // 96 of the 100 stay black.
    EXPECT_EQ(CountColor(*pDev, kBlack), 100 - 4);
}

// Pictures with transparent margins, holes, wholly transparent rows and columns, of every width around
// the vector widths, drawn at places cut by every edge: each pixel is the picture's where it is not
// of the transparent colour and inside the device, else the device's own.
TEST_F(DrawTest, DrawImagePaintsExactlyTheOpaquePixelsInside) {
    // A fixed seed repeats the same cases on every run, so a failing case number can be looked up
    // again with the same standard library.
    std::mt19937 aRng(5);
    auto Pick = [&](int32_t nFrom, int32_t nTo) {
        return std::uniform_int_distribution<int32_t>(nFrom, nTo)(aRng);
    };
    for (int32_t nCase = 0; nCase < 400; ++nCase) {
        const int32_t nW = Pick(1, 40), nH = Pick(1, 12);
        // Every third case, starting with the first, uses another transparent colour, so code that
        // only ever skips white would fail.
        const uint32_t nKey = nCase % 3 ? kWhite : 0x123456;
        // A pixel is a hole when a number from 0 to 4 is below this: 0 leaves only the wholly
        // clear rows transparent, 2 makes about two in five pixels holes, 4 about four in five.
        const int32_t nHoles = Pick(0, 4); // the more, the more transparent
        std::vector<uint32_t> aPixels(size_t(nW) * nH);
        for (int32_t y = 0; y < nH; ++y) {
            const bool bClearRow = Pick(0, 5) == 0;
            for (int32_t x = 0; x < nW; ++x)
                aPixels[size_t(y) * nW + x] =
                    bClearRow || Pick(0, 4) < nHoles ? nKey : uint32_t(aRng()) & 0xFFFFFF;
        }
        const Image aImage(Bitmap(Size(nW, nH), aPixels), Color(nKey));
        auto pDev = MakeDevice(Size(37, 15));
        // The values i * 7919 stay below 0xFFFFFF for all 555 pixels, so no two are alike and a
        // pixel moved or overwritten by mistake cannot pass for the one that was there.
        for (int32_t i = 0; i < 37 * 15; ++i)
            pDev->GetPixelData()[i] = uint32_t(i) * 7919u & 0xFFFFFF;
        // Has to be taken before the drawing: it is the expected value wherever the picture is
        // transparent or does not reach.
        std::vector<uint32_t> aBefore(pDev->GetPixelData(), pDev->GetPixelData() + 37 * 15);
        // The range runs from just outside the left or top edge (at -nW no column is visible) to
        // just outside the right or bottom one (37 is the first column past the device), with
        // every cut in between possible.
        const Point aPos(Pick(-nW, 37), Pick(-nH, 15));
        pDev->DrawImage(aPos, aImage);
        for (int32_t y = 0; y < 15; ++y) {
            for (int32_t x = 0; x < 37; ++x) {
                const int32_t nIx = x - aPos.X(), nIy = y - aPos.Y();
                uint32_t nWant = aBefore[size_t(y) * 37 + x];
                // The bounds are tested before the picture is indexed. Comparing with nKey, and
                // not with where the holes were put, also covers a random pixel that happens to
                // equal the transparent colour.
                if (nIx >= 0 && nIx < nW && nIy >= 0 && nIy < nH && aPixels[size_t(nIy) * nW + nIx] != nKey)
                    nWant = aPixels[size_t(nIy) * nW + nIx];
                ASSERT_TRUE(PixelIs(*pDev, x, y, nWant)) << "case " << nCase << ": " << nW << " x " << nH
                                                         << " at " << aPos.X() << ", " << aPos.Y();
            }
        }
    }
}

// Text in a large size (long runs of full coverage as well as edges and empty stretches) at places that
// are no multiple of anything, cut at the edges, with and without its line box filled: every pixel is
// what lay under it (the device's own, or the fill in the line box) where the glyphs do not cover it,
// the text colour where they fully do, and the rounded blend of the two in between.
TEST_F(DrawTest, DrawTextPaintsEachPixelByItsCoverage) {
    std::unique_ptr<FontRaster> pRaster = FontRaster::Create();
    const std::string aText = "MW#Hm 10";
    FontRaster::TextRun aRun;
    ASSERT_TRUE(pRaster->Render("", 48, aText, aRun)) << "no default face";
    // One byte of coverage per pixel, row after row, from 0 for none to 255 for full. Rendered
    // apart from the device with the same empty face name and size 48, it is the yardstick for
    // what the device draws.
    const std::vector<uint8_t> aCoverage(aRun.pCoverage, aRun.pCoverage + size_t(aRun.nWidth) * aRun.nHeight);
    const int32_t nRunW = aRun.nWidth, nRunH = aRun.nHeight;
    constexpr uint32_t kInk = 0x1E90C8, kFill = 0x404040;
    for (const bool bOpaque : {false, true}) {
        // The first place holds the whole run, the second cuts it at the left edge and the third
        // at the top; the device is 20 wider and 10 higher than the run, so its other sides are
        // not cut.
        for (const Point& rPos : {Point(3, 2), Point(-7, 5), Point(11, -9)}) {
            SCOPED_TRACE(std::string(bOpaque ? "filled" : "transparent") + " at " + std::to_string(rPos.X()) +
                         ", " + std::to_string(rPos.Y()));
            auto pDev = MakeDevice(Size(nRunW + 20, nRunH + 10));
            const Size aSize = pDev->GetOutputSizePixel();
            // The product wraps at 32 bits, which is well defined for unsigned values. The pattern
            // puts a different colour under each glyph pixel, so a blend that read the wrong pixel
            // below would show.
            for (int32_t i = 0; i < aSize.Width() * aSize.Height(); ++i)
                pDev->GetPixelData()[i] = uint32_t(i) * 2654435761u & 0xFFFFFF;
            const std::vector<uint32_t> aBefore(pDev->GetPixelData(),
                                                pDev->GetPixelData() + aSize.Width() * aSize.Height());
            Font aFont("", 48);
            aFont.SetColor(Color(kInk));
            aFont.SetFillColor(Color(kFill));
            // Comes after SetFillColor, because a fill colour alone is enough to get a filled box,
            // as a later test expects; this call then decides the mode for both runs.
            aFont.SetTransparent(!bOpaque);
            pDev->SetFont(aFont);
            const int32_t nLineH = pDev->GetTextHeight();
            pDev->DrawText(rPos, String(aText));
            int32_t nFull = 0;
            for (int32_t y = 0; y < aSize.Height(); ++y) {
                for (int32_t x = 0; x < aSize.Width(); ++x) {
                    const int32_t cx = x - rPos.X(), cy = y - rPos.Y();
                    // The filled box is as high as the line, while the coverage below is as high
                    // as the rendered run. The two heights need not agree, so each has its own
                    // bound.
                    const bool bInBox = bOpaque && cx >= 0 && cx < nRunW && cy >= 0 && cy < nLineH;
                    const uint32_t nOld = bInBox ? kFill : aBefore[size_t(y) * aSize.Width() + x];
                    const uint32_t nA = cx >= 0 && cx < nRunW && cy >= 0 && cy < nRunH
                                            ? aCoverage[size_t(cy) * nRunW + cx]
                                            : 0;
                    uint32_t nWant = nOld;
                    if (nA == 255) {
                        nWant = kInk;
                        ++nFull;
                    } else if (nA) {
                        nWant = 0;
                        for (int32_t nShift : {16, 8, 0}) {
                            const uint32_t s = (kInk >> nShift) & 0xFF, d = (nOld >> nShift) & 0xFF;
                            // Adding 127 before dividing by 255 rounds to the nearest value. With
                            // ink 30, a ground of 64 and coverage 128: 30 * 128 + 64 * 127 =
                            // 11968, plus 127 is 12095, divided by 255 gives 47; without the 127
                            // it would be 46.
                            nWant |= ((s * nA + d * (255 - nA) + 127) / 255) << nShift;
                        }
                    }
                    ASSERT_TRUE(PixelIs(*pDev, x, y, nWant)) << "coverage " << nA;
                }
            }
            // Guards the test itself: without enough pixels of coverage 255 the branch for full
            // coverage would hardly be exercised.
            EXPECT_GT(nFull, 200) << "the text has long fully covered stretches";
        }
    }
}

TEST_F(DrawTest, DrawImageClipsAtEveryEdge) {
    const Bitmap aBmp(Size(4, 4), std::vector<uint32_t>(16, kRed));
    const Image aImage(aBmp, Color(kWhite));
    struct Case {
        Point aPos;
        Rectangle aInk;
    };
    // A 4 x 4 picture at x = -2 keeps its columns 2 and 3, which land on 0 and 1. At (-3, -3) one
    // pixel is left, and at x = 10 nothing, as column 9 is the last.
    const Case aCases[] = {
        {Point(-2, 3), Rectangle(0, 3, 1, 6)},  {Point(8, 3), Rectangle(8, 3, 9, 6)},
        {Point(3, -3), Rectangle(3, 0, 6, 0)},  {Point(3, 9), Rectangle(3, 9, 6, 9)},
        {Point(-3, -3), Rectangle(0, 0, 0, 0)}, {Point(10, 0), Rectangle()},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE("at (" + std::to_string(c.aPos.X()) + ", " + std::to_string(c.aPos.Y()) + ")");
        auto pDev = MakeDevice(Size(10, 10));
        pDev->DrawImage(c.aPos, aImage);
        EXPECT_EQ(InkBox(*pDev, kWhite), c.aInk);
    }
    auto pDev = MakeDevice(Size(10, 10));
    // The cast selects the overload that takes a pointer; the next line passes an empty image by
    // reference.
    pDev->DrawImage(Point(0, 0), static_cast<const Image*>(nullptr));
    pDev->DrawImage(Point(0, 0), Image());
    EXPECT_EQ(CountColor(*pDev, kWhite), 100) << "a null or empty image draws nothing";
}

TEST_F(DrawTest, DrawOutDevClipsAtEveryEdgeOfSourceAndTarget) {
    // Source 8 x 8: pixel (x, y) holds (x << 8) | y + 1, so a copied pixel names its origin.
    auto pSrc = MakeDevice(Size(8, 8));
    // Pixel (2, 3) holds 0x204. The added 1 keeps the pixel at (0, 0) from being zero, and the
    // largest value, 0x708, is far from the target's white, so the ink box sees every copied
    // pixel.
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            pSrc->GetPixelData()[y * 8 + x] = uint32_t((x << 8) | (y + 1));
    struct Case {
        const char* pName;
        Point aDest, aSrc;
        Size aSize;
        Rectangle aInk; // what changes in the 10 x 10 white target
    };
    // Clipping at the source moves the start in the target too. In "source left" the columns -2
    // and -1 do not exist, so columns 0 and 1 land at 2 + 2 = 4 and 5, and target columns 2 and 3
    // stay white.
    const Case aCases[] = {
        {"inside both", Point(1, 1), Point(2, 2), Size(3, 3), Rectangle(1, 1, 3, 3)},
        {"target left", Point(-2, 0), Point(0, 0), Size(4, 4), Rectangle(0, 0, 1, 3)},
        {"target top", Point(0, -3), Point(0, 0), Size(4, 4), Rectangle(0, 0, 3, 0)},
        {"target right", Point(8, 0), Point(0, 0), Size(4, 4), Rectangle(8, 0, 9, 3)},
        {"target bottom", Point(0, 9), Point(0, 0), Size(4, 4), Rectangle(0, 9, 3, 9)},
        {"source left", Point(2, 2), Point(-2, 0), Size(4, 4), Rectangle(4, 2, 5, 5)},
        {"source top", Point(2, 2), Point(0, -1), Size(4, 4), Rectangle(2, 3, 5, 5)},
        {"source right", Point(0, 0), Point(6, 0), Size(4, 4), Rectangle(0, 0, 1, 3)},
        {"source bottom", Point(0, 0), Point(0, 5), Size(4, 4), Rectangle(0, 0, 3, 2)},
        {"outside the source", Point(0, 0), Point(8, 8), Size(4, 4), Rectangle()},
        {"outside the target", Point(10, 0), Point(0, 0), Size(4, 4), Rectangle()},
        {"zero size", Point(0, 0), Point(0, 0), Size(0, 4), Rectangle()},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.pName);
        auto pDst = MakeDevice(Size(10, 10));
        pDst->DrawOutDev(c.aDest, c.aSize, c.aSrc, c.aSize, *pSrc);
        ASSERT_EQ(InkBox(*pDst, kWhite), c.aInk);
        // With nothing copied, the empty ink box has already proved the case and there are no
        // pixels to trace back.
        if (c.aInk.IsEmpty())
            continue;
        // Every changed pixel came from the matching source pixel.
        for (int32_t y = c.aInk.Top(); y <= c.aInk.Bottom(); ++y) {
            for (int32_t x = c.aInk.Left(); x <= c.aInk.Right(); ++x) {
                // Undoes the offset between target and source. The ink box shows only the outer
                // limits; this finds holes and shifted pixels within them.
                const int32_t nSx = x - c.aDest.X() + c.aSrc.X(), nSy = y - c.aDest.Y() + c.aSrc.Y();
                ASSERT_TRUE(PixelIs(*pDst, x, y, uint32_t((nSx << 8) | (nSy + 1))));
            }
        }
    }
}

TEST_F(DrawTest, DrawOutDevCopiesThePlayFieldBelowTheStatusBar) {
    auto pField = MakeDevice(Size(640, 480));
    pField->SetFillColor(Color(kBlue));
    pField->SetPen(Pen(Color(kBlue), 0, PEN_NULL));
    pField->DrawRect(Rectangle(Point(0, 0), Point(640, 480)));
    auto pWin = MakeDevice(Size(640, 480));
    const Size aSize = pField->GetOutputSizePixel();
    // The full height is passed although the copy starts at row 22, so it runs 22 rows past the
    // end of both devices. Clipping leaves rows 22 to 479, which are the 458 rows counted below.
    pWin->DrawOutDev(Point(0, 22), aSize, Point(0, 22), aSize, *pField);
    EXPECT_EQ(InkBox(*pWin, kWhite), Rectangle(0, 22, 639, 479));
    EXPECT_EQ(CountColor(*pWin, kBlue), 640 * 458);
}

TEST_F(DrawTest, DrawOutDevScalesByNearestNeighbour) {
    auto pSrc = MakeDevice(Size(2, 1));
    pSrc->GetPixelData()[0] = kRed;
    pSrc->GetPixelData()[1] = kBlue;
    auto pDst = MakeDevice(Size(4, 2));
    pDst->DrawOutDev(Point(0, 0), Size(4, 2), Point(0, 0), Size(2, 1), *pSrc);
    // Twice the width and height: target columns 0 and 1 take source column 0, columns 2 and 3
    // take column 1, and both rows take the single source row. No mixed colour may appear between
    // red and blue.
    const uint32_t aExpected[] = {kRed, kRed, kBlue, kBlue};
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_TRUE(PixelIs(*pDst, x, y, aExpected[x]));
}

TEST_F(DrawTest, DrawOutDevWithinOneDeviceHandlesOverlap) {
    auto pDev = MakeDevice(Size(1, 6));
    for (int32_t y = 0; y < 6; ++y)
        pDev->GetPixelData()[y] = uint32_t(y + 1);
    pDev->DrawOutDev(Point(0, 2), Size(1, 4), Point(0, 0), Size(1, 4), *pDev);
    // Rows 0 to 3 move down by two onto rows that are themselves still to be read. Copying from
    // the top down in place would read row 2 after it had been overwritten and give 1, 2, 1, 2, 1,
    // 2.
    const uint32_t aExpected[] = {1, 2, 1, 2, 3, 4};
    for (int32_t y = 0; y < 6; ++y)
        EXPECT_TRUE(PixelIs(*pDev, 0, y, aExpected[y]));
}

TEST_F(DrawTest, TextIsDrawnInTheFontColourWithinItsBox) {
    auto pDev = MakeDevice(Size(200, 40));
    // Starts from the device's own font and changes only the colour, so the size and face stay as
    // they were.
    Font aFont = pDev->GetFont();
    aFont.SetColor(Color(0x800000));
    pDev->SetFont(aFont);
    const String aText("Level 12");
    pDev->DrawText(Point(10, 5), aText);
    const Rectangle aInk = InkBox(*pDev, kWhite);
    // Stops here when nothing was drawn, since the limits of an empty box would say nothing about
    // where the text lies.
    ASSERT_FALSE(aInk.IsEmpty()) << "no text was drawn";
    const int32_t nWidth = pDev->GetTextWidth(aText), nHeight = pDev->GetTextHeight();
    EXPECT_GE(aInk.Left(), 10);
    EXPECT_GE(aInk.Top(), 5);
    EXPECT_LE(aInk.Right(), 10 + nWidth - 1);
    EXPECT_LE(aInk.Bottom(), 5 + nHeight - 1);
    EXPECT_GT(CountColor(*pDev, 0x800000), 20) << "full-coverage pixels carry the exact font colour";
    // Antialiased: some edge pixels lie between the font colour and the white below.
    const Size aSize = pDev->GetOutputSizePixel();
    int nBetween = 0;
    for (int32_t i = 0; i < aSize.Width() * aSize.Height(); ++i) {
        const uint32_t n = pDev->GetPixelData()[i];
        // Adds 1 for each pixel that is neither the untouched white nor the pure font colour,
        // which leaves the partly covered ones.
        nBetween += n != kWhite && n != 0x800000;
    }
    EXPECT_GT(nBetween, 0) << "expected antialiased edge pixels";
}

TEST_F(DrawTest, FontWithFillColourFillsTheTextBoxFirst) {
    auto pDev = MakeDevice(Size(200, 40));
    Font aFont = pDev->GetFont();
    aFont.SetColor(Color(kWhite));
    aFont.SetFillColor(Color(0x808080));
    pDev->SetFont(aFont);
    const String aText("0000150");
    pDev->DrawText(Point(20, 3), aText);
    const int32_t nWidth = pDev->GetTextWidth(aText), nHeight = pDev->GetTextHeight();
    ASSERT_GT(nWidth, 0);
    EXPECT_LE(nHeight, 22) << "a line must fit the 22-pixel status bar";
    // The white glyphs count as background here, so the box comes out right only if the grey fill
    // itself reaches all four sides.
    EXPECT_EQ(InkBox(*pDev, kWhite), Rectangle(Point(20, 3), Size(nWidth, nHeight)))
        << "the box is the text width by the line height";
    EXPECT_TRUE(PixelIs(*pDev, 20, 3, 0x808080));
    EXPECT_TRUE(PixelIs(*pDev, 20 + nWidth - 1, 3 + nHeight - 1, 0x808080));
    // The glyphs are white on the grey box: the box holds both colours.
    int nGrey = 0, nWhiteInside = 0;
    for (int32_t y = 3; y < 3 + nHeight; ++y)
        for (int32_t x = 20; x < 20 + nWidth; ++x) {
            const uint32_t n = pDev->GetPixel(Point(x, y));
            nGrey += n == 0x808080;
            nWhiteInside += n == kWhite;
        }
    EXPECT_GT(nGrey, 0);
    EXPECT_GT(nWhiteInside, 0) << "expected white glyph pixels inside the grey box";
}

// An opaque text is shaded once and copied when drawn again: over a run of more texts and colours than
// are kept, every draw, clipped at any edge or not, shows what drawing it once on a fresh device does.
TEST_F(DrawTest, OpaqueTextDrawnAgainShowsWhatDrawingItOnceDoes) {
    struct Draw {
        const char* pText;
        uint32_t nColor, nFill;
        Point aPos;
    };
    // The same text returns with another text colour and another fill, so a kept picture may be
    // reused only if text and both colours agree. Several places are cut by an edge of the 200 x
    // 40 device, which must not spoil what is kept for a later draw elsewhere.
    const Draw aDraws[] = {
        {"0000150", kWhite, 0x808080, Point(20, 3)},  {"Level 3", kWhite, 0x808080, Point(100, 3)},
        {"0000150", kBlack, 0x808080, Point(20, 3)},  {"0000150", kWhite, 0x404040, Point(20, 3)},
        {"0000160", kWhite, 0x808080, Point(-7, -4)}, {"Lives 2", kRed, kGreen, Point(150, 10)},
        {"Paused", kBlue, kWhite, Point(185, 20)},    {"A", kWhite, 0x808080, Point(0, 0)},
        {"Wy", kGreen, kBlack, Point(60, 25)},        {"0000170", kWhite, 0x808080, Point(20, 3)},
        {"Score", kWhite, 0x808080, Point(-3, 30)},
    };
    auto pDev = MakeDevice(Size(200, 40));
    // In the second round each text returns after ten others have been drawn, so it is shown
    // correctly whether its picture was kept or had to be made again.
    for (int nRound = 0; nRound < 2; ++nRound) {
        for (const Draw& rDraw : aDraws) {
            SCOPED_TRACE(std::string(rDraw.pText) + " round " + std::to_string(nRound));
            // Made anew for every draw, so it holds this one text only, while pDev keeps piling up
            // all of them.
            auto pOnce = MakeDevice(Size(200, 40));
            for (OutputDevice* p :
                 {static_cast<OutputDevice*>(pDev.get()), static_cast<OutputDevice*>(pOnce.get())}) {
                Font aFont = p->GetFont();
                aFont.SetColor(Color(rDraw.nColor));
                aFont.SetFillColor(Color(rDraw.nFill));
                p->SetFont(aFont);
                p->DrawText(rDraw.aPos, String(rDraw.pText));
            }
            const String aText(rDraw.pText);
            const int32_t nW = pOnce->GetTextWidth(aText), nH = pOnce->GetTextHeight();
            ASSERT_GT(nW, 0);
            int nDiffer = 0;
            // Compares only the text's own box, cut to the device: outside it pDev still shows
            // earlier texts. Inside, the fill covers everything, so what lay there before must not
            // matter. For "Paused" at x = 185 at most 15 columns are compared.
            for (int32_t y = std::max(0, rDraw.aPos.Y()); y < std::min(40, rDraw.aPos.Y() + nH); ++y)
                for (int32_t x = std::max(0, rDraw.aPos.X()); x < std::min(200, rDraw.aPos.X() + nW); ++x)
                    nDiffer += pDev->GetPixel(Point(x, y)) != pOnce->GetPixel(Point(x, y));
            EXPECT_EQ(nDiffer, 0);
        }
    }
}

TEST_F(DrawTest, TextIsClippedAndPartialRangesDrawLess) {
    auto pDev = MakeDevice(Size(30, 10));
    // Starts outside both the left and the top edge, so that only an inner part of the glyphs can
    // show, and some of it must.
    pDev->DrawText(Point(-5, -6), String("Clipped text"));
    EXPECT_FALSE(InkBox(*pDev, kWhite).IsEmpty());
    auto pA = MakeDevice(Size(200, 30));
    auto pB = MakeDevice(Size(200, 30));
    pA->DrawText(Point(0, 0), String("Score 1234"), 0, 5);
    pB->DrawText(Point(0, 0), String("Score"));
    EXPECT_EQ(std::vector<uint32_t>(pA->GetPixelData(), pA->GetPixelData() + 6000),
              std::vector<uint32_t>(pB->GetPixelData(), pB->GetPixelData() + 6000))
        << "DrawText with index 0 and length 5 draws the first five bytes only";
}

TEST_F(DrawTest, TextFarWiderThanTheDeviceShowsWhatAWideDeviceShowsThere) {
    // A line of some 2,000 characters, drawn whole on a device wide enough for all of it, and on a
    // narrow one at offsets that put its start, its middle and its end in view: the narrow device must
    // show exactly the columns of the wide one that it covers, in both fill modes.
    std::string aLine;
    // The growing number keeps the stretches of the line from being alike, so text shown at the
    // wrong offset would differ from the wide device.
    for (int i = 0; aLine.size() < 2000; ++i)
        aLine += "Wave " + std::to_string(i) + " AV To Ly. ";
    const String aText(aLine);
    for (bool bFill : {false, true}) {
        // The device is first needed only to measure the line; it gets its real size once the
        // width is known. The font has to be set before measuring.
        auto pWide = MakeDevice(Size(1, 1));
        Font aFont = pWide->GetFont();
        if (bFill)
            aFont.SetFillColor(Color(0x808080));
        pWide->SetFont(aFont);
        const int32_t nWidth = pWide->GetTextWidth(aText);
        ASSERT_GT(nWidth, 10000);
        ASSERT_LT(nWidth, 16000) << "the line must start within the range drawn exactly";
        pWide->SetOutputSizePixel(Size(nWidth + 40, 30), TRUE);
        pWide->DrawText(Point(20, 4), aText);
        for (int32_t nOffset : {0, 300, nWidth / 2, nWidth - 500, nWidth - 10}) {
            auto pNarrow = MakeDevice(Size(640, 30));
            pNarrow->SetFont(aFont);
            // Column x here is column nOffset + x of the wide device, so the text that starts at
            // 20 there starts at 20 - nOffset here.
            pNarrow->DrawText(Point(20 - nOffset, 4), aText);
            int nDiffer = 0;
            for (int32_t y = 0; y < 30; ++y)
                for (int32_t x = 0; x < 640 && nOffset + x < nWidth + 40; ++x)
                    nDiffer += pNarrow->GetPixel(Point(x, y)) != pWide->GetPixel(Point(nOffset + x, y));
            EXPECT_EQ(nDiffer, 0) << "offset " << nOffset << (bFill ? " with a fill colour" : "");
        }
    }
}

TEST_F(DrawTest, TextThatStartsFarLeftOfTheDeviceShowsItsCharactersThere) {
    // Some 200,000 characters starting 400,000 pixels left of the device: the characters at the edge show,
    // as many of them as on a device where the same kind of text starts in view.
    auto pFar = MakeDevice(Size(640, 30));
    auto pNear = MakeDevice(Size(640, 30));
    const String aText(std::string(200000, 'o'));
    const int32_t nCharW = pFar->GetTextWidth(String("oooooooooo")) / 10;
    ASSERT_GT(nCharW, 0);
    // Dividing and multiplying again rounds the start to a whole number of characters, so that one
    // begins at about x = 0 as on the near device. With a width of 7 it is -57142 * 7 = -399994.
    pFar->DrawText(Point(-400000 / nCharW * nCharW, 4), aText);
    pNear->DrawText(Point(0, 4), String(std::string(200, 'o')));
    const int nFarInk = 640 * 30 - CountColor(*pFar, kWhite),
              nNearInk = 640 * 30 - CountColor(*pNear, kWhite);
    // The amounts of ink are compared, not the pixels, with a tenth of leeway on either side: the
    // lower bound catches missing characters, the upper one characters crowded together.
    EXPECT_GT(nFarInk, nNearInk * 9 / 10);
    EXPECT_LT(nFarInk, nNearInk * 11 / 10);
}

TEST_F(DrawTest, TextOutsideTheDeviceDrawsNothing) {
    auto pDev = MakeDevice(Size(100, 30));
    const String aText(std::string(200000, 'W'));
    const int32_t nWidth = pDev->GetTextWidth(aText);
    // Just below the device, above it, just right of it, and so far left that the text ends 50
    // pixels before the edge. All four go to one device, so ink from any of them spoils the count.
    for (const Point& rPos : {Point(0, 30), Point(0, -40), Point(100, 0), Point(-nWidth - 50, 0)})
        pDev->DrawText(rPos, aText);
    EXPECT_EQ(CountColor(*pDev, kWhite), 100 * 30);
}

TEST_F(DrawTest, ClassNameIsTheMostDerivedClass) {
    // A class local to the test that adds nothing to Window but its own name, so the name found
    // can only come from the object's actual type.
    struct ScoreBar : Window {
        using Window::Window;
    };
    auto pDev = MakeDevice(Size(1, 1));
    ScoreBar aBar(&maRefWindow, 8);
    EXPECT_EQ(pDev->GetClassName(), "VirtualDevice");
    EXPECT_EQ(maRefWindow.GetClassName(), "Window");
    // Asks only that the name contain ScoreBar, so whatever else a name for a class declared
    // inside a function carries does not matter.
    EXPECT_NE(aBar.GetClassName().find("ScoreBar"), std::string::npos) << aBar.GetClassName();
}
