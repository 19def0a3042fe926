// Where a picture changed (SdlChanges): rows compared into spans, spans added to what rows have pending,
// and the rectangles made of them. Small synthetic pictures with known changes, the rectangles expected
// for each, and for every case that the rectangles cover each changed pixel and stay inside.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "backend/sdl/SdlChanges.h"

namespace {

constexpr int32_t kW = 100;
constexpr int32_t kH = 60;

struct Pixel {
    int32_t nX, nY;
};

struct ChangeCase {
    const char* pName;
    std::vector<Pixel> aChanged;
    std::vector<SDL_Rect> aExpected;
};

std::string Describe(const std::vector<SDL_Rect>& rRects) {
    std::string aOut;
    for (const SDL_Rect& r : rRects)
        aOut += "(" + std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" +
                std::to_string(r.h) + ") ";
    return aOut.empty() ? "none" : aOut;
}

bool Inside(const SDL_Rect& r, int32_t nX, int32_t nY) {
    return nX >= r.x && nX < r.x + r.w && nY >= r.y && nY < r.y + r.h;
}

// Checks that the rectangles lie in the picture of nW x nH and cover every pixel where the pictures
// differ.
void ExpectCovered(int32_t nW, int32_t nH, const std::vector<uint32_t>& rOld,
                   const std::vector<uint32_t>& rNew, const std::vector<SDL_Rect>& rRects) {
    for (const SDL_Rect& r : rRects) {
        EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.w > 0 && r.h > 0 && r.x + r.w <= nW && r.y + r.h <= nH)
            << "rectangle outside the picture: " << Describe({r});
    }
    for (int32_t y = 0; y < nH; ++y) {
        for (int32_t x = 0; x < nW; ++x) {
            if (rOld[size_t(y) * nW + x] == rNew[size_t(y) * nW + x])
                continue;
            bool bCovered = false;
            for (const SDL_Rect& r : rRects)
                bCovered = bCovered || Inside(r, x, y);
            EXPECT_TRUE(bCovered) << "changed pixel (" << x << ", " << y << ") not covered by "
                                  << Describe(rRects);
        }
    }
}

std::vector<uint32_t> Base(int32_t nW = kW, int32_t nH = kH) {
    std::vector<uint32_t> aPixels(size_t(nW) * nH);
    for (int32_t y = 0; y < nH; ++y)
        for (int32_t x = 0; x < nW; ++x)
            aPixels[size_t(y) * nW + x] = uint32_t(x * 3 + y * 1000);
    return aPixels;
}

using Span = SdlChanges::Span;

std::string Describe(const std::vector<Span>& rSpans) {
    std::string aOut;
    for (const Span& r : rSpans)
        aOut += "[" + std::to_string(r.nFrom) + "," + std::to_string(r.nTo) + ") ";
    return aOut.empty() ? "none" : aOut;
}

// The changed rows of two pictures, as the loop notes them while it composes: each row compared, its
// spans added.
void NoteRows(const std::vector<uint32_t>& rOld, const std::vector<uint32_t>& rNew, int32_t nW, int32_t nH,
              SdlChanges::Rows& rRows) {
    Span aSpans[SdlChanges::kMaxSpans];
    for (int32_t y = 0; y < nH; ++y) {
        const size_t n =
            SdlChanges::CompareRow(rOld.data() + size_t(y) * nW, rNew.data() + size_t(y) * nW, nW, aSpans);
        rRows.Add(y, aSpans, n);
    }
}

std::vector<Span> RowSpans(const SdlChanges::Rows& rRows, int32_t nRow) {
    return std::vector<Span>(rRows.Spans(nRow), rRows.Spans(nRow) + rRows.Count(nRow));
}

TEST(SdlChangesTest, FindsTheRectanglesThatDiffer) {
    std::vector<Pixel> aAll;
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x)
            aAll.push_back({x, y});
    const ChangeCase kCases[] = {
        {"nothing changed", {}, {}},
        {"first pixel", {{0, 0}}, {{0, 0, 1, 1}}},
        {"last pixel", {{kW - 1, kH - 1}}, {{kW - 1, kH - 1, 1, 1}}},
        {"first row, last column", {{kW - 1, 0}}, {{kW - 1, 0, 1, 1}}},
        {"last row, first column", {{0, kH - 1}}, {{0, kH - 1, 1, 1}}},
        {"two far-apart bands", {{10, 2}, {11, 3}, {50, 40}}, {{10, 2, 2, 2}, {50, 40, 1, 1}}},
        // Rows 5 and 10 have four equal rows between them: sent along as one band.
        {"two close rows", {{20, 5}, {20, 10}}, {{20, 5, 1, 6}}},
        {"rows one apart too many", {{20, 5}, {20, 11}}, {{20, 5, 1, 1}, {20, 11, 1, 1}}},
        // In one band, columns far apart are two rectangles, close ones one.
        {"far-apart columns", {{0, 30}, {kW - 1, 31}}, {{0, 30, 1, 2}, {kW - 1, 30, 1, 2}}},
        {"close columns", {{40, 30}, {70, 30}}, {{40, 30, 31, 1}}},
        {"whole picture", aAll, {{0, 0, kW, kH}}},
    };
    for (const ChangeCase& rCase : kCases) {
        SCOPED_TRACE(rCase.pName);
        const std::vector<uint32_t> aOld = Base();
        std::vector<uint32_t> aNew = aOld;
        for (const Pixel& rPixel : rCase.aChanged)
            aNew[size_t(rPixel.nY) * kW + rPixel.nX] ^= 0x00808080u;
        SdlChanges::Rows aRows;
        aRows.Reset(kH);
        NoteRows(aOld, aNew, kW, kH, aRows);
        SdlChanges aChanges;
        aChanges.Find(aRows);
        EXPECT_EQ(Describe(aChanges.Rects()), Describe(rCase.aExpected));
        ExpectCovered(kW, kH, aOld, aNew, aChanges.Rects());
    }
}

// Changes scattered over more bands and columns than the limits allow are joined into at most the
// limits and still covered; taken (cleared), or for equal pictures, nothing is found.
TEST(SdlChangesTest, ManyScatteredChangesStayFewAndCovered) {
    constexpr int32_t nW = 640, nH = 480;
    SdlChanges aChanges;
    SdlChanges::Rows aRows;
    // Row steps just past the row gap give more bands than the limit; column steps just past the
    // column gap more rectangles per band.
    for (int32_t nRowStep : {SdlChanges::kRowGap + 2, 2 * SdlChanges::kRowGap + 1, 97}) {
        SCOPED_TRACE("a changed row every " + std::to_string(nRowStep));
        const std::vector<uint32_t> aOld = Base(nW, nH);
        std::vector<uint32_t> aNew = aOld;
        for (int32_t y = 0; y < nH; y += nRowStep)
            for (int32_t x = y % 7; x < nW; x += SdlChanges::kColumnGap + 2)
                aNew[size_t(y) * nW + x] += 1;
        aRows.Reset(nH);
        NoteRows(aOld, aNew, nW, nH, aRows);
        aChanges.Find(aRows);
        EXPECT_LE(aChanges.Rects().size(), SdlChanges::kMaxBands * SdlChanges::kMaxSpans);
        EXPECT_GE(aChanges.Rects().size(), 2u);
        ExpectCovered(nW, nH, aOld, aNew, aChanges.Rects());
        aRows.Clear();
        aChanges.Find(aRows);
        EXPECT_TRUE(aChanges.Rects().empty()) << Describe(aChanges.Rects());
        NoteRows(aOld, aOld, nW, nH, aRows);
        aChanges.Find(aRows);
        EXPECT_TRUE(aChanges.Rects().empty()) << Describe(aChanges.Rects());
    }
}

// A row compared with its old self: the spans of changed columns, short unchanged stretches taken
// along, never more than a row keeps.
TEST(SdlChangesTest, ComparesARowIntoSpans) {
    constexpr int32_t nGap = SdlChanges::kColumnGap;
    struct RowCase {
        const char* pName;
        int32_t nWidth;
        std::vector<int32_t> aChanged; // columns
        std::vector<Span> aExpected;
    };
    std::vector<int32_t> aEvery;
    for (int32_t x = 0; x < 77; ++x)
        aEvery.push_back(x);
    const RowCase kCases[] = {
        {"equal", 64, {}, {}},
        {"first column", 64, {0}, {{0, 1}}},
        {"last column of an odd width", 77, {76}, {{76, 77}}},
        {"a run across the eight-pixel steps", 64, {6, 7, 8, 9, 10}, {{6, 11}}},
        {"every column", 77, aEvery, {{0, 77}}},
        {"a gap just short enough is taken along", 200, {10, 11 + nGap}, {{10, 12 + nGap}}},
        {"a gap one too long cuts", 200, {10, 12 + nGap}, {{10, 11}, {12 + nGap, 13 + nGap}}},
        // Six runs far apart: the closest are joined until four remain (100 and 150, 49 apart, then
        // 300 and 360, 59 apart).
        {"more runs than a row keeps",
         640,
         {0, 100, 150, 300, 360, 639},
         {{0, 1}, {100, 151}, {300, 361}, {639, 640}}},
        {"a row of one pixel", 1, {0}, {{0, 1}}},
    };
    for (const RowCase& rCase : kCases) {
        SCOPED_TRACE(rCase.pName);
        std::vector<uint32_t> aOld(size_t(rCase.nWidth));
        for (int32_t x = 0; x < rCase.nWidth; ++x)
            aOld[size_t(x)] = uint32_t(x * 7919);
        std::vector<uint32_t> aNew = aOld;
        for (int32_t x : rCase.aChanged)
            aNew[size_t(x)] ^= 0x000100u;
        Span aSpans[SdlChanges::kMaxSpans];
        const size_t n = SdlChanges::CompareRow(aOld.data(), aNew.data(), rCase.nWidth, aSpans);
        EXPECT_EQ(Describe(std::vector<Span>(aSpans, aSpans + n)), Describe(rCase.aExpected));
    }
}

// Spans added to a row that has some pending from an earlier picture: the union, joined again as a
// row keeps them, and the changed rows' range grows with each row.
TEST(SdlChangesTest, AddsSpansToWhatARowHasPending) {
    constexpr int32_t nGap = SdlChanges::kColumnGap;
    struct AddCase {
        const char* pName;
        std::vector<Span> aPending, aAdded, aExpected;
    };
    const AddCase kCases[] = {
        {"to an unchanged row", {}, {{5, 9}}, {{5, 9}}},
        {"nothing added", {{5, 9}}, {}, {{5, 9}}},
        {"the same again", {{5, 9}}, {{5, 9}}, {{5, 9}}},
        {"inside what is pending", {{5, 90}}, {{10, 20}}, {{5, 90}}},
        {"overlapping from the left", {{50, 60}}, {{40, 55}}, {{40, 60}}},
        {"within the gap", {{0, 10}}, {{10 + nGap, 12 + nGap}}, {{0, 12 + nGap}}},
        {"beyond the gap, in order", {{300, 310}}, {{0, 10}}, {{0, 10}, {300, 310}}},
        // Four pending and two more: the two closest pairs are joined (110 to 160, 50 apart, then
        // 310 to 370, 60 apart).
        {"more than a row keeps",
         {{0, 10}, {100, 110}, {300, 310}, {500, 510}},
         {{160, 200}, {370, 440}},
         {{0, 10}, {100, 200}, {300, 440}, {500, 510}}},
    };
    for (const AddCase& rCase : kCases) {
        SCOPED_TRACE(rCase.pName);
        SdlChanges::Rows aRows;
        aRows.Reset(10);
        EXPECT_EQ(aRows.Top(), aRows.Bottom()) << "a new picture has no changed rows";
        aRows.Add(7, rCase.aPending.data(), rCase.aPending.size());
        aRows.Add(7, rCase.aAdded.data(), rCase.aAdded.size());
        EXPECT_EQ(Describe(RowSpans(aRows, 7)), Describe(rCase.aExpected));
        if (!rCase.aExpected.empty()) {
            EXPECT_EQ(aRows.Top(), 7);
            EXPECT_EQ(aRows.Bottom(), 8);
        }
        aRows.Add(2, rCase.aAdded.data(), rCase.aAdded.size());
        aRows.Add(9, rCase.aAdded.data(), rCase.aAdded.size());
        if (!rCase.aAdded.empty()) {
            EXPECT_EQ(aRows.Top(), 2);
            EXPECT_EQ(aRows.Bottom(), 10);
        }
        aRows.Clear();
        for (int32_t y = 0; y < aRows.Height(); ++y)
            EXPECT_EQ(aRows.Count(y), 0u) << "row " << y << " after the changes were taken";
        EXPECT_EQ(aRows.Top(), aRows.Bottom());
    }
}

// Several pictures noted one after another without being taken: the rectangles then cover every pixel
// that differs between the first and the last, also where a later picture went back to the first.
TEST(SdlChangesTest, ChangesNotTakenAddUpOverPictures) {
    constexpr int32_t nW = 320, nH = 200;
    std::mt19937 aRandom(20261221);
    for (int nRound = 0; nRound < 20; ++nRound) {
        SCOPED_TRACE("round " + std::to_string(nRound));
        const std::vector<uint32_t> aFirst = Base(nW, nH);
        std::vector<uint32_t> aPrev = aFirst, aNext = aFirst;
        SdlChanges::Rows aRows;
        aRows.Reset(nH);
        const int nPictures = 1 + int(aRandom() % 5);
        for (int p = 0; p < nPictures; ++p) {
            const int nChanges = int(aRandom() % 40);
            for (int c = 0; c < nChanges; ++c) {
                const int32_t x = int32_t(aRandom() % nW), y = int32_t(aRandom() % nH);
                const int32_t w = 1 + int32_t(aRandom() % 30);
                for (int32_t i = x; i < std::min(nW, x + w); ++i)
                    aNext[size_t(y) * nW + i] = aRandom() % 3 == 0 ? aFirst[size_t(y) * nW + i] : aRandom();
            }
            NoteRows(aPrev, aNext, nW, nH, aRows);
            aPrev = aNext;
        }
        SdlChanges aChanges;
        aChanges.Find(aRows);
        EXPECT_LE(aChanges.Rects().size(), SdlChanges::kMaxBands * SdlChanges::kMaxSpans);
        ExpectCovered(nW, nH, aFirst, aNext, aChanges.Rects());
    }
}

} // namespace

namespace {

// The limits on what is sent, each exactly at it and one past: as many bands as kept apart stay apart,
// one more and the closest two are joined; as many rectangles in a band (their spans coming from
// different rows of it) stay apart, one more and the closest two are joined.
TEST(SdlChangesTest, BandsAndRectanglesStayApartUpToTheirLimitAndTheClosestJoinOnePast) {
    constexpr int32_t nW = 640, nH = 480;
    constexpr int32_t nRowStep = SdlChanges::kRowGap + 2;       // just too far apart for one band
    constexpr int32_t nColumnStep = SdlChanges::kColumnGap + 2; // just too far apart for one rectangle
    struct LimitCase {
        const char* pName;
        std::vector<Pixel> aChanged;
        std::vector<SDL_Rect> aExpected;
    };
    std::vector<LimitCase> aCases;
    for (size_t nBands : {SdlChanges::kMaxBands, SdlChanges::kMaxBands + 1}) {
        LimitCase c{nBands == SdlChanges::kMaxBands ? "as many bands as are kept" : "a band more", {}, {}};
        for (size_t i = 0; i < nBands; ++i) {
            const int32_t y = int32_t(i) * nRowStep;
            c.aChanged.push_back({10, y});
            c.aExpected.push_back({10, y, 1, 1});
        }
        if (nBands > SdlChanges::kMaxBands) {
            // All equally far apart: the first two are joined, with the rows between them.
            c.aExpected.erase(c.aExpected.begin());
            c.aExpected.front() = {10, 0, 1, nRowStep + 1};
        }
        aCases.push_back(c);
    }
    for (size_t nSpans : {SdlChanges::kMaxSpans, SdlChanges::kMaxSpans + 1}) {
        LimitCase c{nSpans == SdlChanges::kMaxSpans ? "as many rectangles in a band as are kept"
                                                    : "a rectangle more in a band",
                    {},
                    {}};
        // Rows 100 and 101 take turns, so that no row alone has more spans than it keeps.
        for (size_t i = 0; i < nSpans; ++i) {
            const int32_t x = int32_t(i) * nColumnStep;
            c.aChanged.push_back({x, 100 + int32_t(i % 2)});
            c.aExpected.push_back({x, 100, 1, 2});
        }
        if (nSpans > SdlChanges::kMaxSpans) {
            c.aExpected.erase(c.aExpected.begin());
            c.aExpected.front() = {0, 100, nColumnStep + 1, 2};
        }
        aCases.push_back(c);
    }
    for (const LimitCase& rCase : aCases) {
        SCOPED_TRACE(rCase.pName);
        const std::vector<uint32_t> aOld = Base(nW, nH);
        std::vector<uint32_t> aNew = aOld;
        for (const Pixel& rPixel : rCase.aChanged)
            aNew[size_t(rPixel.nY) * nW + rPixel.nX] ^= 0x00808080u;
        SdlChanges::Rows aRows;
        aRows.Reset(nH);
        NoteRows(aOld, aNew, nW, nH, aRows);
        SdlChanges aChanges;
        aChanges.Find(aRows);
        EXPECT_EQ(Describe(aChanges.Rects()), Describe(rCase.aExpected));
        ExpectCovered(nW, nH, aOld, aNew, aChanges.Rects());
    }
}

} // namespace
