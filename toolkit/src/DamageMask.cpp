/*
 * Sizes, fills and empties the chunk masks, and merges gathered row sets into a caller's words. A
 * row's mask words start at y * mnWords, so Resize must come before any marking.
 */
#include "DamageMask.h"

void DamageMask::Resize(int32_t nWidth, int32_t nHeight) {
    mnWidth = nWidth;
    mnHeight = nHeight;
    const int32_t nChunks = (nWidth + (1 << kChunkShift) - 1) >> kChunkShift;
    mnWords = (nChunks + 63) / 64;
    maChunks.assign(size_t(nHeight) * size_t(mnWords), 0);
    maRows.Resize(nHeight);
}

void DamageMask::MarkAll() {
    const int32_t nChunks = (mnWidth + (1 << kChunkShift) - 1) >> kChunkShift;
    for (int32_t y = 0; y < mnHeight; ++y) {
        uint64_t* pRow = maChunks.data() + size_t(y) * size_t(mnWords);
        // A width of 2100 gives 66 chunks in 2 words: the first gets bits 0 to 63, the last only 0
        // and 1.
        for (int32_t k = 0; k < mnWords; ++k)
            pRow[k] = ChunkBits(0, std::min(nChunks - k * 64, 64) - 1);
    }
    maRows.Add(0, mnHeight);
}

void DamageMask::Clear() {
    // Marking also adds the row to maRows, so rows outside it are zero already.
    maRows.ForEach(
        [&](int32_t y) { std::fill_n(maChunks.data() + size_t(y) * size_t(mnWords), mnWords, uint64_t(0)); });
    maRows.Clear();
}

void WrittenRows::Resize(int32_t nHeight) {
    mnHeight = nHeight;
    maRows.Resize(nHeight);
    mbAll = true;
}

void WrittenRows::Take(uint64_t* pRows, int32_t nOffY, int32_t nRows) {
    // With 100 rows here, nOffY -10 and nRows 50, rows 10 to 59 land on 0 to 49.
    const int32_t nFrom = std::max(0, -nOffY), nTo = std::min(mnHeight, nRows - nOffY);
    if (mbAll) {
        if (nFrom < nTo)
            RowSet::AddTo(pRows, nFrom + nOffY, nTo + nOffY);
    } else if (nOffY == 0 && nFrom == 0 && nTo == mnHeight) {
        // Both sides number the rows alike, so whole words can be merged.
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
