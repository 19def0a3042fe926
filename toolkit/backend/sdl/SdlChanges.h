#pragma once
// Where a window's picture changed since the display last had it: per row the spans of columns that
// changed (Rows, filled as the picture is composed and compared row by row), turned into a few
// rectangles that together cover every changed pixel, so that presenting sends the display only those
// (Find). Consecutive changed rows (with short runs of unchanged rows between them) form a band, and
// within a band the spans of its rows together form the rectangles (with short runs of unchanged
// columns between them taken along). Each rectangle costs the display a request of its own, so close
// ones are joined and there are never more than kMaxBands bands of kMaxSpans rectangles.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <vector>

class SdlChanges {
public:
    // Unchanged rows and columns between two changed ones that are sent along rather than cut apart: a
    // rectangle more costs the display more than a few rows or columns of pixels.
    static constexpr int32_t kRowGap = 4;
    static constexpr int32_t kColumnGap = 32;
    static constexpr size_t kMaxBands = 16;
    static constexpr size_t kMaxSpans = 4;

    // Columns (or rows) from nFrom up to, not including, nTo.
    struct Span {
        int32_t nFrom, nTo;
    };

    // Per row of a picture, the columns that changed and were not taken yet: at most kMaxSpans spans
    // in order, each more than kColumnGap columns from the next. The buffers grow only when the
    // picture does.
    class Rows {
    public:
        // nHeight rows, none changed.
        void Reset(int32_t nHeight);
        // No row changed any more (the changes were taken).
        void Clear();
        // Adds nCount spans (in order, none overlapping) to what row nRow has: the union, joined again.
        void Add(int32_t nRow, const Span* pSpans, size_t nCount);
        int32_t Height() const { return int32_t(maCount.size()); }
        // The changed rows lie in [Top(), Bottom()); empty when none changed.
        int32_t Top() const { return mnTop; }
        int32_t Bottom() const { return mnBottom; }
        size_t Count(int32_t nRow) const { return maCount[size_t(nRow)]; }
        const Span* Spans(int32_t nRow) const { return maSpans.data() + size_t(nRow) * kMaxSpans; }

    private:
        std::vector<Span> maSpans; // kMaxSpans places per row
        std::vector<uint8_t> maCount;
        int32_t mnTop = 0, mnBottom = 0;
    };

    // The columns where two rows of nWidth pixels differ, as spans joined as a row of Rows keeps them,
    // written to pSpans (room for kMaxSpans); returns how many (0: the rows are equal).
    static size_t CompareRow(const uint32_t* pOld, const uint32_t* pNew, int32_t nWidth, Span* pSpans);

    // Keeps the rectangles, in picture pixels, that cover the changed rows (none when none changed).
    // Allocates nothing once its buffers have grown to the picture's changes.
    void Find(const Rows& rRows);
    const std::vector<SDL_Rect>& Rects() const { return maRects; }

    // Joins neighbouring spans of pSpans (nCount, ordered by nFrom; they may overlap) that lie at most
    // nGap apart, then the closest ones until at most nMax remain; returns how many remain.
    static size_t Join(Span* pSpans, size_t nCount, int32_t nGap, size_t nMax);

private:
    // Adds position nAt to rRuns, kept in order: it lengthens the last run when it follows it.
    static void Add(std::vector<Span>& rRuns, int32_t nAt);

    std::vector<Span> maBands;
    std::vector<Span> maSpans;
    std::vector<SDL_Rect> maRects;
};
