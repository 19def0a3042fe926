// Texts on a device: only what can show is rasterised, an opaque text paints its line box, and a text
// drawn again where it still stands writes nothing.
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <string_view>

#include "LoopContext.h"
#include "OutputDeviceInternal.h"
#include "PixelSpans.h"
#include "toolkit/Application.h"
#include "toolkit/ToolkitObserver.h"

namespace {

// A text that starts left of the device is drawn from its start while that start lies within this many
// pixels, so that it shows exactly as it would on a wider device.
constexpr int64_t kExactLeft = 16384;

// Cuts a byte range of UTF-8 back to whole characters, so that a partial sequence is never drawn.
std::string Utf8Slice(const std::string& rText, uint16_t nIndex, uint16_t nLen) {
    if (nIndex >= rText.size())
        return {};
    size_t nEnd = nLen == 0xFFFF ? rText.size() : std::min(rText.size(), size_t(nIndex) + nLen);
    size_t nStart = nIndex;
    while (nStart < nEnd && (uint8_t(rText[nStart]) & 0xC0) == 0x80)
        ++nStart;
    if (nEnd < rText.size()) {
        while (nEnd > nStart && (uint8_t(rText[nEnd]) & 0xC0) == 0x80)
            --nEnd;
    }
    return rText.substr(nStart, nEnd - nStart);
}

// The characters [rBegin, rEnd) of rAll that can show on a device nWidth wide when the text's line box
// starts at rPos, and where the first of them goes (rAt). Right of the device only the characters up to
// its edge count, with a margin of nMargin pixels for glyphs that reach beyond their advance; a text that
// starts more than kExactLeft pixels left of the device is drawn from the characters near the edge,
// placed where the sum of the advances puts them (within a pixel or two of where the whole line would).
void VisibleChars(FontRaster& rFonts, const Font& rFont, const std::string& rAll, const Point& rPos,
                  int32_t nWidth, int32_t nMargin, size_t& rBegin, size_t& rEnd, Point& rAt) {
    const int64_t nTo = int64_t(nWidth) - rPos.X() + nMargin;
    rEnd = rFonts.CharsBefore(rFont.GetFamily(), rFont.GetPixelHeight(), rAll,
                              int32_t(std::min<int64_t>(nTo, INT32_MAX)));
    rBegin = 0;
    rAt = rPos;
    const int64_t nLeft = -int64_t(rPos.X()); // how far the text starts left of the device
    if (nLeft > kExactLeft) {
        const std::string_view aVisible = std::string_view(rAll).substr(0, rEnd);
        rBegin =
            rFonts.CharsBefore(rFont.GetFamily(), rFont.GetPixelHeight(), aVisible, int32_t(nLeft - nMargin));
        rAt.X() += rFonts.Advance(rFont.GetFamily(), rFont.GetPixelHeight(), aVisible.substr(0, rBegin));
    }
}

} // namespace

int32_t OutputDevice::GetTextWidth(const String& rText) const {
    return LoopContext::Get().GetFonts().TextWidth(maFont.GetFamily(), maFont.GetPixelHeight(), rText.str());
}

int32_t OutputDevice::GetTextHeight() const {
    return LoopContext::Get().GetFonts().LineHeight(maFont.GetFamily(), maFont.GetPixelHeight());
}

void OutputDevice::DrawText(const Point& rPos, const String& rText, uint16_t nIndex, uint16_t nLen) {
    const String aText((nIndex == 0 && nLen == 0xFFFF) ? rText.str() : Utf8Slice(rText.str(), nIndex, nLen));
    if (ToolkitObserver* pObserver = Application::GetObserver())
        pObserver->OnDrawText(*this, rPos, maFont.GetColor(), aText);
    if (aText.IsEmpty())
        return;
    Internal& r = In();
    r.BeforeWrite();
    if (r.DrawTextNow(rPos, aText.str()))
        ImplChanged();
}

bool OutputDevice::Internal::DrawTextNow(const Point& rPos, const std::string& rAll) {
    const Font& rFont = mrDev.maFont;
    const Size aSize = mrDev.maSize;
    const int32_t nLineH = mrDev.GetTextHeight();
    if (int64_t(rPos.Y()) + nLineH <= 0 || rPos.Y() >= aSize.Height() || rPos.X() >= aSize.Width())
        return false;
    const TextLook aLook{rFont.GetFamily(), rAll, rFont.GetPixelHeight(), rFont.GetFillColor().GetColor(),
                         rFont.GetColor().GetColor()};
    if (mbTracking && !rFont.IsTransparent() && maTexts.Stands(aLook, rPos))
        return true;

    FontRaster& rFonts = LoopContext::Get().GetFonts();
    size_t nBegin = 0, nEnd = 0;
    Point aAt;
    VisibleChars(rFonts, rFont, rAll, rPos, aSize.Width(), 2 * std::max(nLineH, rFont.GetPixelHeight()),
                 nBegin, nEnd, aAt);
    if (nEnd <= nBegin)
        return false;
    const bool bWhole = nBegin == 0 && nEnd >= rAll.size();
    FontRaster::TextRun aRun;
    if (!rFonts.Render(rFont.GetFamily(), rFont.GetPixelHeight(),
                       bWhole ? rAll : rAll.substr(nBegin, nEnd - nBegin), aRun))
        return false;
    return PaintText(rPos, aAt, aLook, bWhole, aRun);
}

bool OutputDevice::Internal::PaintText(const Point& rPos, const Point& aPos, const TextLook& rLook,
                                       bool bWhole, const FontRaster::TextRun& rRun) {
    const int32_t nW = mrDev.maSize.Width(), nH = mrDev.maSize.Height();
    int32_t nX0, nX1;
    if (!ClipSpan(aPos.X(), rRun.nWidth, nW, nX0, nX1))
        return false;
    // An opaque font first fills the line box; its glyph pixels there then depend on their coverage only,
    // and are taken from a table of the 256 shades between the two colours. Glyph rows outside the line
    // box blend with what the device holds.
    int32_t nFY0 = 0, nFY1 = 0, nGY0 = 0, nGY1 = 0;
    const bool bFill =
        !mrDev.maFont.IsTransparent() && ClipSpan(aPos.Y(), mrDev.GetTextHeight(), nH, nFY0, nFY1);
    const bool bGlyphRows = ClipSpan(aPos.Y(), rRun.nHeight, nH, nGY0, nGY1);
    auto aRow = [&](int32_t y) {
        return maPixels.data() + size_t(y) * nW + nX0;
    };
    const size_t nFirst = size_t(nX0 - aPos.X());
    auto aCoverage = [&](int32_t y) {
        return rRun.pCoverage + size_t(y - aPos.Y()) * rRun.nWidth + nFirst;
    };
    if (bFill) {
        // A whole text is shaded once and then copied; a part of one (cut at the device's edge) is
        // shaded where it is drawn.
        const uint32_t* pShaded = bGlyphRows && bWhole
                                      ? maTexts.ShadedRun(rLook, rRun.pCoverage, rRun.nWidth, rRun.nHeight)
                                      : nullptr;
        const uint32_t* pShades = pShaded ? nullptr : maTexts.Shades(rLook.nFill, rLook.nColor);
        for (int32_t y = nFY0; y < nFY1; ++y) {
            if (!bGlyphRows || y < nGY0 || y >= nGY1)
                PixelSpans::Fill(aRow(y), nX1 - nX0, rLook.nFill);
            else if (pShaded)
                std::memcpy(aRow(y), pShaded + size_t(y - aPos.Y()) * size_t(rRun.nWidth) + nFirst,
                            size_t(nX1 - nX0) * sizeof(uint32_t));
            else
                PixelSpans::Shade(aRow(y), aCoverage(y), nX1 - nX0, pShades);
        }
        Mark(nX0, nX1, nFY0, nFY1);
    }
    if (bGlyphRows) {
        for (int32_t y = nGY0; y < nGY1; ++y) {
            if (!bFill || y < nFY0 || y >= nFY1)
                PixelSpans::BlendCoverage(aRow(y), aCoverage(y), nX1 - nX0, rLook.nColor);
        }
        Mark(nX0, nX1, nGY0, nGY1);
    }
    // Drawn again, a text that blends with nothing leaves every pixel as it is.
    if (bFill && mbTracking && (!bGlyphRows || (nGY0 >= nFY0 && nGY1 <= nFY1)))
        maTexts.NoteStanding(rLook, rPos, nX0, nX1, nFY0, nFY1);
    return bFill || bGlyphRows;
}
