// The stb glyph rasteriser of the browser build, run natively on the same DejaVu Sans file: texts take
// room as the sum of their letters, ink stays inside the run, and broken UTF-8 draws a stand-in.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "media/FontRaster.h"

namespace {

constexpr int32_t kPixels = 14;

// Created on the first call and kept until the program ends, so the tests here share one raster
// instead of loading the face again for each.
FontRaster& Raster() {
    static std::unique_ptr<FontRaster> pRaster = FontRaster::Create();
    return *pRaster;
}

int32_t Width(const std::string& r) {
    return Raster().TextWidth("", kPixels, r);
}

} // namespace

TEST(StbFont, LineHoldsAscenderAndDescender) {
    const int32_t nLine = Raster().LineHeight("", kPixels);
    EXPECT_GT(nLine, kPixels);
    EXPECT_LT(nLine, 2 * kPixels);
    EXPECT_EQ(Raster().LineHeight("Any Family", kPixels), nLine) << "one face serves every family";
    EXPECT_GT(Raster().LineHeight("", 2 * kPixels), nLine);
}

TEST(StbFont, WidthIsTheSumOfTheLetters) {
    // AV is a classic kerning pair, so it matches its sum only when no pair adjustment narrows the
    // run.
    for (const std::string& r : {std::string("Score"), std::string("AV"), std::string("Level 10")}) {
        SCOPED_TRACE(r);
        int32_t nSum = 0;
        // Taking one byte at a time works only because these texts are plain ASCII; a multi-byte
        // letter would be cut into broken pieces.
        for (char c : r)
            nSum += Width(std::string(1, c));
        EXPECT_EQ(Width(r), nSum);
    }
    EXPECT_EQ(Width(""), 0);
}

TEST(StbFont, InkLiesInsideTheRunAndBelowTheTopOfTheLine) {
    FontRaster::TextRun aRun;
    ASSERT_TRUE(Raster().Render("", kPixels, "Hg", aRun));
    EXPECT_EQ(aRun.nWidth, Width("Hg"));
    EXPECT_EQ(aRun.nHeight, Raster().LineHeight("", kPixels));
    // The start values lie outside the rows on purpose: the first inked pixel replaces both, and a
    // blank picture leaves nBottom at -1, which fails the check on the bottom rows.
    int32_t nInk = 0, nTop = aRun.nHeight, nBottom = -1;
    for (int32_t y = 0; y < aRun.nHeight; ++y)
        for (int32_t x = 0; x < aRun.nWidth; ++x) {
            // Rows follow each other without padding, nWidth values each. The threshold skips
            // faint edge pixels, so they cannot shift the top or bottom found.
            if (aRun.pCoverage[y * aRun.nWidth + x] > 128) {
                ++nInk;
                nTop = std::min(nTop, y);
                nBottom = std::max(nBottom, y);
            }
        }
    EXPECT_GT(nInk, 20);
    EXPECT_GT(nTop, 0) << "the capital's top lies below the ascender line";
    EXPECT_GT(nBottom, aRun.nHeight - 6) << "the descender of g reaches into the bottom rows";
    // The run still holds the picture of Hg here, so this also checks that an empty text resets
    // the width.
    EXPECT_FALSE(Raster().Render("", kPixels, "", aRun));
    EXPECT_EQ(aRun.nWidth, 0);
}

TEST(StbFont, CharsBeforeCountsTheCharactersStartingLeftOfTheEdge) {
    const std::string aText = "Sc\xc3\xbcre"; // u-umlaut: two bytes
    EXPECT_EQ(Raster().Advance("", kPixels, aText), Width(aText));
    EXPECT_EQ(Raster().CharsBefore("", kPixels, aText, 0), 0u);
    EXPECT_EQ(Raster().CharsBefore("", kPixels, aText, 1), 1u);
    const int32_t nTwo = Width("Sc");
    // The umlaut starts exactly at nTwo and is not yet left of the edge. One pixel further it
    // counts with both its bytes, 2 + 2 = 4: the result is a byte count, not a number of letters.
    EXPECT_EQ(Raster().CharsBefore("", kPixels, aText, nTwo), 2u);
    EXPECT_EQ(Raster().CharsBefore("", kPixels, aText, nTwo + 1), 4u) << "the umlaut whole, never half of it";
    EXPECT_EQ(Raster().CharsBefore("", kPixels, aText, 10000), aText.size());
}

TEST(StbFont, BrokenUtf8DrawsAStandIn) {
    EXPECT_GT(Width("\xc3\xbc"), 0);                     // u-umlaut
    EXPECT_NE(Width("\xc3\xbc"), Width("\xef\xbf\xbd")); // a real letter, not the stand-in
    EXPECT_EQ(Width("\xc3"), Width("\xef\xbf\xbd"));     // cut short: the stand-in
    // The literal is split because a b directly after \xff would be read as another hex digit of
    // the escape.
    EXPECT_EQ(Width("a\xff"
                    "b"),
              Width("a\xef\xbf\xbd"
                    "b"));
}
