// Where two pictures differ (SdlChanges): small synthetic pictures with known changes, the rectangles
// expected for each, and for every case that the rectangles cover each changed pixel and stay inside.
#include <gtest/gtest.h>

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
        SdlChanges aChanges;
        aChanges.Find(aOld.data(), aNew.data(), kW, kH);
        EXPECT_EQ(Describe(aChanges.Rects()), Describe(rCase.aExpected));
        ExpectCovered(kW, kH, aOld, aNew, aChanges.Rects());
    }
}

// Changes scattered over more bands and columns than the limits allow are joined into at most the
// limits and still covered; the finder used again for equal pictures finds nothing.
TEST(SdlChangesTest, ManyScatteredChangesStayFewAndCovered) {
    constexpr int32_t nW = 640, nH = 480;
    SdlChanges aChanges;
    // Row steps just past the row gap give more bands than the limit; column steps just past the
    // column gap more rectangles per band.
    for (int32_t nRowStep : {SdlChanges::kRowGap + 2, 2 * SdlChanges::kRowGap + 1, 97}) {
        SCOPED_TRACE("a changed row every " + std::to_string(nRowStep));
        const std::vector<uint32_t> aOld = Base(nW, nH);
        std::vector<uint32_t> aNew = aOld;
        for (int32_t y = 0; y < nH; y += nRowStep)
            for (int32_t x = y % 7; x < nW; x += SdlChanges::kColumnGap + 2)
                aNew[size_t(y) * nW + x] += 1;
        aChanges.Find(aOld.data(), aNew.data(), nW, nH);
        EXPECT_LE(aChanges.Rects().size(), SdlChanges::kMaxBands * SdlChanges::kMaxSpans);
        EXPECT_GE(aChanges.Rects().size(), 2u);
        ExpectCovered(nW, nH, aOld, aNew, aChanges.Rects());
        aChanges.Find(aOld.data(), aOld.data(), nW, nH);
        EXPECT_TRUE(aChanges.Rects().empty()) << Describe(aChanges.Rects());
    }
}

} // namespace
