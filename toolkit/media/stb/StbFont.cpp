// Glyph rasterising through the single-header TrueType rasteriser: the media implementation of builds
// without the SDL font library (the browser build). One face serves every family: the font file named
// at build time (QUORVAN_FONT_FILE, DejaVu Sans), read on first use. Metrics follow the native
// rasteriser's: the face is sized by its em, a line is ascender minus descender rounded up, the
// baseline lies at the ascender rounded up, and each advance is rounded to whole pixels without
// kerning, so that texts take the same room.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "media/FontRaster.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb_truetype.h>
#pragma GCC diagnostic pop

#ifndef QUORVAN_FONT_FILE
// Used only when the build names no file. The path is opened at run time, so the font must exist
// where the program runs, not just where it was built.
#define QUORVAN_FONT_FILE "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
#endif

namespace {

// The limit holds for each pixel height on its own, as every Face has its own cache of runs.
constexpr size_t kMaxCachedRuns = 512;

// The code points of a UTF-8 text; a broken sequence stands for U+FFFD.
std::vector<int> CodePoints(const std::string& rUtf8) {
    std::vector<int> aOut;
    for (size_t i = 0; i < rUtf8.size();) {
        const auto c = uint8_t(rUtf8[i]);
        // The lead byte gives the length: 0xE2 >> 4 is 0xE, so three bytes. A continuation byte
        // met here matches no pattern and gives 0, which marks it broken.
        int nLen = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        int nCode = nLen == 1 ? c : nLen == 2 ? (c & 0x1F) : nLen == 3 ? (c & 0x0F) : (c & 0x07);
        // The length is checked before the loop reads on, so a sequence cut off at the end of the
        // text is never read past it.
        bool bOk = nLen > 0 && i + size_t(nLen) <= rUtf8.size();
        for (int k = 1; bOk && k < nLen; ++k) {
            const auto d = uint8_t(rUtf8[i + size_t(k)]);
            bOk = (d & 0xC0) == 0x80;
            // Each continuation byte adds six bits: E2 82 AC starts with 2, becomes 0x82 and ends
            // as 0x20AC, the euro sign.
            nCode = (nCode << 6) | (d & 0x3F);
        }
        aOut.push_back(bOk ? nCode : 0xFFFD);
        // A broken sequence gives up one byte only, and decoding starts again at the next. E2 82
        // at the end of a text thus yields U+FFFD twice.
        i += bOk ? size_t(nLen) : 1;
    }
    return aOut;
}

// Keeps one Face per pixel height, each with its cache of rendered runs. Public methods call
// GetFace before anything tests mbReady, because the first GetFace is what opens the font.
class StbFontRaster : public FontRaster {
public:
    bool Render(const std::string& /*rFamily*/, int32_t nPixelHeight, const std::string& rUtf8,
                TextRun& rRun) override {
        rRun = TextRun();
        const Run* pRun = GetRun(GetFace(nPixelHeight), rUtf8);
        if (!pRun || pRun->nWidth <= 0)
            return false;
        rRun.nWidth = pRun->nWidth;
        rRun.nHeight = pRun->nHeight;
        // The coverage is lent, not copied: it points into the cached run and stays valid until
        // GetRun empties that face's cache. A caller that keeps it longer must copy it.
        rRun.pCoverage = pRun->aCoverage.data();
        return true;
    }

    int32_t TextWidth(const std::string& /*rFamily*/, int32_t nPixelHeight,
                      const std::string& rUtf8) override {
        Face& rFace = GetFace(nPixelHeight);
        if (!mbReady || rUtf8.empty())
            return 0;
        // Measured by the same Layout that GetRun uses, so the result equals the width Render
        // gives, but nothing is rasterised or cached.
        return Layout(rFace, CodePoints(rUtf8), nullptr);
    }

    // Returns bytes, not a count of characters. A character that starts before nWidth counts
    // whole: with advances of 10 and nWidth 25, those at 0, 10 and 20 are taken.
    size_t CharsBefore(const std::string& /*rFamily*/, int32_t nPixelHeight, std::string_view aUtf8,
                       int32_t nWidth) override {
        int64_t nPen = 0;
        return Walk(GetFace(nPixelHeight), aUtf8, nWidth, nPen);
    }

    int32_t Advance(const std::string& /*rFamily*/, int32_t nPixelHeight, std::string_view aUtf8) override {
        int64_t nPen = 0;
        // No pen reaches this limit, so the whole text is walked. Unlike TextWidth, the result
        // leaves out ink that reaches beyond the last advance.
        Walk(GetFace(nPixelHeight), aUtf8, INT64_MAX, nPen);
        return int32_t(std::clamp<int64_t>(nPen, INT32_MIN, INT32_MAX));
    }

    int32_t LineHeight(const std::string& /*rFamily*/, int32_t nPixelHeight) override {
        return GetFace(nPixelHeight).nLineHeight;
    }

private:
    struct Run {
        int32_t nWidth = 0;
        int32_t nHeight = 0;
        // One byte per pixel, row by row from the top, nWidth bytes to a row without padding.
        std::vector<uint8_t> aCoverage;
    };
    struct Face {
        float fScale = 0;
        // Row of the baseline, counted from the top of the line.
        int32_t nAscent = 0;
        int32_t nLineHeight = 0;
        std::unordered_map<std::string, Run> aRuns;
    };

    // Reads the font file on first use; says once on stderr when it cannot.
    bool Open() {
        if (mbTried)
            return mbReady;
        // Set before the attempt, so that a missing font is neither read nor reported again.
        mbTried = true;
        std::ifstream aIn(QUORVAN_FONT_FILE, std::ios::binary);
        maBytes.assign(std::istreambuf_iterator<char>(aIn), std::istreambuf_iterator<char>());
        // An empty buffer has no header to look at; -1 makes the next line skip stbtt_InitFont.
        const int nOffset = maBytes.empty() ? -1 : stbtt_GetFontOffsetForIndex(maBytes.data(), 0);
        mbReady = nOffset >= 0 && stbtt_InitFont(&maInfo, maBytes.data(), nOffset) != 0;
        if (!mbReady)
            std::fprintf(stderr, "quorvan-toolkit: no font found in %s; text is not drawn\n",
                         QUORVAN_FONT_FILE);
        return mbReady;
    }

    Face& GetFace(int32_t nPixelHeight) {
        auto it = maFaces.find(nPixelHeight);
        if (it != maFaces.end())
            return it->second;
        // Nodes of a std::map stay where they are, so a Face reference remains valid when other
        // heights are added.
        Face& rFace = maFaces[nPixelHeight];
        // Without a font the line is as high as the requested size, so LineHeight still gives a
        // usable value.
        rFace.nLineHeight = nPixelHeight;
        if (Open()) {
            rFace.fScale = stbtt_ScaleForMappingEmToPixels(&maInfo, float(nPixelHeight));
            int nAsc = 0, nDesc = 0, nGap = 0;
            stbtt_GetFontVMetrics(&maInfo, &nAsc, &nDesc, &nGap);
            rFace.nAscent = int32_t(std::ceil(float(nAsc) * rFace.fScale));
            // nDesc is negative below the baseline, so the subtraction adds the two parts. Scaled
            // values of 14.2 and -3.6 give a baseline at 15 and a line of ceil(17.8) = 18.
            rFace.nLineHeight = int32_t(std::ceil(float(nAsc - nDesc) * rFace.fScale));
        }
        return rFace;
    }

    // Moves the pen, as Layout does, over the characters of aUtf8 that start before nWidth; returns how
    // many bytes they take.
    size_t Walk(const Face& rFace, std::string_view aUtf8, int64_t nWidth, int64_t& rPen) const {
        if (!mbReady)
            return 0;
        size_t nPos = 0;
        while (nPos < aUtf8.size() && rPen < nWidth) {
            size_t nLen = 1;
            const auto c = uint8_t(aUtf8[nPos]);
            const size_t nNeed = c < 0x80           ? 1
                                 : (c >> 5) == 0x6  ? 2
                                 : (c >> 4) == 0xE  ? 3
                                 : (c >> 3) == 0x1E ? 4
                                                    : 0;
            // The same rule for broken text as in CodePoints: one byte is taken and counts as
            // U+FFFD. The two must agree, or positions would drift from the drawn text.
            if (nNeed > 1 && nPos + nNeed <= aUtf8.size()) {
                bool bOk = true;
                for (size_t k = 1; k < nNeed; ++k)
                    bOk = bOk && (uint8_t(aUtf8[nPos + k]) & 0xC0) == 0x80;
                nLen = bOk ? nNeed : 1;
            }
            const std::vector<int> aCode = CodePoints(std::string(aUtf8.substr(nPos, nLen)));
            int nAdvance = 0, nBearing = 0;
            stbtt_GetCodepointHMetrics(&maInfo, aCode.empty() ? 0xFFFD : aCode[0], &nAdvance, &nBearing);
            // Rounded per character, as in Layout: ten advances of 7.4 make 70, not 74.
            rPen += std::lround(float(nAdvance) * rFace.fScale);
            nPos += nLen;
        }
        return nPos;
    }

    // Pen positions of each code point (into pPens) and the width of the whole run.
    int32_t Layout(const Face& rFace, const std::vector<int>& rCodes, std::vector<int32_t>* pPens) const {
        int32_t nPen = 0, nRight = 0;
        for (int nCode : rCodes) {
            if (pPens)
                pPens->push_back(nPen);
            int nAdvance = 0, nBearing = 0;
            stbtt_GetCodepointHMetrics(&maInfo, nCode, &nAdvance, &nBearing);
            int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            stbtt_GetCodepointBitmapBox(&maInfo, nCode, rFace.fScale, rFace.fScale, &x0, &y0, &x1, &y1);
            // Ink may reach past a glyph's advance. With the pen at 20, an advance of 8 and x1 of
            // 9, the run is 29 wide, so the last column is not cut off.
            nRight = std::max(nRight, nPen + x1);
            nPen += int32_t(std::lround(float(nAdvance) * rFace.fScale));
        }
        return std::max(nPen, nRight);
    }

    const Run* GetRun(Face& rFace, const std::string& rUtf8) {
        if (!mbReady || rUtf8.empty())
            return nullptr;
        auto it = rFace.aRuns.find(rUtf8);
        if (it != rFace.aRuns.end())
            return &it->second;
        // The whole cache goes at once, which ends the life of every run handed out for this
        // height.
        if (rFace.aRuns.size() >= kMaxCachedRuns)
            rFace.aRuns.clear();

        const std::vector<int> aCodes = CodePoints(rUtf8);
        std::vector<int32_t> aPens;
        Run aRun;
        aRun.nWidth = Layout(rFace, aCodes, &aPens);
        aRun.nHeight = rFace.nLineHeight;
        aRun.aCoverage.assign(size_t(aRun.nWidth) * size_t(aRun.nHeight), 0);
        for (size_t i = 0; i < aCodes.size(); ++i) {
            int nW = 0, nH = 0, nX = 0, nY = 0;
            unsigned char* pGlyph =
                stbtt_GetCodepointBitmap(&maInfo, rFace.fScale, rFace.fScale, aCodes[i], &nW, &nH, &nX, &nY);
            // Glyphs without ink, such as the space, may have no bitmap; their advance is already
            // in aPens.
            if (!pGlyph)
                continue;
            // Overlapping glyphs keep the stronger coverage of each pixel.
            for (int y = 0; y < nH; ++y) {
                // nY is the bitmap's top relative to the baseline, negative above it: with the
                // baseline at 15 and nY -11, drawing starts in row 4.
                const int32_t nRow = rFace.nAscent + nY + y;
                if (nRow < 0 || nRow >= aRun.nHeight)
                    continue;
                for (int x = 0; x < nW; ++x) {
                    const int32_t nCol = aPens[i] + nX + x;
                    // A glyph whose ink starts left of its pen can give a negative column at the
                    // start of the run; that part is dropped.
                    if (nCol < 0 || nCol >= aRun.nWidth)
                        continue;
                    uint8_t& rCov = aRun.aCoverage[size_t(nRow) * size_t(aRun.nWidth) + size_t(nCol)];
                    rCov = std::max(rCov, pGlyph[y * nW + x]);
                }
            }
            stbtt_FreeBitmap(pGlyph, nullptr);
        }
        // Map elements do not move on a rehash, so the returned pointer outlives later insertions.
        return &(rFace.aRuns[rUtf8] = std::move(aRun));
    }

    bool mbTried = false;
    bool mbReady = false;
    // maInfo points into these bytes, so they must not change or be freed while it is in use.
    std::vector<unsigned char> maBytes;
    stbtt_fontinfo maInfo{};
    std::map<int32_t, Face> maFaces;
};

} // namespace

std::unique_ptr<FontRaster> FontRaster::Create() {
    return std::make_unique<StbFontRaster>();
}

std::string FontRaster::Identity() {
    return "stb_truetype";
}
