#include "backend/sdl/SdlChanges.h"

#include <algorithm>
#include <cstring>

void SdlChanges::Add(std::vector<Run>& rRuns, int32_t nAt) {
    if (!rRuns.empty() && rRuns.back().nTo == nAt)
        rRuns.back().nTo = nAt + 1;
    else
        rRuns.push_back({nAt, nAt + 1});
}

void SdlChanges::Join(std::vector<Run>& rRuns, int32_t nGap, size_t nMax) {
    size_t nOut = 0;
    for (size_t i = 0; i < rRuns.size(); ++i) {
        if (nOut > 0 && rRuns[i].nFrom - rRuns[nOut - 1].nTo <= nGap)
            rRuns[nOut - 1].nTo = rRuns[i].nTo;
        else
            rRuns[nOut++] = rRuns[i];
    }
    rRuns.resize(nOut);
    while (rRuns.size() > nMax) {
        size_t nClosest = 0;
        for (size_t i = 1; i + 1 < rRuns.size(); ++i) {
            if (rRuns[i + 1].nFrom - rRuns[i].nTo < rRuns[nClosest + 1].nFrom - rRuns[nClosest].nTo)
                nClosest = i;
        }
        rRuns[nClosest].nTo = rRuns[nClosest + 1].nTo;
        rRuns.erase(rRuns.begin() + std::ptrdiff_t(nClosest) + 1);
    }
}

void SdlChanges::Find(const uint32_t* pOld, const uint32_t* pNew, int32_t nWidth, int32_t nHeight) {
    maRects.clear();
    maBands.clear();
    if (nWidth <= 0 || nHeight <= 0)
        return;
    const size_t nStride = size_t(nWidth);
    const size_t nRowBytes = nStride * sizeof(uint32_t);
    maRowChanged.resize(size_t(nHeight));
    for (int32_t y = 0; y < nHeight; ++y) {
        const bool bChanged =
            std::memcmp(pOld + size_t(y) * nStride, pNew + size_t(y) * nStride, nRowBytes) != 0;
        maRowChanged[size_t(y)] = uint8_t(bChanged);
        if (bChanged)
            Add(maBands, y);
    }
    Join(maBands, kRowGap, kMaxBands);

    maColumns.resize(nStride);
    for (const Run& rBand : maBands) {
        std::fill(maColumns.begin(), maColumns.end(), uint8_t(0));
        uint8_t* pColumns = maColumns.data();
        for (int32_t y = rBand.nFrom; y < rBand.nTo; ++y) {
            // Equal rows that a band took along add no columns.
            if (!maRowChanged[size_t(y)])
                continue;
            const uint32_t* pA = pOld + size_t(y) * nStride;
            const uint32_t* pB = pNew + size_t(y) * nStride;
            for (size_t x = 0; x < nStride; ++x)
                pColumns[x] |= uint8_t(pA[x] != pB[x]);
        }
        maSpans.clear();
        for (int32_t x = 0; x < nWidth; ++x) {
            if (pColumns[x])
                Add(maSpans, x);
        }
        Join(maSpans, kColumnGap, kMaxSpans);
        for (const Run& rSpan : maSpans)
            maRects.push_back({rSpan.nFrom, rBand.nFrom, rSpan.nTo - rSpan.nFrom, rBand.nTo - rBand.nFrom});
    }
}
