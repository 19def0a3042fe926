#pragma once
// The drawing device's bookkeeping of where it wrote: sets of rows, masks of written chunks, and the rows
// written since whoever shows the device last asked. None of them touches a pixel.
#include <algorithm>
#include <cstdint>
#include <vector>

// A set of rows of a device, a bit each.
class RowSet {
public:
    // Rows [0, nRows), none of them in the set.
    void Resize(int32_t nRows) { maWords.assign(size_t(WordsFor(nRows)), 0); }
    // Adds rows [nY0, nY1); the caller keeps them within the size.
    void Add(int32_t nY0, int32_t nY1) { AddTo(maWords.data(), nY0, nY1); }
    void Add(const RowSet& rOther) {
        for (size_t k = 0; k < maWords.size(); ++k)
            maWords[k] |= rOther.maWords[k];
    }
    bool Has(int32_t y) const { return (maWords[size_t(y >> 6)] >> (y & 63)) & 1; }
    void Clear() { std::fill(maWords.begin(), maWords.end(), uint64_t(0)); }
    // Calls rFunc(y) for each row in the set, top to bottom.
    template <typename F>
    void ForEach(F&& rFunc) const {
        for (size_t k = 0; k < maWords.size(); ++k) {
            for (uint64_t nBits = maWords[k]; nBits; nBits &= nBits - 1)
                rFunc(int32_t(k) * 64 + __builtin_ctzll(nBits));
        }
    }
    const std::vector<uint64_t>& Words() const { return maWords; }

    static int32_t WordsFor(int32_t nRows) { return (nRows + 63) / 64; }
    // Sets the bits of rows [nY0, nY1) in words laid out as a RowSet's.
    static void AddTo(uint64_t* pWords, int32_t nY0, int32_t nY1) {
        for (int32_t y = nY0; y < nY1;) {
            const int32_t nBit = y & 63, nCount = std::min(64 - nBit, nY1 - y);
            pWords[y >> 6] |= (~uint64_t(0) >> (64 - nCount)) << nBit;
            y += nCount;
        }
    }

private:
    std::vector<uint64_t> maWords;
};

// Which chunks of 32 pixels of each row of a device were written since some moment (the last whole fill,
// the last copy out), with the set of rows that have any. Marks are kept in whole chunks: a run of marked
// chunks covers at least the pixels written there.
class DamageMask {
public:
    static constexpr int32_t kChunkShift = 5;

    // A device of nWidth x nHeight pixels, nothing marked.
    void Resize(int32_t nWidth, int32_t nHeight);
    // Marks the chunks that meet [nX0, nX1) x [nY0, nY1), a rectangle within the device that is not empty.
    void Mark(int32_t nX0, int32_t nX1, int32_t nY0, int32_t nY1) {
        MarkIn(*this, nullptr, nX0, nX1, nY0, nY1);
    }
    // Marks the same in two masks of the same size at once: every drawing call marks two.
    static void MarkBoth(DamageMask& rA, DamageMask& rB, int32_t nX0, int32_t nX1, int32_t nY0, int32_t nY1) {
        MarkIn(rA, &rB, nX0, nX1, nY0, nY1);
    }
    // Marks every chunk of every row.
    void MarkAll();
    // Unmarks everything.
    void Clear();
    // Adds this mask's marks to rOther (of the same size) and clears this one.
    void MoveTo(DamageMask& rOther) {
        MoveTo(rOther, [](int32_t, int32_t, int32_t) {});
    }
    // The same, calling rFunc(y, nX0, nX1) for each run of this mask on the way (see ForEachRun).
    template <typename F>
    void MoveTo(DamageMask& rOther, F&& rFunc) {
        maRows.ForEach([&](int32_t y) {
            ForEachRun(y, [&](int32_t nX0, int32_t nX1) { rFunc(y, nX0, nX1); });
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

    // The rows with a chunk marked (a row may be in it with none left marked).
    const RowSet& Rows() const { return maRows; }
    // Calls rFunc(nX0, nX1) for each run of marked chunks of row y, as pixel columns [nX0, nX1) cut at the
    // device's width, left to right. A run ends at least every 2048 pixels, where a mask word does.
    template <typename F>
    void ForEachRun(int32_t y, F&& rFunc) const {
        const uint64_t* pWords = maChunks.data() + size_t(y) * size_t(mnWords);
        for (int32_t k = 0; k < mnWords; ++k) {
            uint64_t nBits = pWords[k];
            while (nBits) {
                const int32_t nAt = __builtin_ctzll(nBits);
                const uint64_t nRest = ~(nBits >> nAt);
                const int32_t nRun = nRest ? __builtin_ctzll(nRest) : 64 - nAt;
                const int32_t nFirst = k * 64 + nAt;
                rFunc(nFirst << kChunkShift, std::min(mnWidth, (nFirst + nRun) << kChunkShift));
                nBits = nAt + nRun >= 64 ? 0 : nBits & (~uint64_t(0) << (nAt + nRun));
            }
        }
    }

private:
    static void MarkIn(DamageMask& rA, DamageMask* pB, int32_t nX0, int32_t nX1, int32_t nY0, int32_t nY1) {
        rA.maRows.Add(nY0, nY1);
        if (pB)
            pB->maRows.Add(nY0, nY1);
        const int32_t nC0 = nX0 >> kChunkShift, nC1 = (nX1 - 1) >> kChunkShift;
        const size_t nWords = size_t(rA.mnWords), nFirst = size_t(nY0) * nWords;
        uint64_t* pA = rA.maChunks.data() + nFirst;
        uint64_t* pB2 = pB ? pB->maChunks.data() + nFirst : nullptr;
        for (int32_t k = nC0 / 64; k <= nC1 / 64; ++k) {
            const uint64_t nBits =
                ChunkBits(std::max(nC0, k * 64) - k * 64, std::min(nC1, k * 64 + 63) - k * 64);
            for (size_t i = size_t(k); i < size_t(nY1 - nY0) * nWords; i += nWords) {
                pA[i] |= nBits;
                if (pB2)
                    pB2[i] |= nBits;
            }
        }
    }
    // The bits of chunks nFrom to nTo (inclusive) of one word, 0 <= nFrom <= nTo <= 63.
    static uint64_t ChunkBits(int32_t nFrom, int32_t nTo) {
        return (~uint64_t(0) >> (63 - (nTo - nFrom))) << nFrom;
    }

    int32_t mnWidth = 0, mnHeight = 0;
    int32_t mnWords = 0; // mask words per row, 64 chunks each
    std::vector<uint64_t> maChunks;
    RowSet maRows;
};

// The rows of a device written since whoever shows its pixels last took them. A write that did not say
// where it wrote counts as every row.
class WrittenRows {
public:
    // A device of nHeight rows, every one of them written.
    void Resize(int32_t nHeight);
    void Add(int32_t nY0, int32_t nY1) { maRows.Add(nY0, nY1); }
    void Add(const RowSet& rRows) { maRows.Add(rRows); }
    void AddAll() { mbAll = true; }
    // ORs a bit for each row written into pRows (row y here is row y + nOffY there; rows outside
    // [0, nRows) there are left out) and starts afresh.
    void Take(uint64_t* pRows, int32_t nOffY, int32_t nRows);

private:
    int32_t mnHeight = 0;
    RowSet maRows;
    bool mbAll = true;
};
