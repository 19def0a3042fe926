#pragma once
// Where a new picture differs from the one on the screen: a few rectangles that together cover every
// pixel that changed, so that presenting sends the display only those. Rows that differ are found
// first; consecutive ones (with short runs of equal rows between them) form a band, and within a band
// the columns that differ in any of its rows form the rectangles (with short runs of equal columns
// between them taken along). Each rectangle costs the display a request of its own, so close ones are
// joined and there are never more than kMaxBands bands of kMaxSpans rectangles.
#include <SDL.h>

#include <cstdint>
#include <vector>

class SdlChanges {
public:
    // Equal rows and columns between two changed ones that are sent along rather than cut apart: a
    // rectangle more costs the display more than a few rows or columns of pixels.
    static constexpr int32_t kRowGap = 4;
    static constexpr int32_t kColumnGap = 32;
    static constexpr size_t kMaxBands = 16;
    static constexpr size_t kMaxSpans = 4;

    // Compares two pictures of nWidth x nHeight pixels, rows one after another, and keeps the
    // rectangles in picture pixels (none when the pictures are equal). The buffers grow only when
    // the pictures do: presenting allocates nothing per picture.
    void Find(const uint32_t* pOld, const uint32_t* pNew, int32_t nWidth, int32_t nHeight);
    const std::vector<SDL_Rect>& Rects() const { return maRects; }

private:
    struct Run {
        int32_t nFrom, nTo; // first and one past the last
    };
    // Adds position nAt to rRuns, kept in order: it lengthens the last run when it follows it.
    static void Add(std::vector<Run>& rRuns, int32_t nAt);
    // Joins neighbouring runs separated by at most nGap, then the closest ones until at most nMax
    // remain.
    static void Join(std::vector<Run>& rRuns, int32_t nGap, size_t nMax);

    std::vector<uint8_t> maRowChanged; // per row: it differs somewhere
    std::vector<Run> maBands;
    std::vector<Run> maSpans;
    std::vector<uint8_t> maColumns; // per column of a band: some row of it differs there
    std::vector<SDL_Rect> maRects;
};
