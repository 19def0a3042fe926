// The drawing device's bookkeeping of where it wrote, on its own: row sets, chunk masks and the rows
// written for whoever shows the device.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "src/DamageMask.h"

namespace {

using Runs = std::vector<std::pair<int32_t, int32_t>>;

std::vector<int32_t> RowsOf(const RowSet& rSet) {
    std::vector<int32_t> aRows;
    rSet.ForEach([&](int32_t y) { aRows.push_back(y); });
    return aRows;
}

Runs RunsOf(const DamageMask& rMask, int32_t y) {
    Runs aRuns;
    rMask.ForEachRun(y, [&](int32_t nX0, int32_t nX1) { aRuns.emplace_back(nX0, nX1); });
    return aRuns;
}

std::vector<int32_t> Range(int32_t nFrom, int32_t nTo) {
    std::vector<int32_t> a;
    for (int32_t y = nFrom; y < nTo; ++y)
        a.push_back(y);
    return a;
}

std::string Describe(const Runs& rRuns) {
    std::string a;
    for (const auto& [nX0, nX1] : rRuns)
        a += "[" + std::to_string(nX0) + ", " + std::to_string(nX1) + ") ";
    return a.empty() ? "none" : a;
}

} // namespace

TEST(DamageMaskTest, RowSetsAddAcrossWordsAndListTopToBottom) {
    struct Case {
        int32_t nRows;
        std::vector<std::pair<int32_t, int32_t>> aAdded;
        std::vector<int32_t> aExpected;
    };
    const Case aCases[] = {
        {1, {{0, 1}}, {0}},
        {64, {{63, 64}, {0, 1}}, {0, 63}},
        {65, {{62, 65}}, {62, 63, 64}},
        {200, {{127, 129}, {5, 6}, {199, 200}}, {5, 127, 128, 199}},
        {130, {{0, 130}}, Range(0, 130)},
        {130, {{10, 10}}, {}},
    };
    for (const Case& c : aCases) {
        RowSet aSet;
        aSet.Resize(c.nRows);
        for (const auto& [nY0, nY1] : c.aAdded)
            aSet.Add(nY0, nY1);
        const std::vector<int32_t> aRows = RowsOf(aSet);
        EXPECT_EQ(aRows, c.aExpected) << c.nRows << " rows";
        for (int32_t y : aRows)
            EXPECT_TRUE(aSet.Has(y)) << "row " << y;
        aSet.Clear();
        EXPECT_TRUE(RowsOf(aSet).empty()) << c.nRows << " rows, cleared";
    }
}

// Marks are whole chunks of 32 pixels, cut at the device's width; a row takes a second mask word past
// 2048 pixels, and a run ends where a word does.
TEST(DamageMaskTest, MarksCoverWholeChunksCutAtTheWidth) {
    struct Case {
        int32_t nWidth;
        int32_t nX0, nX1;
        Runs aExpected;
    };
    const Case aCases[] = {
        {640, 0, 1, {{0, 32}}},
        {640, 31, 32, {{0, 32}}},
        {640, 31, 33, {{0, 64}}},
        {640, 32, 64, {{32, 64}}},
        {640, 600, 640, {{576, 640}}},
        {50, 40, 50, {{32, 50}}},                         // the last chunk is cut at the width
        {2048, 2016, 2048, {{2016, 2048}}},               // the last chunk of one word
        {2049, 2047, 2049, {{2016, 2048}, {2048, 2049}}}, // across the words of a row
        {5000, 0, 5000, {{0, 2048}, {2048, 4096}, {4096, 5000}}},
        {5000, 4095, 4097, {{4064, 4096}, {4096, 4128}}},
    };
    for (const Case& c : aCases) {
        DamageMask aMask;
        aMask.Resize(c.nWidth, 3);
        aMask.Mark(c.nX0, c.nX1, 1, 2);
        EXPECT_EQ(RowsOf(aMask.Rows()), std::vector<int32_t>{1}) << c.nWidth << " wide";
        EXPECT_EQ(RunsOf(aMask, 1), c.aExpected) << c.nWidth << " wide, [" << c.nX0 << ", " << c.nX1
                                                 << ") marked: got " << Describe(RunsOf(aMask, 1));
        EXPECT_TRUE(RunsOf(aMask, 0).empty() && RunsOf(aMask, 2).empty()) << c.nWidth << " wide";
    }
}

TEST(DamageMaskTest, SeparateMarksMakeSeparateRunsAndTouchingOnesOne) {
    DamageMask aMask;
    aMask.Resize(3000, 1);
    aMask.Mark(0, 10, 0, 1);
    aMask.Mark(100, 130, 0, 1);
    aMask.Mark(130, 160, 0, 1); // the next chunk: one run with the one before
    aMask.Mark(2040, 2060, 0, 1);
    EXPECT_EQ(RunsOf(aMask, 0), (Runs{{0, 32}, {96, 160}, {2016, 2048}, {2048, 2080}}))
        << Describe(RunsOf(aMask, 0));
}

TEST(DamageMaskTest, MarkAllThenMoveToAndClear) {
    DamageMask aFill, aCopy;
    aFill.Resize(100, 70);
    aCopy.Resize(100, 70);
    aCopy.MarkAll();
    for (int32_t y : {0, 69})
        EXPECT_EQ(RunsOf(aCopy, y), (Runs{{0, 100}})) << "row " << y;
    EXPECT_EQ(RowsOf(aCopy.Rows()).size(), 70u);
    aCopy.Clear();
    EXPECT_TRUE(RowsOf(aCopy.Rows()).empty());
    EXPECT_TRUE(RunsOf(aCopy, 69).empty());

    aCopy.Mark(0, 1, 3, 4);
    aFill.Mark(64, 65, 3, 5);
    aFill.Mark(0, 100, 66, 67);
    aFill.MoveTo(aCopy);
    EXPECT_TRUE(RowsOf(aFill.Rows()).empty()) << "moved away";
    EXPECT_TRUE(RunsOf(aFill, 3).empty() && RunsOf(aFill, 66).empty()) << "moved away";
    EXPECT_EQ(RowsOf(aCopy.Rows()), (std::vector<int32_t>{3, 4, 66}));
    EXPECT_EQ(RunsOf(aCopy, 3), (Runs{{0, 32}, {64, 96}})) << "added to what was there";
    EXPECT_EQ(RunsOf(aCopy, 4), (Runs{{64, 96}}));
    EXPECT_EQ(RunsOf(aCopy, 66), (Runs{{0, 100}}));
}

// Rows taken with an offset and a limit, as a window takes its children's.
TEST(DamageMaskTest, WrittenRowsAreTakenOnceWithTheirOffset) {
    struct Case {
        const char* pName;
        bool bAll;                  // a write that did not say where
        int32_t nOffY, nRows;       // where the device's rows go
        std::vector<int32_t> aWant; // rows there
    };
    // A device of 10 rows with rows 0, 4 and 9 written.
    const Case aCases[] = {
        {"as they are", false, 0, 10, {0, 4, 9}},
        {"moved down", false, 3, 20, {3, 7, 12}},
        {"moved down past the end", false, 3, 10, {3, 7}},
        {"moved up", false, -4, 10, {0, 5}},
        {"all of them", true, 0, 10, Range(0, 10)},
        {"all of them, moved up and cut", true, -8, 10, {0, 1}},
        {"all of them, below the end", true, 12, 10, {}},
    };
    for (const Case& c : aCases) {
        WrittenRows aWritten;
        aWritten.Resize(10);
        std::vector<uint64_t> aFirst(1);
        aWritten.Take(aFirst.data(), 0, 10); // a fresh device counts as wholly written
        EXPECT_EQ(aFirst[0], (uint64_t(1) << 10) - 1) << c.pName;
        aWritten.Add(0, 1);
        aWritten.Add(4, 5);
        aWritten.Add(9, 10);
        if (c.bAll)
            aWritten.AddAll();
        std::vector<uint64_t> aWords(2);
        aWritten.Take(aWords.data(), c.nOffY, c.nRows);
        std::vector<int32_t> aGot;
        for (int32_t y = 0; y < 128; ++y) {
            if ((aWords[size_t(y / 64)] >> (y % 64)) & 1)
                aGot.push_back(y);
        }
        EXPECT_EQ(aGot, c.aWant) << c.pName;
        std::vector<uint64_t> aAgain(2);
        aWritten.Take(aAgain.data(), c.nOffY, c.nRows);
        EXPECT_EQ(aAgain, (std::vector<uint64_t>{0, 0})) << c.pName << ": taken twice";
    }
}
