// The text pixel art converter: good art becomes exact pixels, bad art is refused line by line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/packtool/ArtFile.h"

namespace {

// Puts each message on an indented row of its own for a failure report; an empty list reads "
// (none)", so it can't be mistaken for lost output.
std::string Join(const std::vector<std::string>& rLines) {
    std::string a;
    for (const std::string& r : rLines)
        a += "\n  " + r;
    return a.empty() ? " (none)" : a;
}

// Good art with the awkward parts mixed in: comments in the palette and between rows, a blank
// line, lower-case hex digits and a last row ending in CR LF. None of them may add a row or a
// pixel.
TEST(Art, RowsBecomePixelsScaledByWholeBlocks) {
    const char* pArt =
        "# a 3 x 2 test picture\n"
        "scale 2\n"
        ". FFFFFF\n"
        "k 101010\n"
        "# comments may sit in the palette\n"
        "w fefefe\n"
        "---\n"
        ".kw\n"
        "\n"
        "# and between rows\n"
        "wk.\r\n";
    ArtPicture aArt;
    std::vector<std::string> aErrors;
    ASSERT_TRUE(ParseArt(pArt, "t.art", aArt, aErrors)) << Join(aErrors);
    // Width and height count art pixels, before scaling.
    EXPECT_EQ(aArt.nWidth, 3);
    EXPECT_EQ(aArt.nHeight, 2);
    EXPECT_EQ(aArt.nScale, 2);
    // Each art pixel becomes a 2 x 2 block, so 3 x 2 art gives a 6 x 4 bitmap.
    const Bitmap aBitmap = RenderArt(aArt);
    ASSERT_EQ(aBitmap.GetSizePixel(), Size(6, 4));
    // Row by row from the top, six pixels to a row; the lines here hold eight, so the first row
    // ends after the sixth value and the second starts with the last two.
    const std::vector<uint32_t> aExpected = {
        0xFFFFFF, 0xFFFFFF, 0x101010, 0x101010, 0xFEFEFE, 0xFEFEFE, 0xFFFFFF, 0xFFFFFF,
        0x101010, 0x101010, 0xFEFEFE, 0xFEFEFE, 0xFEFEFE, 0xFEFEFE, 0x101010, 0x101010,
        0xFFFFFF, 0xFFFFFF, 0xFEFEFE, 0xFEFEFE, 0x101010, 0x101010, 0xFFFFFF, 0xFFFFFF,
    };
    EXPECT_EQ(aBitmap.GetPixels(), aExpected);
}

// Errors are compared as whole lists, so a missing, extra or reordered message fails too. Parsing
// goes on after a bad line: a refused palette entry also makes the rows that use its character
// fail.
TEST(Art, BadArtNamesFileAndLine) {
    struct Case {
        const char* pArt;
        // In file order. A row reports only its first unknown character, which is why the two-byte
        // letter gives one message, for 0xC3 at column 2. The first row sets the width even when
        // it is itself bad.
        std::vector<std::string> aErrors;
    } const aCases[] = {
        {". FFFFFF\n---\n..\n...\n", {"t.art:4: row is 3 characters long, the first row 2"}},
        {". FFFFFF\n---\n.?\n...\n",
         {"t.art:3: column 2: character '?' is not in the palette",
          "t.art:4: row is 3 characters long, the first row 2"}},
        {". FFFFFF\n---\n.x\n", {"t.art:3: column 2: character 'x' is not in the palette"}},
        {". FFFFFF\n---\n. \n", {"t.art:3: column 2: character ' ' is not in the palette"}},
        {". FFFFFF\n---\n.\xC3\xA4\n", {"t.art:3: column 2: character 0xC3 is not in the palette"}},
        {". FFFFFF\n..\n",
         {"t.art:2: expected a palette entry \"C RRGGBB\", \"scale N\" or \"---\"",
          "t.art: the palette has no end line \"---\""}},
        {". FFFFFF\n", {"t.art: the palette has no end line \"---\""}},
        {". FFFFFF\n---\n# only a comment\n", {"t.art: the picture has no rows"}},
        {". FFFFFF\n. 000000\n---\n.\n", {"t.art:2: palette character '.' given twice, first at line 1"}},
        {". FFGGFF\nk 000000\n---\nk\n", {"t.art:1: colour \"FFGGFF\" is not six hex digits"}},
        {"  FFFFFF\nk 000000\n---\nk\n",
         {"t.art:1: palette character ' ' is not allowed; use a printable character other than '#'"}},
        {". FFFFF\n---\n.\n",
         {"t.art:1: expected a palette entry \"C RRGGBB\", \"scale N\" or \"---\"",
          "t.art:3: column 1: character '.' is not in the palette"}},
        {"scale 9\n. FFFFFF\n---\n.\n", {"t.art:1: scale \"9\" is not a whole number from 1 to 8"}},
        {"scale 0\n. FFFFFF\n---\n.\n", {"t.art:1: scale \"0\" is not a whole number from 1 to 8"}},
        {"scale 2\nscale 3\n. FFFFFF\n---\n.\n", {"t.art:2: scale given twice"}},
        {". FFFFFF\nscale 2\n---\n.\n", {"t.art:2: scale must come before the palette"}},
        {". FFFFFF\n---\n.x.\n...\n..y\n",
         {"t.art:3: column 2: character 'x' is not in the palette",
          "t.art:5: column 3: character 'y' is not in the palette"}},
    };
    for (const Case& r : aCases) {
        // Made afresh for each case, so that neither pixels nor messages carry over from the one
        // before.
        ArtPicture aArt;
        std::vector<std::string> aErrors;
        EXPECT_FALSE(ParseArt(r.pArt, "t.art", aArt, aErrors)) << r.pArt;
        EXPECT_EQ(aErrors, r.aErrors) << r.pArt << "gave:" << Join(aErrors);
        // Holds even where good rows came before the bad one, or between two bad ones.
        EXPECT_EQ(aArt.aPixels.size(), 0u) << "a refused picture leaves nothing behind";
    }
}

TEST(Art, PictureLargerThanAPackAllowsIsRefused) {
    // 257 art pixels at scale 8 are 2056 pixels, more than the 2048 a pack accepts.
    const std::string aArt = "scale 8\n. 000000\n---\n" + std::string(257, '.') + "\n";
    ArtPicture aPicture;
    std::vector<std::string> aErrors;
    EXPECT_FALSE(ParseArt(aArt, "big.art", aPicture, aErrors));
    // The limit applies to the scaled size: one row at scale 8 is 8 pixels high, and the width
    // alone is enough to refuse the picture. The message names no line, since no single line is at
    // fault.
    EXPECT_EQ(aErrors, std::vector<std::string>{
                           "big.art: the picture is 2056 x 8 pixels; at most 2048 x 2048 are allowed"});
}

// The block is the largest whole factor that fits, and what is left over is split evenly. For 48
// in 256 the factor is 5, the art covers 240 pixels, and the remaining 16 make a margin of 8 on
// each side.
TEST(Icon, ScalesByWholeFactorsAndCentres) {
    struct Case {
        int32_t nGrid;   // the art is nGrid x nGrid
        int32_t nSide;   // the icon asked for
        int32_t nBlock;  // pixels per art pixel in the icon
        int32_t nMargin; // background border on each side
    } const aCases[] = {
        {16, 48, 3, 0}, {16, 128, 8, 0}, {16, 256, 16, 0}, {48, 48, 1, 0}, {48, 128, 2, 16}, {48, 256, 5, 8},
    };
    for (const Case& r : aCases) {
        // Background colour 0x111111 with one red art pixel at the bottom right.
        std::string aText = "b 111111\nr FF0000\n---\n";
        // Every row is nGrid characters long; only the last one ends in r.
        for (int32_t y = 0; y < r.nGrid; ++y)
            aText += std::string(size_t(r.nGrid - 1), 'b') + (y == r.nGrid - 1 ? "r\n" : "b\n");
        ArtPicture aArt;
        std::vector<std::string> aErrors;
        ASSERT_TRUE(ParseArt(aText, "icon.art", aArt, aErrors)) << Join(aErrors);
        const Bitmap aIcon = RenderIcon(aArt, r.nSide);
        ASSERT_EQ(aIcon.GetSizePixel(), Size(r.nSide, r.nSide)) << r.nGrid << " -> " << r.nSide;
        // For 48 in 256 the red block runs from 8 + 47 * 5 = 243 up to, but not including, 248.
        const int32_t nRedStart = r.nMargin + (r.nGrid - 1) * r.nBlock;
        const int32_t nRedEnd = r.nMargin + r.nGrid * r.nBlock; // exclusive
        // The red pixel lies on the diagonal, so probing (n, n) on both sides of each edge checks
        // the block's place and size in x and y at once: 242, 243, 247 and 248 in that example.
        for (int32_t n : {nRedStart - 1, nRedStart, nRedEnd - 1, nRedEnd}) {
            // Without a margin nRedEnd equals nSide, which is already outside the icon.
            if (n < 0 || n >= r.nSide)
                continue;
            // With a margin, the probe at nRedEnd falls in the border, which must have the art's
            // background colour.
            const uint32_t nExpected = (n >= nRedStart && n < nRedEnd) ? 0xFF0000 : 0x111111;
            EXPECT_EQ(aIcon.GetPixel(n, n), nExpected) << r.nGrid << " -> " << r.nSide << " at " << n;
        }
    }
}

} // namespace
