/*
 * Turns text pixel art into bitmaps. ParseArt goes through the text once, first the head with
 * scale and palette, then, after "---", the rows, and carries on after a fault so that one run
 * reports as many as it can. ScaleArt enlarges a parsed picture by repeating pixels, and
 * RenderIcon centres such an enlargement in a square. Both count on aPixels holding nWidth *
 * nHeight colours, which ParseArt sees to by adding only whole, valid rows.
 */
#include "tools/packtool/ArtFile.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "toolkit/Size.h"

namespace {

std::string Where(const std::string& rFile, int32_t nLine) {
    // Lines count from 1, which leaves 0 for a fault of the file as a whole.
    return nLine > 0 ? rFile + ":" + std::to_string(nLine) : rFile;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool IsPaletteChar(unsigned char c) {
    // A row that began with '#' would be skipped as a comment, so that character cannot be a
    // colour. The upper bound also keeps each accepted character a valid index into the tables of
    // 128 entries.
    return c > 0x20 && c < 0x7F && c != '#';
}

std::string ShowChar(unsigned char c) {
    if (c >= 0x20 && c < 0x7F)
        return std::string("'") + char(c) + "'";
    // Control and non-ASCII bytes would be unreadable in a message, so a tab is shown as 0x09.
    char aBuf[8];
    std::snprintf(aBuf, sizeof aBuf, "0x%02X", unsigned(c));
    return aBuf;
}

} // namespace

bool ParseArt(std::string_view aText, const std::string& rFile, ArtPicture& rArt,
              std::vector<std::string>& rErrors) {
    // rErrors may already hold messages from earlier calls; only those added from here on decide
    // the result.
    const size_t nErrorsBefore = rErrors.size();
    auto Fail = [&](int32_t nLine, const std::string& rMessage) {
        rErrors.push_back(Where(rFile, nLine) + ": " + rMessage);
    };
    enum class Section { Head, Rows };
    Section eSection = Section::Head;
    std::array<int32_t, 128> aPaletteLine{}; // line of each palette character; 0 when unused
    std::array<uint32_t, 128> aPalette{};
    bool bScaleSeen = false;
    bool bRowSeen = false;
    rArt = ArtPicture();

    int32_t nLine = 0;
    size_t nStart = 0;
    while (nStart < aText.size()) {
        size_t nEnd = aText.find('\n', nStart);
        if (nEnd == std::string_view::npos)
            nEnd = aText.size();
        std::string_view aLine = aText.substr(nStart, nEnd - nStart);
        nStart = nEnd + 1;
        ++nLine;
        // Files with CR LF line ends parse the same way, as the CR would otherwise count as a
        // character of the row.
        if (!aLine.empty() && aLine.back() == '\r')
            aLine.remove_suffix(1);
        // Tested before the section is looked at, so comments and blank lines are skipped between
        // rows too.
        if (aLine.empty() || aLine.front() == '#')
            continue;

        if (eSection == Section::Head) {
            if (aLine == "---") {
                eSection = Section::Rows;
            } else if (aLine.starts_with("scale ")) {
                const std::string_view aValue = aLine.substr(6);
                if (bScaleSeen) {
                    // Any accepted palette entry has left a line number other than 0, so a table
                    // that is not all zero means the palette has begun.
                    Fail(nLine, "scale given twice");
                } else if (aPaletteLine != std::array<int32_t, 128>{}) {
                    Fail(nLine, "scale must come before the palette");
                } else if (aValue.size() != 1 || aValue[0] < '1' || aValue[0] > '8') {
                    Fail(nLine, "scale \"" + std::string(aValue) + "\" is not a whole number from 1 to 8");
                } else {
                    rArt.nScale = aValue[0] - '0';
                }
                // Set for a refused scale as well, so a second scale line is always reported as a
                // repeat.
                bScaleSeen = true;
            } else if (aLine.size() == 8 && aLine[1] == ' ') {
                const auto c = static_cast<unsigned char>(aLine[0]);
                uint32_t nColor = 0;
                bool bHex = true;
                for (size_t i = 2; i < 8; ++i) {
                    const int nDigit = HexValue(aLine[i]);
                    bHex = bHex && nDigit >= 0;
                    // Each digit shifts the earlier ones up by four bits, so "FF8000" becomes
                    // 0xFF8000. A bad digit counts as 0 here, and bHex makes sure the colour is
                    // not used.
                    nColor = (nColor << 4) | uint32_t(std::max(nDigit, 0));
                }
                if (!IsPaletteChar(c)) {
                    Fail(nLine, "palette character " + ShowChar(c) +
                                    " is not allowed; use a printable character other than '#'");
                } else if (!bHex) {
                    Fail(nLine, "colour \"" + std::string(aLine.substr(2)) + "\" is not six hex digits");
                } else if (aPaletteLine[c] != 0) {
                    Fail(nLine, "palette character " + ShowChar(c) + " given twice, first at line " +
                                    std::to_string(aPaletteLine[c]));
                } else {
                    aPaletteLine[c] = nLine;
                    aPalette[c] = nColor;
                }
            } else {
                Fail(nLine, "expected a palette entry \"C RRGGBB\", \"scale N\" or \"---\"");
            }
            continue;
        }

        // A row of the picture; the first row, even a refused one, sets the width.
        if (!bRowSeen) {
            rArt.nWidth = int32_t(aLine.size());
            bRowSeen = true;
        } else if (int32_t(aLine.size()) != rArt.nWidth) {
            // A row of the wrong length gets this one message; its characters are not checked.
            Fail(nLine, "row is " + std::to_string(aLine.size()) + " characters long, the first row " +
                            std::to_string(rArt.nWidth));
            continue;
        }
        bool bRowOk = true;
        for (size_t i = 0; i < aLine.size(); ++i) {
            const auto c = static_cast<unsigned char>(aLine[i]);
            // The range test comes first because a byte of 128 or more would index past the end of
            // the table.
            if (c >= 128 || aPaletteLine[c] == 0) {
                Fail(nLine, "column " + std::to_string(i + 1) + ": character " + ShowChar(c) +
                                " is not in the palette");
                bRowOk = false;
                break;
            }
        }
        if (!bRowOk)
            continue;
        // Pixels are added only once the whole row has passed, so aPixels and nHeight stay in
        // step.
        for (unsigned char c : aLine)
            rArt.aPixels.push_back(aPalette[c]);
        ++rArt.nHeight;
    }

    // Without the end line no row was ever read, so the message about missing rows would only
    // mislead and is left out.
    if (eSection == Section::Head) {
        Fail(0, "the palette has no end line \"---\"");
    } else if (!bRowSeen) {
        Fail(0, "the picture has no rows");
    }
    // Multiplied in 64 bits, so a very long row cannot overflow and pass the test. A width of 256
    // at scale 8 is exactly 2048 and is allowed.
    if (rArt.nWidth * int64_t(rArt.nScale) > ART_MAX_SIDE ||
        rArt.nHeight * int64_t(rArt.nScale) > ART_MAX_SIDE) {
        Fail(0, "the picture is " + std::to_string(rArt.nWidth * rArt.nScale) + " x " +
                    std::to_string(rArt.nHeight * rArt.nScale) + " pixels; at most " +
                    std::to_string(ART_MAX_SIDE) + " x " + std::to_string(ART_MAX_SIDE) + " are allowed");
    }
    if (rErrors.size() != nErrorsBefore) {
        // After a fault the caller gets an empty picture, not a half-read one.
        rArt = ArtPicture();
        return false;
    }
    return true;
}

Bitmap ScaleArt(const ArtPicture& rArt, int32_t nFactor) {
    const int32_t nW = rArt.nWidth * nFactor;
    const int32_t nH = rArt.nHeight * nFactor;
    if (nW <= 0 || nH <= 0)
        return Bitmap();
    std::vector<uint32_t> aPixels(size_t(nW) * size_t(nH));
    // Whole division sends each block of nFactor pixels to one art pixel: at factor 3, columns 3,
    // 4 and 5 all read art column 1.
    for (int32_t y = 0; y < nH; ++y)
        for (int32_t x = 0; x < nW; ++x)
            aPixels[size_t(y) * nW + x] = rArt.aPixels[size_t(y / nFactor) * rArt.nWidth + x / nFactor];
    return Bitmap(Size(nW, nH), std::move(aPixels));
}

Bitmap RenderIcon(const ArtPicture& rArt, int32_t nSide) {
    if (rArt.nWidth <= 0 || rArt.nHeight <= 0 || nSide <= 0)
        return Bitmap();
    // For a 32 pixel icon, art of 10 x 12 gets factor 32 / 12 = 2 and becomes 20 x 24, with
    // margins of 6 at the left and 4 at the top. Art larger than the icon keeps factor 1 and has
    // its edges cut off.
    const int32_t nFactor = std::max(1, nSide / std::max(rArt.nWidth, rArt.nHeight));
    const Bitmap aScaled = ScaleArt(rArt, nFactor);
    const int32_t nSw = aScaled.GetSizePixel().Width();
    const int32_t nSh = aScaled.GetSizePixel().Height();
    const int32_t nLeft = (nSide - nSw) / 2;
    const int32_t nTop = (nSide - nSh) / 2;
    std::vector<uint32_t> aPixels(size_t(nSide) * size_t(nSide), rArt.aPixels[0]);
    for (int32_t y = 0; y < nSh; ++y) {
        for (int32_t x = 0; x < nSw; ++x) {
            const int32_t nX = nLeft + x;
            const int32_t nY = nTop + y;
            // Needed for art larger than the icon, where nLeft or nTop is negative: art 20 wide in
            // a 16 pixel icon starts at -2.
            if (nX >= 0 && nX < nSide && nY >= 0 && nY < nSide)
                aPixels[size_t(nY) * nSide + nX] = aScaled.GetPixel(x, y);
        }
    }
    return Bitmap(Size(nSide, nSide), std::move(aPixels));
}
