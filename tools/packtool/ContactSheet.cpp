/*
 * Draws the bitmaps of a resource manager as labelled cells on a virtual device and returns a copy
 * of its pixels. One pass measures each picture and its label, a second places the cells in rows
 * and so finds the size of the sheet, and a third draws them. The font has to be set before the
 * first pass, since cell widths and row heights depend on the text measured with it.
 */
#include "tools/packtool/ContactSheet.h"

#include <algorithm>
#include <vector>

#include "toolkit/Color.h"
#include "toolkit/Font.h"
#include "toolkit/Image.h"
#include "toolkit/OutputDevice.h"
#include "toolkit/ResMgr.h"
#include "toolkit/String.h"
#include "toolkit/VirtualDevice.h"
#include "toolkit/Wallpaper.h"

namespace {

constexpr int32_t kMargin = 16;
constexpr int32_t kGap = 20;
constexpr int32_t kLabelGap = 4;
constexpr int32_t kRowWidth = 1280; // rows wrap here unless a single picture is wider
constexpr int32_t kChecker = 8;
constexpr uint32_t kBackground = 0x202830;
constexpr uint32_t kCheckerDark = 0x787878;
constexpr uint32_t kCheckerLight = 0x989898;
constexpr uint32_t kLabelColor = 0xF0F0F0;

struct Cell {
    uint16_t nId;
    // Borrowed, not copied, so the resource manager's bitmaps must stay in place while the sheet
    // is drawn.
    const Bitmap* pBitmap;
    String aLabel;
    int32_t nWidth; // of the picture as drawn
    int32_t nHeight;
    // The wider of picture and label, so that a long label under a small picture does not run into
    // the next cell.
    int32_t nCellWidth;
    int32_t nX = 0;
    int32_t nY = 0;
};

Bitmap Enlarge(const Bitmap& rBitmap, int32_t nZoom) {
    const Size aSize = rBitmap.GetSizePixel();
    const int32_t nW = aSize.Width() * nZoom;
    const int32_t nH = aSize.Height() * nZoom;
    std::vector<uint32_t> aPixels(size_t(nW) * size_t(nH));
    // Each source pixel fills a square: at zoom 3, columns 3 to 5 read source column 1.
    for (int32_t y = 0; y < nH; ++y)
        for (int32_t x = 0; x < nW; ++x)
            aPixels[size_t(y) * nW + x] = rBitmap.GetPixel(x / nZoom, y / nZoom);
    return Bitmap(Size(nW, nH), std::move(aPixels));
}

} // namespace

Bitmap DrawContactSheet(const ResMgr& rMgr, int32_t nZoom) {
    // A zoom below 1 counts as 1, which keeps it from giving pictures an empty or negative size.
    nZoom = std::max(nZoom, 1);
    OutputDevice aReference;
    VirtualDevice aSheet(aReference);
    Font aFont;
    aFont.SetColor(Color(kLabelColor));
    aSheet.SetFont(aFont);
    const int32_t nTextHeight = aSheet.GetTextHeight();

    std::vector<Cell> aCells;
    for (const auto& [nId, rBitmap] : rMgr.GetBitmaps()) {
        const Size aSize = rBitmap.GetSizePixel();
        // The label reads like "12  32 x 16", with the size before enlarging.
        String aLabel = String(int(nId));
        aLabel += "  ";
        aLabel += String(int(aSize.Width()));
        aLabel += " x ";
        aLabel += String(int(aSize.Height()));
        const int32_t nW = aSize.Width() * nZoom;
        const int32_t nH = aSize.Height() * nZoom;
        aCells.push_back({nId, &rBitmap, aLabel, nW, nH, std::max(nW, aSheet.GetTextWidth(aLabel))});
    }

    // Flow the cells into rows; a row is as high as its tallest picture plus the label line.
    int32_t nSheetWidth = kMargin * 2;
    int32_t nX = kMargin;
    int32_t nY = kMargin;
    int32_t nRowHeight = 0;
    for (Cell& rCell : aCells) {
        // The limit is 1280 - 16 = 1264: a cell 300 wide stays at x = 960 but wraps at x = 980.
        // The first cell of a row is never wrapped, as it would fit no better in the next row and
        // would leave this one empty.
        if (nX > kMargin && nX + rCell.nCellWidth > kRowWidth - kMargin) {
            nX = kMargin;
            nY += nRowHeight + kGap;
            nRowHeight = 0;
        }
        rCell.nX = nX;
        rCell.nY = nY;
        nX += rCell.nCellWidth + kGap;
        nRowHeight = std::max(nRowHeight, rCell.nHeight + kLabelGap + nTextHeight);
        nSheetWidth = std::max(nSheetWidth, rCell.nX + rCell.nCellWidth + kMargin);
    }
    // nY moves on only when a row wraps, so the last row's height is added here. Without any
    // bitmaps the sheet is just its margins, 32 x 32.
    const int32_t nSheetHeight = nY + nRowHeight + kMargin;

    aSheet.SetBackground(Wallpaper(Color(kBackground)));
    aSheet.SetOutputSizePixel(Size(nSheetWidth, nSheetHeight), TRUE);
    uint32_t* pPixels = aSheet.GetPixelData();
    for (const Cell& rCell : aCells) {
        // The checker goes in first, so that it shows through the white pixels of the image drawn
        // over it. Its squares count from the picture's own corner: pixel (0, 0) is dark, (8, 0)
        // light and (8, 8) dark again.
        for (int32_t y = 0; y < rCell.nHeight; ++y)
            for (int32_t x = 0; x < rCell.nWidth; ++x)
                pPixels[size_t(rCell.nY + y) * nSheetWidth + rCell.nX + x] =
                    ((x / kChecker + y / kChecker) % 2) ? kCheckerLight : kCheckerDark;
        const Image aImage(Enlarge(*rCell.pBitmap, nZoom), Color(COL_WHITE));
        aSheet.DrawImage(Point(rCell.nX, rCell.nY), aImage);
        aSheet.DrawText(Point(rCell.nX, rCell.nY + rCell.nHeight + kLabelGap), rCell.aLabel);
    }
    // Copied out because the device, and its pixels with it, goes away on return.
    const uint32_t* pData = aSheet.GetPixelData();
    return Bitmap(Size(nSheetWidth, nSheetHeight),
                  std::vector<uint32_t>(pData, pData + size_t(nSheetWidth) * nSheetHeight));
}
