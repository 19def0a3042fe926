// What the drawing device keeps of its texts, on its own: the shade table, the shaded runs it keeps
// and makes way in, and the texts that stand until something writes over them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/PixelSpans.h"
#include "src/TextShades.h"

namespace {

const std::string kFamily = "DejaVu Sans";

TextLook Look(const std::string& rText, uint32_t nFill = 0x000000, uint32_t nColor = 0xFFFFFF,
              int32_t nPixelHeight = 12, const std::string& rFamily = kFamily) {
    return TextLook{rFamily, rText, nPixelHeight, nFill, nColor};
}

} // namespace

TEST(TextShadesTest, ShadesRunFromTheFillToTheGlyphColour) {
    TextShades aShades;
    for (const auto& [nFill, nColor] :
         {std::pair<uint32_t, uint32_t>{0x000000, 0xFFFFFF}, {0x102030, 0xF0E0D0}}) {
        const uint32_t* p = aShades.Shades(nFill, nColor);
        EXPECT_EQ(p[0], nFill);
        EXPECT_EQ(p[255], nColor);
        for (uint32_t a : {1u, 77u, 128u, 254u})
            EXPECT_EQ(p[a], PixelSpans::Blend(nFill, nColor, a)) << "coverage " << a;
    }
}

// A run is shaded from its coverage once; asked again with the same look, the kept pixels come back
// even when the coverage handed in differs (here it does on purpose, to see which one was used).
TEST(TextShadesTest, KeepsTheLastEightRunsAndMakesWayForTheLeastRecent) {
    const uint8_t aFirst[2] = {0, 255}, aOther[2] = {255, 0};
    TextShades aShades;
    std::vector<std::string> aTexts;
    for (size_t i = 0; i <= TextShades::kShadedRuns; ++i)
        aTexts.push_back("Punkte " + std::to_string(i) + " · Größe");
    auto aShaded = [&](size_t i, const uint8_t* pCov) {
        const uint32_t* p = aShades.ShadedRun(Look(aTexts[i]), pCov, 2, 1);
        return std::vector<uint32_t>(p, p + 2);
    };
    const std::vector<uint32_t> aFromFirst = {0x000000, 0xFFFFFF}, aFromOther = {0xFFFFFF, 0x000000};
    for (size_t i = 0; i < TextShades::kShadedRuns; ++i)
        EXPECT_EQ(aShaded(i, aFirst), aFromFirst) << "text " << i;
    for (size_t i = 0; i < TextShades::kShadedRuns; ++i)
        EXPECT_EQ(aShaded(i, aOther), aFromFirst) << "text " << i << " is kept";
    // Text 0 was asked for least recently but is asked for again; the ninth text takes text 1's place.
    EXPECT_EQ(aShaded(0, aOther), aFromFirst);
    EXPECT_EQ(aShaded(TextShades::kShadedRuns, aFirst), aFromFirst);
    EXPECT_EQ(aShaded(0, aOther), aFromFirst) << "text 0 stays";
    EXPECT_EQ(aShaded(1, aOther), aFromOther) << "text 1 made way and is shaded anew";
    // Another colour, height or family is another run.
    const uint32_t* p = aShades.ShadedRun(Look(aTexts[2], 0x000000, 0xFF0000), aFirst, 2, 1);
    EXPECT_EQ(std::vector<uint32_t>(p, p + 2), (std::vector<uint32_t>{0x000000, 0xFF0000}));
    p = aShades.ShadedRun(Look(aTexts[3], 0x000000, 0xFFFFFF, 13), aOther, 2, 1);
    EXPECT_EQ(std::vector<uint32_t>(p, p + 2), aFromOther);
    p = aShades.ShadedRun(Look(aTexts[4], 0x000000, 0xFFFFFF, 12, "Other"), aOther, 2, 1);
    EXPECT_EQ(std::vector<uint32_t>(p, p + 2), aFromOther);
}

TEST(TextShadesTest, ATextStandsUntilSomethingWritesOverItsBox) {
    struct Case {
        const char* pName;
        int32_t nX0, nX1, nY0, nY1; // written after the text was noted at [10, 50) x [20, 32)
        bool bStands;
    };
    const Case aCases[] = {
        {"inside", 20, 21, 25, 26, false},
        {"over its left edge", 0, 11, 0, 100, false},
        {"over its last row", 0, 100, 31, 40, false},
        {"touching its right edge", 50, 60, 20, 32, true},
        {"touching its top", 10, 50, 0, 20, true},
        {"touching its bottom", 10, 50, 32, 40, true},
        {"anywhere", INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, false},
    };
    for (const Case& c : aCases) {
        TextShades aShades;
        aShades.NoteStanding(Look("Level 10"), Point(10, 20), 10, 50, 20, 32);
        ASSERT_TRUE(aShades.Stands(Look("Level 10"), Point(10, 20))) << c.pName;
        aShades.WroteIn(c.nX0, c.nX1, c.nY0, c.nY1);
        EXPECT_EQ(aShades.Stands(Look("Level 10"), Point(10, 20)), c.bStands) << c.pName;
        EXPECT_EQ(aShades.CountStanding(), c.bStands ? 1 : 0) << c.pName;
    }
}

TEST(TextShadesTest, OnlyTheSameTextInTheSameLookAtTheSamePlaceStands) {
    TextShades aShades;
    aShades.NoteStanding(Look("Größe"), Point(10, 20), 10, 50, 20, 32);
    EXPECT_TRUE(aShades.Stands(Look("Größe"), Point(10, 20)));
    EXPECT_FALSE(aShades.Stands(Look("Grösse"), Point(10, 20)));
    EXPECT_FALSE(aShades.Stands(Look("Größe"), Point(11, 20)));
    EXPECT_FALSE(aShades.Stands(Look("Größe", 0x000001), Point(10, 20)));
    EXPECT_FALSE(aShades.Stands(Look("Größe", 0x000000, 0xFFFFFE), Point(10, 20)));
    EXPECT_FALSE(aShades.Stands(Look("Größe", 0x000000, 0xFFFFFF, 13), Point(10, 20)));
    EXPECT_FALSE(aShades.Stands(Look("Größe", 0x000000, 0xFFFFFF, 12, "Other"), Point(10, 20)));
}

// Twelve texts stand at once; a thirteenth is not noted until one of them falls.
TEST(TextShadesTest, TwelveTextsStandAtOnce) {
    TextShades aShades;
    auto aNote = [&](size_t i) {
        const int32_t y = int32_t(i) * 20;
        aShades.NoteStanding(Look("Zeile " + std::to_string(i)), Point(0, y), 0, 100, y, y + 12);
    };
    auto aStands = [&](size_t i) {
        return aShades.Stands(Look("Zeile " + std::to_string(i)), Point(0, int32_t(i) * 20));
    };
    for (size_t i = 0; i < TextShades::kStandingTexts; ++i)
        aNote(i);
    EXPECT_EQ(aShades.CountStanding(), int32_t(TextShades::kStandingTexts));
    EXPECT_TRUE(aStands(TextShades::kStandingTexts - 1)) << "the last place is taken";
    aNote(TextShades::kStandingTexts);
    EXPECT_FALSE(aStands(TextShades::kStandingTexts)) << "no place is left";
    aShades.WroteIn(0, 100, 20, 21); // text 1 falls
    aNote(TextShades::kStandingTexts);
    EXPECT_TRUE(aStands(TextShades::kStandingTexts)) << "text 1's place is free again";
    EXPECT_FALSE(aStands(1));
    EXPECT_EQ(aShades.CountStanding(), int32_t(TextShades::kStandingTexts));
}
