// Copies between devices: scaled by nearest neighbour, or unscaled row by row; an unscaled copy that
// repeats the last one out of its source into the same unwritten target copies only the chunks the
// source wrote since.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "OutputDeviceInternal.h"

namespace {

// How many rows ahead the short copy asks for the lines it will touch. Its runs jump from row to row,
// which the processor's own prefetching does not follow, so each run would otherwise start with a wait
// for its first line.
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

} // namespace

void OutputDevice::DrawOutDev(const Point& rDestPt, const Size& rDestSize, const Point& rSrcPt,
                              const Size& rSrcSize, const OutputDevice& rSrc) {
    Internal& r = In();
    const Internal& rFrom = rSrc.In();
    if (r.DeferCopy(rDestPt, rDestSize, rSrcPt, rSrcSize, rFrom))
        return;
    r.BeforeWrite();
    rFrom.BeforeRead();
    if (r.DrawOutDevNow(rDestPt, rDestSize, rSrcPt, rSrcSize, rFrom))
        ImplChanged();
}

bool OutputDevice::Internal::UnscaledBox(const Point& rDestPt, const Size& rSize, const Point& rSrcPt,
                                         const Internal& rSrc, CopyBox& rBox) const {
    const Size aHere = mrDev.maSize, aThere = rSrc.mrDev.maSize;
    const int64_t nOffX = int64_t(rSrcPt.X()) - rDestPt.X();
    const int64_t nOffY = int64_t(rSrcPt.Y()) - rDestPt.Y();
    const int64_t nX0 = std::max<int64_t>({rDestPt.X(), 0, -nOffX});
    const int64_t nX1 =
        std::min<int64_t>({int64_t(rDestPt.X()) + rSize.Width(), aHere.Width(), aThere.Width() - nOffX});
    const int64_t nY0 = std::max<int64_t>({rDestPt.Y(), 0, -nOffY});
    const int64_t nY1 =
        std::min<int64_t>({int64_t(rDestPt.Y()) + rSize.Height(), aHere.Height(), aThere.Height() - nOffY});
    if (nX0 >= nX1 || nY0 >= nY1)
        return false;
    rBox = {int32_t(nX0), int32_t(nX1), int32_t(nY0), int32_t(nY1), int32_t(nOffX), int32_t(nOffY)};
    return true;
}

bool OutputDevice::Internal::DrawOutDevNow(const Point& rDestPt, const Size& rDestSize, const Point& rSrcPt,
                                           const Size& rSrcSize, const Internal& rSrc) {
    const int64_t nDW = rDestSize.Width(), nDH = rDestSize.Height();
    const int64_t nSW = rSrcSize.Width(), nSH = rSrcSize.Height();
    if (nDW <= 0 || nDH <= 0 || nSW <= 0 || nSH <= 0 || rSrc.maPixels.empty() || maPixels.empty())
        return false;

    if (nDW == nSW && nDH == nSH) {
        // Equal sizes: the visible part is one rectangle, copied row by row.
        CopyBox aBox;
        if (!UnscaledBox(rDestPt, rDestSize, rSrcPt, rSrc, aBox))
            return false;
        CopyRecord aRecord;
        aRecord.nTarget = mnId;
        const int32_t aFigures[8] = {rDestPt.X(), rDestPt.Y(), rDestSize.Width(), rDestSize.Height(),
                                     rSrcPt.X(),  rSrcPt.Y(),  rSrcSize.Width(),  rSrcSize.Height()};
        std::copy(std::begin(aFigures), std::end(aFigures), aRecord.aFigures);
        aRecord.aTargetSize = mrDev.maSize;
        aRecord.aSourceSize = rSrc.mrDev.maSize;
        CopyUnscaled(rSrc, aBox, aRecord);
        return true;
    }

    if (&rSrc == this)
        return false; // a scaled copy onto itself has no meaningful order
    const int32_t nW = mrDev.maSize.Width();
    const Size aSrcSize = rSrc.mrDev.maSize;
    int32_t nX0, nX1, nY0, nY1;
    if (!ClipSpan(rDestPt.X(), nDW, nW, nX0, nX1) ||
        !ClipSpan(rDestPt.Y(), nDH, mrDev.maSize.Height(), nY0, nY1))
        return false;
    bool bDrawn = false;
    for (int32_t y = nY0; y < nY1; ++y) {
        const int64_t nSy = rSrcPt.Y() + (int64_t(y) - rDestPt.Y()) * nSH / nDH;
        if (nSy < 0 || nSy >= aSrcSize.Height())
            continue;
        const uint32_t* pSRow = rSrc.maPixels.data() + size_t(nSy) * aSrcSize.Width();
        uint32_t* pDRow = maPixels.data() + size_t(y) * nW;
        for (int32_t x = nX0; x < nX1; ++x) {
            const int64_t nSx = rSrcPt.X() + (int64_t(x) - rDestPt.X()) * nSW / nDW;
            if (nSx >= 0 && nSx < aSrcSize.Width()) {
                pDRow[x] = pSRow[nSx];
                bDrawn = true;
            }
        }
    }
    Mark(nX0, nX1, nY0, nY1);
    return bDrawn;
}

void OutputDevice::Internal::CopyUnscaled(const Internal& rSrc, const CopyBox& rBox,
                                          const CopyRecord& rRecord) {
    const int32_t nX0 = rBox.nX0, nX1 = rBox.nX1, nY0 = rBox.nY0, nY1 = rBox.nY1;
    const int32_t nOffX = rBox.nOffX, nOffY = rBox.nOffY;
    const int32_t nW = mrDev.maSize.Width();
    const int32_t nSrcBufW = rSrc.mrDev.maSize.Width();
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
        Mark(nX0, nX1, nY0, nY1);
        return;
    }

    CopyRecord aBefore = rRecord;
    aBefore.nTargetWrites = mnWrites;
    const DamageMask& rSince = rSrc.maCopyOut.aSince;
    if (mbTracking && rSrc.mbTracking && rSrc.maCopyOut.aRecord == aBefore) {
        // This device still holds what the last copy left in it: only chunks drawn since then differ.
        const RowSet& rRows = rSince.Rows();
        const int32_t nSrcH = rSrc.mrDev.maSize.Height();
        rRows.ForEach([&](int32_t nSy) {
            const int32_t y = nSy - nOffY;
            if (y < nY0 || y >= nY1)
                return;
            if (y + kPrefetchRows < nY1 && nSy + kPrefetchRows < nSrcH && rRows.Has(nSy + kPrefetchRows)) {
                const int32_t yA = y + kPrefetchRows;
                rSince.ForEachRun(nSy + kPrefetchRows, [&](int32_t nSx0, int32_t nSx1) {
                    const int32_t nDx0 = std::max(nSx0 - nOffX, nX0), nDx1 = std::min(nSx1 - nOffX, nX1);
                    if (nDx0 >= nDx1)
                        return;
                    PrefetchSpan(pSrc + size_t(yA + nOffY) * nSrcBufW + nOffX, nDx0, nDx1, false);
                    PrefetchSpan(pDst + size_t(yA) * nW, nDx0, nDx1, true);
                });
            }
            int32_t nMin = nX1, nMax = nX0; // what this row wrote, marked at once
            rSince.ForEachRun(nSy, [&](int32_t nSx0, int32_t nSx1) {
                const int32_t nDx0 = std::max(nSx0 - nOffX, nX0), nDx1 = std::min(nSx1 - nOffX, nX1);
                if (nDx0 >= nDx1)
                    return;
                std::memcpy(pDst + size_t(y) * nW + nDx0, pSrc + size_t(nSy) * nSrcBufW + (nDx0 + nOffX),
                            size_t(nDx1 - nDx0) * sizeof(uint32_t));
                nMin = std::min(nMin, nDx0);
                nMax = std::max(nMax, nDx1);
            });
            if (nMin < nMax)
                Mark(nMin, nMax, y, y + 1);
        });
    } else {
        const size_t nBytes = size_t(nX1 - nX0) * sizeof(uint32_t);
        for (int32_t y = nY0; y < nY1; ++y)
            std::memcpy(pDst + size_t(y) * nW + nX0, pSrc + size_t(y + nOffY) * nSrcBufW + (nX0 + nOffX),
                        nBytes);
        Mark(nX0, nX1, nY0, nY1);
    }
    // The source starts counting its changes afresh for this copy.
    ++mnWrites;
    rSrc.maCopyOut.aSince.Clear();
    rSrc.maCopyOut.aRecord = rRecord;
    rSrc.maCopyOut.aRecord.nTarget = mnId;
    rSrc.maCopyOut.aRecord.nTargetWrites = mnWrites;
}
