/*
 * Boils the difference between an old and a new picture down to a few rectangles. CompareRow finds
 * the changed spans of one row, Rows collects such spans along with the range of rows touched, and
 * Find walks that range to build bands and then rectangles. Each of them keeps its output short
 * through Join, which works in place on spans sorted by their start. Rows needs a Reset to the
 * picture's height first, because Add ignores rows outside it.
 */
#include "backend/sdl/SdlChanges.h"

#include <algorithm>
#include <cstring>

namespace {

// The first column from nFrom on where the rows differ; nWidth when none does. Equal stretches go by
// eight pixels at a time.
int32_t FirstDifference(const uint32_t* pOld, const uint32_t* pNew, int32_t nFrom, int32_t nWidth) {
    constexpr int32_t kStep = 8;
    int32_t x = nFrom;
    // A block that differs is left to the loop below, as is a tail of under eight pixels. With
    // width 20 and a change at 13, x goes to 8 here and then singly to 13.
    while (x + kStep <= nWidth && std::memcmp(pOld + x, pNew + x, kStep * sizeof(uint32_t)) == 0)
        x += kStep;
    while (x < nWidth && pOld[x] == pNew[x])
        ++x;
    return x;
}

} // namespace

void SdlChanges::Add(std::vector<Span>& rRuns, int32_t nAt) {
    if (!rRuns.empty() && rRuns.back().nTo == nAt)
        rRuns.back().nTo = nAt + 1;
    else
        rRuns.push_back({nAt, nAt + 1});
}

size_t SdlChanges::Join(Span* pSpans, size_t nCount, int32_t nGap, size_t nMax) {
    size_t nOut = 0;
    for (size_t i = 0; i < nCount; ++i) {
        // Overlapping spans give a negative distance, and the larger end must win: {0,10} and
        // {2,5} stay {0,10}.
        if (nOut > 0 && pSpans[i].nFrom - pSpans[nOut - 1].nTo <= nGap)
            pSpans[nOut - 1].nTo = std::max(pSpans[nOut - 1].nTo, pSpans[i].nTo);
        else
            pSpans[nOut++] = pSpans[i];
    }
    // Joining needs a pair, so one span is the lowest limit.
    nMax = std::max<size_t>(nMax, 1);
    // Each round closes the smallest gap, the first one on a tie. With nMax 2, {0,10}, {50,60},
    // {95,100} have gaps of 40 and 35 and become {0,10}, {50,100}.
    while (nOut > nMax) {
        size_t nClosest = 0;
        for (size_t i = 1; i + 1 < nOut; ++i) {
            if (pSpans[i + 1].nFrom - pSpans[i].nTo < pSpans[nClosest + 1].nFrom - pSpans[nClosest].nTo)
                nClosest = i;
        }
        pSpans[nClosest].nTo = pSpans[nClosest + 1].nTo;
        std::copy(pSpans + nClosest + 2, pSpans + nOut, pSpans + nClosest + 1);
        --nOut;
    }
    return nOut;
}

size_t SdlChanges::CompareRow(const uint32_t* pOld, const uint32_t* pNew, int32_t nWidth, Span* pSpans) {
    if (nWidth <= 0 || std::memcmp(pOld, pNew, size_t(nWidth) * sizeof(uint32_t)) == 0)
        return 0;
    // One place more than a row keeps: when it fills, the closest two are joined.
    Span aRuns[kMaxSpans + 1];
    size_t nRuns = 0;
    int32_t x = FirstDifference(pOld, pNew, 0, nWidth);
    while (x < nWidth) {
        // A run goes on over unchanged stretches of at most kColumnGap columns.
        int32_t nEnd = x;
        for (;;) {
            while (nEnd < nWidth && pOld[nEnd] != pNew[nEnd])
                ++nEnd;
            const int32_t nNext = FirstDifference(pOld, pNew, nEnd, nWidth);
            // The run ends after its last changed pixel. After a change at column 5 nEnd is 6, so
            // a next change at 38 is taken in (gap 32) and one at 39 starts a new run.
            if (nNext >= nWidth || nNext - nEnd > kColumnGap) {
                aRuns[nRuns++] = {x, nEnd};
                if (nRuns > kMaxSpans)
                    nRuns = Join(aRuns, nRuns, kColumnGap, kMaxSpans);
                x = nNext;
                break;
            }
            nEnd = nNext;
        }
    }
    std::copy(aRuns, aRuns + nRuns, pSpans);
    return nRuns;
}

void SdlChanges::Rows::Reset(int32_t nHeight) {
    const size_t nRows = size_t(std::max(0, nHeight));
    // Old spans may stay in the buffer, since the zero counts keep them from being read.
    maSpans.resize(nRows * kMaxSpans);
    maCount.assign(nRows, 0);
    mnTop = mnBottom = 0;
}

void SdlChanges::Rows::Clear() {
    // Rows outside this range have a zero count already.
    std::fill(maCount.begin() + mnTop, maCount.begin() + mnBottom, uint8_t(0));
    mnTop = mnBottom = 0;
}

void SdlChanges::Rows::Add(int32_t nRow, const Span* pSpans, size_t nCount) {
    if (nCount == 0 || nRow < 0 || nRow >= Height())
        return;
    // More than a row keeps go in turn.
    for (; nCount > kMaxSpans; pSpans += kMaxSpans, nCount -= kMaxSpans)
        Add(nRow, pSpans, kMaxSpans);
    Span* pRow = maSpans.data() + size_t(nRow) * kMaxSpans;
    const size_t nHad = maCount[size_t(nRow)];
    // Both lists are in order: merged by their starts, then joined as one.
    Span aAll[2 * kMaxSpans];
    std::merge(pRow, pRow + nHad, pSpans, pSpans + nCount, aAll,
               [](const Span& a, const Span& b) { return a.nFrom < b.nFrom; });
    const size_t nAll = Join(aAll, nHad + nCount, kColumnGap, kMaxSpans);
    std::copy(aAll, aAll + nAll, pRow);
    maCount[size_t(nRow)] = uint8_t(nAll);
    // An empty range is replaced, not widened, or it would reach back to row 0.
    if (mnTop == mnBottom) {
        mnTop = nRow;
        mnBottom = nRow + 1;
    } else {
        mnTop = std::min(mnTop, nRow);
        mnBottom = std::max(mnBottom, nRow + 1);
    }
}

void SdlChanges::Find(const Rows& rRows) {
    maRects.clear();
    maBands.clear();
    for (int32_t y = rRows.Top(); y < rRows.Bottom(); ++y) {
        if (rRows.Count(y) > 0)
            Add(maBands, y);
    }
    // Changed rows 10, 11 and 15 make {10,12} and {15,16}, which join to {10,16}.
    maBands.resize(Join(maBands.data(), maBands.size(), kRowGap, kMaxBands));

    const auto ByStart = [](const Span& a, const Span& b) {
        return a.nFrom < b.nFrom;
    };
    for (const Span& rBand : maBands) {
        maSpans.clear();
        // Unchanged rows that a band took along add no spans.
        for (int32_t y = rBand.nFrom; y < rBand.nTo; ++y)
            maSpans.insert(maSpans.end(), rRows.Spans(y), rRows.Spans(y) + rRows.Count(y));
        // Spans are in order only within their own row, while Join needs the whole list sorted.
        std::sort(maSpans.begin(), maSpans.end(), ByStart);
        maSpans.resize(Join(maSpans.data(), maSpans.size(), kColumnGap, kMaxSpans));
        for (const Span& rSpan : maSpans)
            maRects.push_back({rSpan.nFrom, rBand.nFrom, rSpan.nTo - rSpan.nFrom, rBand.nTo - rBand.nFrom});
    }
}
