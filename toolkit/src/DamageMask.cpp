#include "DamageMask.h"

namespace {

// The bits of chunks nFrom to nTo (inclusive) of one word, 0 <= nFrom <= nTo <= 63.
inline uint64_t ChunkBits(int32_t nFrom, int32_t nTo) {
    return (~uint64_t(0) >> (63 - (nTo - nFrom))) << nFrom;
}

} // namespace

void DamageMask::Resize(int32_t nWidth, int32_t nHeight) {
    mnWidth = nWidth;
    mnHeight = nHeight;
    const int32_t nChunks = (nWidth + (1 << kChunkShift) - 1) >> kChunkShift;
    mnWords = (nChunks + 63) / 64;
    maChunks.assign(size_t(nHeight) * size_t(mnWords), 0);
    maRows.Resize(nHeight);
}

void DamageMask::Mark(int32_t nX0, int32_t nX1, int32_t nY0, int32_t nY1) {
    maRows.Add(nY0, nY1);
    const int32_t nC0 = nX0 >> kChunkShift, nC1 = (nX1 - 1) >> kChunkShift;
    uint64_t* pRow = maChunks.data() + size_t(nY0) * size_t(mnWords);
    if (mnWords == 1) {
        // A device up to 2048 pixels wide: one word a row.
        const uint64_t nBits = ChunkBits(nC0, nC1);
        for (int32_t y = nY0; y < nY1; ++y)
            pRow[y - nY0] |= nBits;
        return;
    }
    for (int32_t y = nY0; y < nY1; ++y, pRow += mnWords) {
        for (int32_t k = nC0 / 64; k <= nC1 / 64; ++k)
            pRow[k] |= ChunkBits(std::max(nC0, k * 64) - k * 64, std::min(nC1, k * 64 + 63) - k * 64);
    }
}

void DamageMask::MarkAll() {
    const int32_t nChunks = (mnWidth + (1 << kChunkShift) - 1) >> kChunkShift;
    for (int32_t y = 0; y < mnHeight; ++y) {
        uint64_t* pRow = maChunks.data() + size_t(y) * size_t(mnWords);
        for (int32_t k = 0; k < mnWords; ++k)
            pRow[k] = ChunkBits(0, std::min(nChunks - k * 64, 64) - 1);
    }
    maRows.Add(0, mnHeight);
}

void DamageMask::Clear() {
    maRows.ForEach(
        [&](int32_t y) { std::fill_n(maChunks.data() + size_t(y) * size_t(mnWords), mnWords, uint64_t(0)); });
    maRows.Clear();
}

void DamageMask::MoveTo(DamageMask& rOther) {
    maRows.ForEach([&](int32_t y) {
        uint64_t* pFrom = maChunks.data() + size_t(y) * size_t(mnWords);
        uint64_t* pTo = rOther.maChunks.data() + size_t(y) * size_t(mnWords);
        for (int32_t k = 0; k < mnWords; ++k) {
            pTo[k] |= pFrom[k];
            pFrom[k] = 0;
        }
    });
    rOther.maRows.Add(maRows);
    maRows.Clear();
}

void WrittenRows::Resize(int32_t nHeight) {
    mnHeight = nHeight;
    maRows.Resize(nHeight);
    mbAll = true;
}

void WrittenRows::Take(uint64_t* pRows, int32_t nOffY, int32_t nRows) {
    const int32_t nFrom = std::max(0, -nOffY), nTo = std::min(mnHeight, nRows - nOffY);
    if (mbAll) {
        if (nFrom < nTo)
            RowSet::AddTo(pRows, nFrom + nOffY, nTo + nOffY);
    } else if (nOffY == 0 && nFrom == 0 && nTo == mnHeight) {
        const std::vector<uint64_t>& rWords = maRows.Words();
        for (size_t k = 0; k < rWords.size(); ++k)
            pRows[k] |= rWords[k];
    } else {
        maRows.ForEach([&](int32_t y) {
            if (y >= nFrom && y < nTo)
                RowSet::AddTo(pRows, y + nOffY, y + nOffY + 1);
        });
    }
    maRows.Clear();
    mbAll = false;
}
