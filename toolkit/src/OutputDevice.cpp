#include "toolkit/OutputDevice.h"

#include <cxxabi.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <string_view>
#include <typeinfo>

#include "LoopContext.h"
#include "PixelSpans.h"
#include "media/FontRaster.h"
#include "toolkit/Application.h"
#include "toolkit/Image.h"
#include "toolkit/ToolkitObserver.h"

namespace {

// The part of [nFrom, nFrom + nLen) that lies in [0, nLimit); false when nothing does.
bool ClipSpan(int64_t nFrom, int64_t nLen, int64_t nLimit, int32_t& rStart, int32_t& rEnd) {
    const int64_t nStart = std::max<int64_t>(nFrom, 0);
    const int64_t nEnd = std::min<int64_t>(nFrom + nLen, nLimit);
    if (nStart >= nEnd)
        return false;
    rStart = int32_t(nStart);
    rEnd = int32_t(nEnd);
    return true;
}

// Damage is kept in chunks of 1 << kChunkShift pixels of a row, 64 chunks to a mask word.
constexpr int32_t kChunkShift = 5;

int32_t MaskWords(int32_t nWidth) {
    const int32_t nChunks = (nWidth + (1 << kChunkShift) - 1) >> kChunkShift;
    return (nChunks + 63) / 64;
}

// The bits of chunks nFrom to nTo (inclusive) of one word, 0 <= nFrom <= nTo <= 63.
inline uint64_t ChunkBits(int32_t nFrom, int32_t nTo) {
    return (~uint64_t(0) >> (63 - (nTo - nFrom))) << nFrom;
}

// Calls rFunc(nX0, nX1) for each run of marked chunks in the nWords words at pWords, as pixel columns
// [nX0, nX1) cut at nWidth.
template <typename F>
inline void ForEachRun(const uint64_t* pWords, int32_t nWords, int32_t nWidth, F&& rFunc) {
    for (int32_t k = 0; k < nWords; ++k) {
        uint64_t nBits = pWords[k];
        while (nBits) {
            const int32_t nAt = __builtin_ctzll(nBits);
            const uint64_t nRest = ~(nBits >> nAt);
            const int32_t nRun = nRest ? __builtin_ctzll(nRest) : 64 - nAt;
            const int32_t nFirst = k * 64 + nAt;
            rFunc(nFirst << kChunkShift, std::min(nWidth, (nFirst + nRun) << kChunkShift));
            nBits = nAt + nRun >= 64 ? 0 : nBits & (~uint64_t(0) << (nAt + nRun));
        }
    }
}

// How many rows ahead the short fill and copy ask for the lines they will touch. Their runs jump from
// row to row, which the processor's own prefetching does not follow, so each run would otherwise
// start with a wait for its first line.
constexpr int32_t kPrefetchRows = 3;

// Asks for the lines of the pixels [nX0, nX1) of pRow, for reading or (bWrite) for writing.
inline void PrefetchSpan(const uint32_t* pRow, int32_t nX0, int32_t nX1, bool bWrite) {
    const char* p = reinterpret_cast<const char*>(pRow + nX0);
    const char* const pEnd = reinterpret_cast<const char*>(pRow + nX1);
    for (; p < pEnd; p += 64) {
        if (bWrite)
            __builtin_prefetch(p, 1);
        else
            __builtin_prefetch(p, 0);
    }
}

// Sets the bits of rows [nY0, nY1) in a row summary.
inline void SetRows(uint64_t* pWords, int32_t nY0, int32_t nY1) {
    for (int32_t y = nY0; y < nY1;) {
        const int32_t nBit = y & 63, nCount = std::min(64 - nBit, nY1 - y);
        pWords[y >> 6] |= (~uint64_t(0) >> (64 - nCount)) << nBit;
        y += nCount;
    }
}

inline bool HasRow(const uint64_t* pWords, int32_t y) {
    return (pWords[y >> 6] >> (y & 63)) & 1;
}

// Calls rFunc(y) for each row set in the nWords words of a row summary, top to bottom.
template <typename F>
inline void ForEachRow(const uint64_t* pWords, int32_t nWords, F&& rFunc) {
    for (int32_t k = 0; k < nWords; ++k) {
        for (uint64_t nBits = pWords[k]; nBits; nBits &= nBits - 1)
            rFunc(k * 64 + __builtin_ctzll(nBits));
    }
}

uint64_t NewDeviceId() {
    static std::atomic<uint64_t> gnNext{1};
    return gnNext.fetch_add(1, std::memory_order_relaxed);
}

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

} // namespace

OutputDevice::OutputDevice() : mnId(NewDeviceId()) {}
OutputDevice::~OutputDevice() {
    // A window's pending copy from here is made while the pixels and the frame still exist.
    if (mpCopyTarget)
        mpCopyTarget->ImplMakePendingCopy();
    if (maPending.pSrc)
        maPending.pSrc->mpCopyTarget = nullptr;
    ImplSetDeferring(false);
}

void OutputDevice::EnableDamageTracking(bool bEnable) {
    ImplBeforeWrite();
    mbTracking = bEnable;
    ImplForget();
}

const uint32_t* OutputDevice::ImplShades(uint32_t nFill, uint32_t nColor) {
    if (!mbShades || mnShadesFill != nFill || mnShadesColor != nColor) {
        maShades[0] = nFill;
        for (uint32_t a = 1; a < 255; ++a)
            maShades[a] = PixelSpans::Blend(nFill, nColor, a);
        maShades[255] = nColor;
        mnShadesFill = nFill;
        mnShadesColor = nColor;
        mbShades = true;
    }
    return maShades;
}

const uint32_t* OutputDevice::ImplShadedRun(const std::string& rFamily, int32_t nPixelHeight,
                                            const std::string& rText, const uint8_t* pCoverage,
                                            int32_t nWidth, int32_t nHeight, uint32_t nFill,
                                            uint32_t nColor) {
    ++mnShadedClock;
    ShadedRun* pOldest = nullptr;
    for (ShadedRun& rKept : maShadedRuns) {
        if (rKept.nFill == nFill && rKept.nColor == nColor && rKept.nPixelHeight == nPixelHeight &&
            rKept.nWidth == nWidth && rKept.nHeight == nHeight && rKept.aText == rText &&
            rKept.aFamily == rFamily) {
            rKept.nUsed = mnShadedClock;
            return rKept.aPixels.data();
        }
        if (!pOldest || rKept.nUsed < pOldest->nUsed)
            pOldest = &rKept;
    }
    // The oldest is taken over (its buffers reused) once all places are taken.
    if (maShadedRuns.size() < kShadedRuns) {
        maShadedRuns.emplace_back();
        pOldest = &maShadedRuns.back();
    }
    ShadedRun& rNew = *pOldest;
    rNew.aFamily = rFamily;
    rNew.aText = rText;
    rNew.nPixelHeight = nPixelHeight;
    rNew.nWidth = nWidth;
    rNew.nHeight = nHeight;
    rNew.nFill = nFill;
    rNew.nColor = nColor;
    rNew.nUsed = mnShadedClock;
    const size_t nCount = size_t(nWidth) * size_t(nHeight);
    rNew.aPixels.resize(nCount);
    const uint32_t* pShades = ImplShades(nFill, nColor);
    for (size_t i = 0; i < nCount; ++i)
        rNew.aPixels[i] = pShades[pCoverage[i]];
    return rNew.aPixels.data();
}

void OutputDevice::ImplMark(int32_t nX0, int32_t nX1, int32_t nY0, int32_t nY1) {
    ++mnWrites;
    if (mnStandingTexts)
        ImplForgetTextsIn(nX0, nX1, nY0, nY1);
    if (nX0 < nX1 && nY0 < nY1)
        SetRows(maWrittenRows.data(), nY0, nY1);
    // With neither short way open, the marks are of no use: the next whole fill and the next copy out
    // go the full way and set them afresh (a window that is only copied to stays here).
    if (nX0 >= nX1 || nY0 >= nY1 || (!mbUniform && maCopyOut.nTarget == 0))
        return;
    SetRows(maRows.data(), nY0, nY1);
    SetRows(maRows.data() + mnRowWords, nY0, nY1);
    const int32_t nC0 = nX0 >> kChunkShift, nC1 = (nX1 - 1) >> kChunkShift;
    const size_t nStride = 2 * size_t(mnMaskWords);
    uint64_t* pRow = maDamage.data() + size_t(nY0) * nStride;
    if (mnMaskWords == 1) {
        const uint64_t nBits = ChunkBits(nC0, nC1);
        for (int32_t y = nY0; y < nY1; ++y, pRow += 2) {
            pRow[0] |= nBits;
            pRow[1] |= nBits;
        }
        return;
    }
    for (int32_t y = nY0; y < nY1; ++y, pRow += nStride) {
        for (int32_t k = nC0 / 64; k <= nC1 / 64; ++k) {
            const uint64_t nBits =
                ChunkBits(std::max(nC0, k * 64) - k * 64, std::min(nC1, k * 64 + 63) - k * 64);
            pRow[k] |= nBits;
            pRow[mnMaskWords + k] |= nBits;
        }
    }
}

void OutputDevice::ImplFillWhole(uint32_t nColor) {
    ++mnWrites;
    ImplForgetTexts();
    const int32_t nW = maSize.Width(), nH = maSize.Height();
    const size_t nStride = 2 * size_t(mnMaskWords);
    uint32_t* pPix = maPixels.data();
    if (mbTracking && mbUniform && mnUniformColor == nColor) {
        // Only what was drawn since the last whole fill differs from it; it is now to be copied out too.
        uint64_t* const pFillRows = maRows.data();
        uint64_t* const pCopyRows = pFillRows + mnRowWords;
        ForEachRow(pFillRows, mnRowWords, [&](int32_t y) {
            uint64_t* pRow = maDamage.data() + size_t(y) * nStride;
            uint32_t* pLine = pPix + size_t(y) * nW;
            ForEachRun(pRow, mnMaskWords, nW,
                       [&](int32_t nX0, int32_t nX1) { PixelSpans::Fill(pLine + nX0, nX1 - nX0, nColor); });
            for (int32_t k = 0; k < mnMaskWords; ++k) {
                pRow[mnMaskWords + k] |= pRow[k];
                pRow[k] = 0;
            }
        });
        for (int32_t k = 0; k < mnRowWords; ++k) {
            pCopyRows[k] |= pFillRows[k];
            maWrittenRows[size_t(k)] |= pFillRows[k];
            pFillRows[k] = 0;
        }
        return;
    }
    PixelSpans::FillRows(pPix, nW, nH, nW, nColor);
    mbAllWritten = true;
    const int32_t nChunks = (nW + (1 << kChunkShift) - 1) >> kChunkShift;
    for (int32_t y = 0; y < nH; ++y) {
        uint64_t* pRow = maDamage.data() + size_t(y) * nStride;
        for (int32_t k = 0; k < mnMaskWords; ++k) {
            pRow[k] = 0;
            pRow[mnMaskWords + k] = ChunkBits(0, std::min(nChunks - k * 64, 64) - 1);
        }
    }
    std::fill(maRows.begin(), maRows.begin() + mnRowWords, uint64_t(0));
    SetRows(maRows.data() + mnRowWords, 0, nH);
    mbUniform = true;
    mnUniformColor = nColor;
}

bool OutputDevice::ImplTextStands(const Point& rPos, const std::string& rText) const {
    if (!mnStandingTexts || maFont.IsTransparent() || !mbTracking)
        return false;
    const uint32_t nFill = maFont.GetFillColor().GetColor(), nColor = maFont.GetColor().GetColor();
    for (const StandingText& r : maStandingTexts) {
        if (r.bStands && r.aPos == rPos && r.nPixelHeight == maFont.GetPixelHeight() && r.nFill == nFill &&
            r.nColor == nColor && r.aText == rText && r.aFamily == maFont.GetFamily())
            return true;
    }
    return false;
}

void OutputDevice::ImplNoteText(const Point& rPos, const std::string& rText, int32_t nX0, int32_t nX1,
                                int32_t nY0, int32_t nY1) {
    if (!mbTracking)
        return;
    StandingText* pFree = nullptr;
    for (StandingText& r : maStandingTexts) {
        if (!r.bStands) {
            pFree = &r;
            break;
        }
    }
    if (!pFree) {
        if (maStandingTexts.size() >= kStandingTexts)
            return; // all places taken by texts that still stand
        pFree = &maStandingTexts.emplace_back();
    }
    // Assigned in place, so that the strings keep their buffers.
    pFree->aFamily = maFont.GetFamily();
    pFree->aText = rText;
    pFree->nPixelHeight = maFont.GetPixelHeight();
    pFree->nFill = maFont.GetFillColor().GetColor();
    pFree->nColor = maFont.GetColor().GetColor();
    pFree->aPos = rPos;
    pFree->nX0 = nX0;
    pFree->nX1 = nX1;
    pFree->nY0 = nY0;
    pFree->nY1 = nY1;
    pFree->bStands = true;
    ++mnStandingTexts;
}

void OutputDevice::ImplForgetTextsIn(int32_t nX0, int32_t nX1, int32_t nY0, int32_t nY1) {
    for (StandingText& r : maStandingTexts) {
        if (r.bStands && r.nX0 < nX1 && nX0 < r.nX1 && r.nY0 < nY1 && nY0 < r.nY1) {
            r.bStands = false;
            --mnStandingTexts;
        }
    }
}

void OutputDevice::SetFillColor(const Color& rColor) {
    maFillBrush = Brush(rColor, BRUSH_SOLID);
}

void OutputDevice::SetBackground() {
    mbHasBackground = false;
}

void OutputDevice::SetBackground(const Wallpaper& rWallpaper) {
    mbHasBackground = true;
    maBackground = rWallpaper.GetColor();
}

void OutputDevice::SetBackgroundBrush(const Brush& rBrush) {
    mbHasBackground = !rBrush.IsTransparent();
    maBackground = rBrush.GetColor();
}

void OutputDevice::Erase() {
    if (!mbHasBackground || maPixels.empty())
        return;
    ImplBeforeWrite();
    ImplFillWhole(maBackground.GetColor());
    ImplChanged();
}

bool OutputDevice::ImplSetSize(const Size& rSize) {
    if (rSize.Width() < 0 || rSize.Height() < 0)
        return false;
    if (rSize == maSize)
        return true;
    ImplBeforeWrite();
    // The overlap keeps its pixels; what is new is white.
    PixelBuffer aNew(size_t(rSize.Width()) * size_t(rSize.Height()), COL_WHITE);
    const int32_t nCopyW = std::min(rSize.Width(), maSize.Width());
    const int32_t nCopyH = std::min(rSize.Height(), maSize.Height());
    for (int32_t y = 0; y < nCopyH; ++y)
        std::memcpy(&aNew[size_t(y) * rSize.Width()], &maPixels[size_t(y) * maSize.Width()],
                    size_t(nCopyW) * sizeof(uint32_t));
    maPixels.swap(aNew);
    maSize = rSize;
    mnMaskWords = MaskWords(rSize.Width());
    maDamage.assign(size_t(rSize.Height()) * 2 * size_t(mnMaskWords), 0);
    mnRowWords = (rSize.Height() + 63) / 64;
    maRows.assign(2 * size_t(mnRowWords), 0);
    maWrittenRows.assign(size_t(mnRowWords), 0);
    ImplForget();
    ImplChanged();
    return true;
}

void OutputDevice::DrawRect(const Rectangle& rRect) {
    if (rRect.IsEmpty() || ImplDeferRect(rRect))
        return;
    ImplBeforeWrite();
    if (ImplDrawRectNow(rRect, true))
        ImplChanged();
}

bool OutputDevice::ImplDrawRectNow(const Rectangle& rRect, bool bDraw) {
    const int64_t nLeft = std::min(rRect.Left(), rRect.Right());
    const int64_t nRight = std::max(rRect.Left(), rRect.Right());
    const int64_t nTop = std::min(rRect.Top(), rRect.Bottom());
    const int64_t nBottom = std::max(rRect.Top(), rRect.Bottom());
    const int32_t nW = maSize.Width();
    uint32_t* pPix = maPixels.data();
    bool bDrawn = false;

    // Fills the inclusive span [x0, x1] x [y0, y1], clipped to the device.
    auto aFill = [&](int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t nColor) {
        int32_t nX0, nX1, nY0, nY1;
        if (!ClipSpan(x0, x1 - x0 + 1, nW, nX0, nX1) || !ClipSpan(y0, y1 - y0 + 1, maSize.Height(), nY0, nY1))
            return;
        bDrawn = true;
        if (!bDraw)
            return;
        if (nX0 == 0 && nY0 == 0 && nX1 == nW && nY1 == maSize.Height())
            ImplFillWhole(nColor);
        else {
            PixelSpans::FillRows(pPix + size_t(nY0) * nW + nX0, nX1 - nX0, nY1 - nY0, nW, nColor);
            ImplMark(nX0, nX1, nY0, nY1);
        }
    };

    if (!maFillBrush.IsTransparent())
        aFill(nLeft, nTop, nRight, nBottom, maFillBrush.GetColor().GetColor());
    if (maPen.GetStyle() != PEN_NULL) {
        const int64_t nPenW = std::max<int64_t>(1, maPen.GetWidth());
        const uint32_t nColor = maPen.GetColor().GetColor();
        const int64_t nInTop = std::min(nBottom, nTop + nPenW - 1);
        const int64_t nInBottom = std::max(nTop, nBottom - nPenW + 1);
        aFill(nLeft, nTop, nRight, nInTop, nColor);
        aFill(nLeft, nInBottom, nRight, nBottom, nColor);
        aFill(nLeft, nTop, std::min(nRight, nLeft + nPenW - 1), nBottom, nColor);
        aFill(std::max(nLeft, nRight - nPenW + 1), nTop, nRight, nBottom, nColor);
    }
    return bDrawn;
}

void OutputDevice::DrawImage(const Point& rPos, const Image* pImage, uint16_t nStyle) {
    if (pImage)
        DrawImage(rPos, *pImage, nStyle);
}

void OutputDevice::DrawImage(const Point& rPos, const Image& rImage, uint16_t /*nStyle*/) {
    // What does not paint changes nothing, held back or not.
    const int nPaints = ImplDrawImageNow(rPos, rImage, false);
    if (nPaints == 2) {
        if (mbDeferring && ImplMayDefer() && !ImplCurrentFrameWanted()) {
            DeferredOp aOp;
            aOp.eKind = DeferredOp::Kind::Image;
            aOp.aPos = rPos;
            aOp.pImage = &rImage;
            maDeferred.push_back(aOp);
        } else {
            ImplBeforeWrite();
            ImplDrawImageNow(rPos, rImage, true);
        }
    }
    if (nPaints != 0)
        ImplChanged();
}

int OutputDevice::ImplDrawImageNow(const Point& rPos, const Image& rImage, bool bDraw) {
    const Bitmap& rBmp = rImage.GetBitmap();
    if (rBmp.IsEmpty())
        return 0;
    // Only the box of the image's painted pixels is visited, and of each row only its painted span.
    const int32_t nSrcW = rBmp.GetSizePixel().Width();
    const int64_t nLeft = int64_t(rPos.X()) + rImage.GetOpaqueLeft();
    const int64_t nTop = int64_t(rPos.Y()) + rImage.GetOpaqueTop();
    int32_t nX0, nX1, nY0, nY1;
    if (!ClipSpan(nLeft, rImage.GetOpaqueRight() - rImage.GetOpaqueLeft(), maSize.Width(), nX0, nX1) ||
        !ClipSpan(nTop, rImage.GetOpaqueBottom() - rImage.GetOpaqueTop(), maSize.Height(), nY0, nY1)) {
        // Clipped away or wholly transparent: nothing changes, but a visible image still counts as drawn.
        int32_t nA, nB, nC, nD;
        return ClipSpan(rPos.X(), nSrcW, maSize.Width(), nA, nB) &&
                       ClipSpan(rPos.Y(), rBmp.GetSizePixel().Height(), maSize.Height(), nC, nD)
                   ? 1
                   : 0;
    }
    if (!bDraw)
        return 2;
    const int32_t nFirstRow = nY0 - rPos.Y();
    PixelSpans::ImageRows aRows;
    aRows.pDest = maPixels.data() + size_t(nY0) * maSize.Width();
    aRows.nDestStride = size_t(maSize.Width());
    aRows.pSrc = rBmp.GetPixels().data() + size_t(nFirstRow) * nSrcW;
    aRows.nSrcStride = size_t(nSrcW);
    aRows.pSpans = rImage.GetOpaqueSpans() + 2 * size_t(nFirstRow);
    aRows.nRows = nY1 - nY0;
    aRows.nImageX = rPos.X();
    aRows.nFrom = nX0;
    aRows.nTo = nX1;
    aRows.nKey = rImage.GetTransparentColor().GetColor();
    PixelSpans::DrawImageRows(aRows);
    ImplMark(nX0, nX1, nY0, nY1);
    return 2;
}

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
    ImplBeforeWrite();

    // Only what can show is rasterised: nothing for a line above, below or right of the device, and for
    // a text that runs past the device's right edge only its characters up to there, with a margin of two
    // line heights for glyphs that reach beyond their advance. A text that starts left of the device is
    // drawn from its start while that start lies within kExactLeft pixels, so that it shows exactly as
    // it would on a wider device; beyond that, from the characters near the edge, placed where the sum
    // of the advances puts them (within a pixel or two of where the whole line would).
    constexpr int64_t kExactLeft = 16384;
    FontRaster& rFonts = LoopContext::Get().GetFonts();
    const int32_t nLineH = GetTextHeight();
    if (int64_t(rPos.Y()) + nLineH <= 0 || rPos.Y() >= maSize.Height() || rPos.X() >= maSize.Width())
        return;
    const std::string& rAll = aText.str();
    if (ImplTextStands(rPos, rAll)) {
        ImplChanged();
        return;
    }
    const int32_t nMargin = 2 * std::max(nLineH, maFont.GetPixelHeight());
    const int64_t nTo = int64_t(maSize.Width()) - rPos.X() + nMargin;
    const size_t nEnd = rFonts.CharsBefore(maFont.GetFamily(), maFont.GetPixelHeight(), rAll,
                                           int32_t(std::min<int64_t>(nTo, INT32_MAX)));
    size_t nBegin = 0;
    Point aPos = rPos;
    const int64_t nLeft = -int64_t(rPos.X()); // how far the text starts left of the device
    if (nLeft > kExactLeft) {
        const std::string_view aVisible = std::string_view(rAll).substr(0, nEnd);
        nBegin = rFonts.CharsBefore(maFont.GetFamily(), maFont.GetPixelHeight(), aVisible,
                                    int32_t(nLeft - nMargin));
        const std::string_view aSkipped = aVisible.substr(0, nBegin);
        aPos.X() += rFonts.Advance(maFont.GetFamily(), maFont.GetPixelHeight(), aSkipped);
    }
    FontRaster::TextRun aRun;
    const bool bWhole = nBegin == 0 && nEnd >= rAll.size();
    const bool bGlyphs =
        nEnd > nBegin && rFonts.Render(maFont.GetFamily(), maFont.GetPixelHeight(),
                                       bWhole ? rAll : rAll.substr(nBegin, nEnd - nBegin), aRun);
    const int32_t nW = maSize.Width();
    bool bDrawn = false;
    int32_t nX0, nX1;
    if (bGlyphs && ClipSpan(aPos.X(), aRun.nWidth, nW, nX0, nX1)) {
        const uint32_t nColor = maFont.GetColor().GetColor();
        const uint32_t nFill = maFont.GetFillColor().GetColor();
        // An opaque font first fills the line box; its glyph pixels there then depend on their coverage
        // only, and are taken from a table of the 256 shades between the two colours. Glyph rows below
        // the line box blend with what the device holds.
        int32_t nFY0 = 0, nFY1 = 0, nGY0 = 0, nGY1 = 0;
        const bool bFill = !maFont.IsTransparent() && ClipSpan(aPos.Y(), nLineH, maSize.Height(), nFY0, nFY1);
        const bool bGlyphRows = ClipSpan(aPos.Y(), aRun.nHeight, maSize.Height(), nGY0, nGY1);
        auto aCoverage = [&](int32_t y) {
            return aRun.pCoverage + size_t(y - aPos.Y()) * aRun.nWidth + (nX0 - aPos.X());
        };
        if (bFill) {
            // A whole text is shaded once and then copied; a part of one (cut at the device's edge) is
            // shaded where it is drawn.
            const uint32_t* pShaded =
                bGlyphRows && bWhole ? ImplShadedRun(maFont.GetFamily(), maFont.GetPixelHeight(), rAll,
                                                     aRun.pCoverage, aRun.nWidth, aRun.nHeight, nFill, nColor)
                                     : nullptr;
            const uint32_t* pShades = pShaded ? nullptr : ImplShades(nFill, nColor);
            for (int32_t y = nFY0; y < nFY1; ++y) {
                uint32_t* pD = maPixels.data() + size_t(y) * nW + nX0;
                if (bGlyphRows && y >= nGY0 && y < nGY1) {
                    if (pShaded) {
                        std::memcpy(
                            pD, pShaded + size_t(y - aPos.Y()) * size_t(aRun.nWidth) + size_t(nX0 - aPos.X()),
                            size_t(nX1 - nX0) * sizeof(uint32_t));
                    } else {
                        const uint8_t* pCov = aCoverage(y);
                        for (int32_t i = 0; i < nX1 - nX0; ++i)
                            pD[i] = pShades[pCov[i]];
                    }
                } else
                    PixelSpans::Fill(pD, nX1 - nX0, nFill);
            }
            ImplMark(nX0, nX1, nFY0, nFY1);
            bDrawn = true;
        }
        if (bGlyphRows) {
            for (int32_t y = nGY0; y < nGY1; ++y) {
                if (bFill && y >= nFY0 && y < nFY1)
                    continue;
                PixelSpans::BlendCoverage(maPixels.data() + size_t(y) * nW + nX0, aCoverage(y), nX1 - nX0,
                                          nColor);
            }
            ImplMark(nX0, nX1, nGY0, nGY1);
            bDrawn = true;
        }
        // Drawn again, a text that blends with nothing leaves every pixel as it is.
        if (bFill && (!bGlyphRows || (nGY0 >= nFY0 && nGY1 <= nFY1)))
            ImplNoteText(rPos, rAll, nX0, nX1, nFY0, nFY1);
    }
    if (bDrawn)
        ImplChanged();
}

void OutputDevice::DrawOutDev(const Point& rDestPt, const Size& rDestSize, const Point& rSrcPt,
                              const Size& rSrcSize, const OutputDevice& rSrc) {
    if (ImplDeferCopy(rDestPt, rDestSize, rSrcPt, rSrcSize, rSrc))
        return;
    ImplBeforeWrite();
    rSrc.ImplBeforeRead();
    if (ImplDrawOutDevNow(rDestPt, rDestSize, rSrcPt, rSrcSize, rSrc))
        ImplChanged();
}

bool OutputDevice::ImplUnscaledBox(const Point& rDestPt, const Size& rSize, const Point& rSrcPt,
                                   const OutputDevice& rSrc, CopyBox& rBox) const {
    const int64_t nOffX = int64_t(rSrcPt.X()) - rDestPt.X();
    const int64_t nOffY = int64_t(rSrcPt.Y()) - rDestPt.Y();
    const int64_t nX0 = std::max<int64_t>({rDestPt.X(), 0, -nOffX});
    const int64_t nX1 = std::min<int64_t>(
        {int64_t(rDestPt.X()) + rSize.Width(), maSize.Width(), rSrc.maSize.Width() - nOffX});
    const int64_t nY0 = std::max<int64_t>({rDestPt.Y(), 0, -nOffY});
    const int64_t nY1 = std::min<int64_t>(
        {int64_t(rDestPt.Y()) + rSize.Height(), maSize.Height(), rSrc.maSize.Height() - nOffY});
    if (nX0 >= nX1 || nY0 >= nY1)
        return false;
    rBox = {int32_t(nX0), int32_t(nX1), int32_t(nY0), int32_t(nY1), int32_t(nOffX), int32_t(nOffY)};
    return true;
}

bool OutputDevice::ImplDrawOutDevNow(const Point& rDestPt, const Size& rDestSize, const Point& rSrcPt,
                                     const Size& rSrcSize, const OutputDevice& rSrc) {
    const int64_t nDW = rDestSize.Width(), nDH = rDestSize.Height();
    const int64_t nSW = rSrcSize.Width(), nSH = rSrcSize.Height();
    if (nDW <= 0 || nDH <= 0 || nSW <= 0 || nSH <= 0 || rSrc.maPixels.empty() || maPixels.empty())
        return false;
    const int32_t nW = maSize.Width();
    const int32_t nSrcBufW = rSrc.maSize.Width();
    const uint32_t* pSrc = rSrc.maPixels.data();
    uint32_t* pDst = maPixels.data();

    if (nDW == nSW && nDH == nSH) {
        // Equal sizes: the visible part is one rectangle, copied row by row.
        CopyBox aBox;
        if (!ImplUnscaledBox(rDestPt, rDestSize, rSrcPt, rSrc, aBox))
            return false;
        CopyRecord aRecord;
        aRecord.nTarget = mnId;
        const int32_t aFigures[8] = {rDestPt.X(), rDestPt.Y(), rDestSize.Width(), rDestSize.Height(),
                                     rSrcPt.X(),  rSrcPt.Y(),  rSrcSize.Width(),  rSrcSize.Height()};
        std::copy(std::begin(aFigures), std::end(aFigures), aRecord.aFigures);
        aRecord.aTargetSize = maSize;
        aRecord.aSourceSize = rSrc.maSize;
        ImplCopyUnscaled(rSrc, aBox.nX0, aBox.nX1, aBox.nY0, aBox.nY1, aBox.nOffX, aBox.nOffY, aRecord);
        return true;
    }

    if (&rSrc == this)
        return false; // a scaled copy onto itself has no meaningful order
    int32_t nX0, nX1, nY0, nY1;
    if (!ClipSpan(rDestPt.X(), nDW, nW, nX0, nX1) || !ClipSpan(rDestPt.Y(), nDH, maSize.Height(), nY0, nY1))
        return false;
    bool bDrawn = false;
    for (int32_t y = nY0; y < nY1; ++y) {
        const int64_t nSy = rSrcPt.Y() + (int64_t(y) - rDestPt.Y()) * nSH / nDH;
        if (nSy < 0 || nSy >= rSrc.maSize.Height())
            continue;
        const uint32_t* pSRow = pSrc + size_t(nSy) * nSrcBufW;
        uint32_t* pDRow = pDst + size_t(y) * nW;
        for (int32_t x = nX0; x < nX1; ++x) {
            const int64_t nSx = rSrcPt.X() + (int64_t(x) - rDestPt.X()) * nSW / nDW;
            if (nSx >= 0 && nSx < nSrcBufW) {
                pDRow[x] = pSRow[nSx];
                bDrawn = true;
            }
        }
    }
    ImplMark(nX0, nX1, nY0, nY1);
    return bDrawn;
}

void OutputDevice::ImplCopyUnscaled(const OutputDevice& rSrc, int32_t nX0, int32_t nX1, int32_t nY0,
                                    int32_t nY1, int32_t nOffX, int32_t nOffY, const CopyRecord& rRecord) {
    const int32_t nW = maSize.Width();
    const int32_t nSrcBufW = rSrc.maSize.Width();
    const uint32_t* pSrc = rSrc.maPixels.data();
    uint32_t* pDst = maPixels.data();

    if (&rSrc == this) {
        // A copy within one device must not read rows it has already overwritten.
        const size_t nBytes = size_t(nX1 - nX0) * sizeof(uint32_t);
        const bool bUpwards = nOffY < 0;
        for (int32_t i = 0; i < nY1 - nY0; ++i) {
            const int32_t y = bUpwards ? nY1 - 1 - i : nY0 + i;
            std::memmove(pDst + size_t(y) * nW + nX0, pSrc + size_t(y + nOffY) * nSrcBufW + (nX0 + nOffX),
                         nBytes);
        }
        ImplMark(nX0, nX1, nY0, nY1);
        return;
    }

    CopyRecord aBefore = rRecord;
    aBefore.nTargetWrites = mnWrites;
    const int32_t nSrcWords = rSrc.mnMaskWords;
    const size_t nSrcStride = 2 * size_t(nSrcWords);
    if (mbTracking && rSrc.mbTracking && rSrc.maCopyOut == aBefore) {
        // This device still holds what the last copy left in it: only chunks drawn since then differ.
        const uint64_t* const pRows = rSrc.maRows.data() + rSrc.mnRowWords;
        const int32_t nSrcH = rSrc.maSize.Height();
        ForEachRow(pRows, rSrc.mnRowWords, [&](int32_t nSy) {
            const int32_t y = nSy - nOffY;
            if (y < nY0 || y >= nY1)
                return;
            const uint64_t* pMask = rSrc.maDamage.data() + size_t(nSy) * nSrcStride + nSrcWords;
            if (y + kPrefetchRows < nY1 && nSy + kPrefetchRows < nSrcH &&
                HasRow(pRows, nSy + kPrefetchRows)) {
                const int32_t yA = y + kPrefetchRows;
                ForEachRun(
                    pMask + kPrefetchRows * nSrcStride, nSrcWords, nSrcBufW, [&](int32_t nSx0, int32_t nSx1) {
                        const int32_t nDx0 = std::max(nSx0 - nOffX, nX0), nDx1 = std::min(nSx1 - nOffX, nX1);
                        if (nDx0 >= nDx1)
                            return;
                        PrefetchSpan(pSrc + size_t(yA + nOffY) * nSrcBufW + nOffX, nDx0, nDx1, false);
                        PrefetchSpan(pDst + size_t(yA) * nW, nDx0, nDx1, true);
                    });
            }
            int32_t nMin = nX1, nMax = nX0; // what this row wrote, marked at once
            ForEachRun(pMask, nSrcWords, nSrcBufW, [&](int32_t nSx0, int32_t nSx1) {
                const int32_t nDx0 = std::max(nSx0 - nOffX, nX0), nDx1 = std::min(nSx1 - nOffX, nX1);
                if (nDx0 >= nDx1)
                    return;
                std::memcpy(pDst + size_t(y) * nW + nDx0, pSrc + size_t(nSy) * nSrcBufW + (nDx0 + nOffX),
                            size_t(nDx1 - nDx0) * sizeof(uint32_t));
                nMin = std::min(nMin, nDx0);
                nMax = std::max(nMax, nDx1);
            });
            if (nMin < nMax)
                ImplMark(nMin, nMax, y, y + 1);
        });
    } else {
        const size_t nBytes = size_t(nX1 - nX0) * sizeof(uint32_t);
        for (int32_t y = nY0; y < nY1; ++y)
            std::memcpy(pDst + size_t(y) * nW + nX0, pSrc + size_t(y + nOffY) * nSrcBufW + (nX0 + nOffX),
                        nBytes);
        ImplMark(nX0, nX1, nY0, nY1);
    }
    // The source starts counting its changes afresh for this copy.
    ++mnWrites;
    uint64_t* const pCopyRows = rSrc.maRows.data() + rSrc.mnRowWords;
    ForEachRow(pCopyRows, rSrc.mnRowWords, [&](int32_t nSy) {
        std::fill_n(rSrc.maDamage.data() + size_t(nSy) * nSrcStride + nSrcWords, nSrcWords, uint64_t(0));
    });
    std::fill_n(pCopyRows, rSrc.mnRowWords, uint64_t(0));
    rSrc.maCopyOut = rRecord;
    rSrc.maCopyOut.nTarget = mnId;
    rSrc.maCopyOut.nTargetWrites = mnWrites;
}

void OutputDevice::TakeWrittenRows(uint64_t* pRows, int32_t nOffY, int32_t nRows) const {
    ImplBeforeRead();
    const int32_t nH = maSize.Height();
    const int32_t nFrom = std::max(0, -nOffY), nTo = std::min(nH, nRows - nOffY);
    if (mbAllWritten) {
        if (nFrom < nTo)
            SetRows(pRows, nFrom + nOffY, nTo + nOffY);
    } else if (nOffY == 0 && nFrom == 0 && nTo == nH) {
        for (int32_t k = 0; k < mnRowWords; ++k)
            pRows[k] |= maWrittenRows[size_t(k)];
    } else {
        ForEachRow(maWrittenRows.data(), mnRowWords, [&](int32_t y) {
            if (y >= nFrom && y < nTo)
                SetRows(pRows, y + nOffY, y + nOffY + 1);
        });
    }
    std::fill(maWrittenRows.begin(), maWrittenRows.end(), uint64_t(0));
    mbAllWritten = false;
}

uint32_t OutputDevice::GetPixel(const Point& rPos) const {
    ImplBeforeRead();
    if (rPos.X() < 0 || rPos.Y() < 0 || rPos.X() >= maSize.Width() || rPos.Y() >= maSize.Height())
        return 0;
    return maPixels[size_t(rPos.Y()) * maSize.Width() + rPos.X()];
}

std::string OutputDevice::GetClassName() const {
    const char* pMangled = typeid(*this).name();
    int nStatus = 0;
    char* pDemangled = abi::__cxa_demangle(pMangled, nullptr, nullptr, &nStatus);
    std::string aName = (nStatus == 0 && pDemangled) ? pDemangled : pMangled;
    std::free(pDemangled);
    return aName;
}
