// The pixel kernels on their own: each against a one-pixel-at-a-time reference, at every vector width the
// processor has, with guard pixels around every span to catch a write outside it.
#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "ToolkitTestSupport.h"
#include "src/PixelSpans.h"

namespace {

using PixelSpans::Vectors;

// A stray write shows only if it stores something else, so a test should not draw in this colour.
constexpr uint32_t kGuard = 0xDEAD01;
// An AVX-512 vector holds 16 pixels of 32 bits. With 20 on each side, a whole vector written just
// past the span still lands inside the buffer, where BrokenGuard can find it.
constexpr int32_t kGuards = 20; // pixels before and after each span

// Uses one vector width for the life of the object, then the one in use before.
class VectorsInUse {
public:
    // The width in use is read in the initialiser list, before the body changes it. UseVectors
    // returns the width it really took, which can be narrower than the one asked for.
    explicit VectorsInUse(Vectors e) : meBefore(PixelSpans::GetVectors()) {
        meUsed = PixelSpans::UseVectors(e);
    }
    // Also runs when a failed ASSERT leaves the test early, so the next test does not inherit the
    // width.
    ~VectorsInUse() { PixelSpans::UseVectors(meBefore); }
    Vectors Used() const { return meUsed; }

private:
    Vectors meBefore, meUsed;
};

// The widths this processor runs; a test at each reports which ones it could not try.
std::vector<Vectors> RunnableWidths() {
    std::vector<Vectors> aWidths;
    // Listed from narrowest to widest. The comparison with Widest() relies on the enum values
    // rising in the same order.
    for (Vectors e : {Vectors::Plain, Vectors::Avx2, Vectors::Avx512}) {
        if (e <= PixelSpans::Widest())
            aWidths.push_back(e);
        else
            std::printf("note: this processor has no %s; that width is not tried\n",
                        PixelSpans::VectorsName(e));
    }
    return aWidths;
}

// A buffer of nCount pixels of noise between guards.
struct Guarded {
    // Everything is filled with the guard value first, then the middle is overwritten with noise.
    // Five pixels make a buffer of 45, with the span at 20 to 24. The fixed seed gives the same
    // noise on every run, so a failure can be repeated.
    explicit Guarded(int32_t nCount, uint32_t nSeed) : aPixels(size_t(nCount + 2 * kGuards), kGuard) {
        std::mt19937 aRandom(nSeed);
        for (int32_t i = 0; i < nCount; ++i)
            aPixels[size_t(kGuards + i)] = aRandom() & 0xFFFFFF;
    }
    // Points into aPixels, so it holds only as long as the vector is not resized.
    uint32_t* Span() { return aPixels.data() + kGuards; }
    // The index in aPixels of the first guard overwritten, or -1.
    int32_t BrokenGuard() const {
        // Looks at the first and last 20 entries and skips the span between them. With nCount 0
        // the two groups meet, and the whole buffer is guard.
        for (size_t i = 0; i < aPixels.size(); ++i) {
            if ((i < size_t(kGuards) || i >= aPixels.size() - kGuards) && aPixels[i] != kGuard)
                return int32_t(i);
        }
        return -1;
    }
    std::vector<uint32_t> aPixels;
};

} // namespace

TEST(PixelSpansTest, BlendRoundsEachChannel) {
    struct Case {
        uint32_t nDst, nSrc, nAlpha, nExpected;
    };
    // Alpha runs from 0, which keeps the destination, to 255, which takes the source. At 51, a
    // fifth, blue over red leaves red at 255 * 204 / 255 = 0xCC and brings blue to 0x33. A colour
    // over itself must come out unchanged at any alpha, without drifting through rounding.
    const Case aCases[] = {
        {0x000000, 0xFFFFFF, 0, 0x000000},   {0x000000, 0xFFFFFF, 255, 0xFFFFFF},
        {0x000000, 0xFFFFFF, 1, 0x010101},   {0x000000, 0xFFFFFF, 128, 0x808080},
        {0xFF0000, 0x0000FF, 51, 0xCC0033},  {0x102030, 0x102030, 77, 0x102030},
        {0xFFFFFF, 0x000000, 254, 0x010101}, {0x00FF00, 0xFF00FF, 127, 0x7F807F},
    };
    for (const Case& c : aCases)
        EXPECT_EQ(PixelSpans::Blend(c.nDst, c.nSrc, c.nAlpha), c.nExpected)
            << std::hex << c.nSrc << " over " << c.nDst << " at " << std::dec << c.nAlpha;
}

TEST(PixelSpansTest, FillRowsWritesOnlyItsRectangle) {
    struct Case {
        int32_t nSpan, nRows, nStride;
    };
    // An empty span and zero rows must write nothing. A span as wide as the stride leaves no gap
    // between rows, and 33 is one more than a multiple of 8 and 16, which leaves a single pixel
    // over.
    const Case aCases[] = {{0, 3, 10}, {1, 1, 1}, {7, 0, 10}, {7, 3, 10}, {10, 4, 10}, {33, 2, 40}};
    for (const Case& c : aCases) {
        // With zero rows there is still one row of buffer, so that there are pixels to be found
        // untouched.
        const int32_t nCount = std::max(1, c.nRows) * c.nStride;
        Guarded aBuf(nCount, 7);
        const std::vector<uint32_t> aBefore = aBuf.aPixels;
        PixelSpans::FillRows(aBuf.Span(), c.nSpan, c.nRows, c.nStride, 0x123456);
        for (int32_t i = 0; i < nCount; ++i) {
            // Row and column are recovered from the flat index. With span 7 and stride 10, pixel
            // 16 is row 1, column 6 and is filled; pixel 17 is column 7 and must keep its noise.
            const bool bInside = i / c.nStride < c.nRows && i % c.nStride < c.nSpan;
            const uint32_t nWant = bInside ? 0x123456 : aBefore[size_t(kGuards + i)];
            ASSERT_EQ(aBuf.Span()[i], nWant) << "span " << c.nSpan << ", rows " << c.nRows << ", pixel " << i;
        }
        EXPECT_EQ(aBuf.BrokenGuard(), -1) << "span " << c.nSpan << ", rows " << c.nRows;
    }
}

TEST(PixelSpansTest, BlendCoverageMatchesOnePixelAtATime) {
    // Runs of coverage around the eight-byte steps: none, full, partial, and their mixes.
    const std::vector<std::vector<uint8_t>> aPatterns = {
        {},
        {255},
        {0, 0, 0, 0, 0, 0, 0, 0},
        {255, 255, 255, 255, 255, 255, 255, 255},
        {255, 255, 255, 255, 255, 255, 255, 255, 128},
        {0, 0, 0, 0, 0, 0, 0, 1, 0},
        {1, 2, 3, 254, 255, 0, 127, 128, 200, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 9},
        {255, 255, 255, 255, 255, 255, 255}, // seven: the tail alone
    };
    const uint32_t nColor = 0x3366CC;
    for (size_t p = 0; p < aPatterns.size(); ++p) {
        const std::vector<uint8_t>& rCov = aPatterns[p];
        const int32_t nCount = int32_t(rCov.size());
        Guarded aBuf(nCount, uint32_t(p));
        std::vector<uint32_t> aWant(aBuf.Span(), aBuf.Span() + nCount);
        // Builds the expected pixels with Blend, whose own results are fixed by number in
        // BlendRoundsEachChannel. Coverage 0 keeps the pixel that was there.
        for (int32_t i = 0; i < nCount; ++i)
            aWant[size_t(i)] = rCov[size_t(i)] == 0
                                   ? aWant[size_t(i)]
                                   : PixelSpans::Blend(aWant[size_t(i)], nColor, rCov[size_t(i)]);
        PixelSpans::BlendCoverage(aBuf.Span(), rCov.data(), nCount, nColor);
        EXPECT_EQ(std::vector<uint32_t>(aBuf.Span(), aBuf.Span() + nCount), aWant) << "pattern " << p;
        EXPECT_EQ(aBuf.BrokenGuard(), -1) << "pattern " << p;
    }
}

TEST(PixelSpansTest, ShadeTakesEachPixelFromTheTable) {
    uint32_t aShades[256];
    // Each entry differs from the others, so a wrong index shows. The constant 7 makes even entry
    // 0 differ from black.
    for (uint32_t a = 0; a < 256; ++a)
        aShades[a] = 0x010000 * a + 7;
    // Coverage 0 is looked up like any other value and writes 7. This is unlike BlendCoverage,
    // where 0 leaves the pixel as it was.
    const uint8_t aCov[] = {0, 255, 1, 128, 0};
    Guarded aBuf(5, 1);
    PixelSpans::Shade(aBuf.Span(), aCov, 5, aShades);
    EXPECT_EQ(std::vector<uint32_t>(aBuf.Span(), aBuf.Span() + 5),
              (std::vector<uint32_t>{7, 0xFF0007, 0x010007, 0x800007, 7}));
    EXPECT_EQ(aBuf.BrokenGuard(), -1);
}

// Every length from none to past two AVX-512 vectors, with transparent pixels at the ends, in the
// middle and nowhere.
TEST(PixelSpansTest, CopyKeyedKeepsTheKeyedPixelsAtEveryWidth) {
    constexpr uint32_t kKey = 0xFF00FF;
    for (Vectors eWidth : RunnableWidths()) {
        const VectorsInUse aUse(eWidth);
        ASSERT_EQ(aUse.Used(), eWidth);
        // 40 pixels are two AVX-512 vectors of 16 and a rest of 8, so every length of rest after a
        // full vector comes up at both vector widths.
        for (int32_t nCount = 0; nCount <= 40; ++nCount) {
            for (uint32_t nSeed = 0; nSeed < 4; ++nSeed) {
                // nCount stays below 101, so each pair of seed and length gets a random sequence
                // of its own.
                std::mt19937 aRandom(nSeed * 101 + uint32_t(nCount));
                std::vector<uint32_t> aSrc(static_cast<size_t>(nCount));
                for (uint32_t& n : aSrc)
                    n = (nSeed == 0 || aRandom() % 3) ? aRandom() & 0xFFFFFF : kKey; // seed 0: no key
                // Forces transparent pixels at both ends, where a vector loop starts and where its
                // rest is handled. An empty source has no front or back and must be left out.
                if (nSeed == 3 && nCount > 0)
                    aSrc.front() = aSrc.back() = kKey;
                Guarded aBuf(nCount, nSeed);
                std::vector<uint32_t> aWant(aBuf.Span(), aBuf.Span() + nCount);
                // The reference goes pixel by pixel and keeps the buffer's noise under the key, so
                // a kernel that writes the key colour or anything else there is caught.
                for (int32_t i = 0; i < nCount; ++i) {
                    if (aSrc[size_t(i)] != kKey)
                        aWant[size_t(i)] = aSrc[size_t(i)];
                }
                PixelSpans::CopyKeyed(aBuf.Span(), aSrc.data(), nCount, kKey);
                ASSERT_EQ(std::vector<uint32_t>(aBuf.Span(), aBuf.Span() + nCount), aWant)
                    << PixelSpans::VectorsName(eWidth) << ", " << nCount << " pixels, seed " << nSeed;
                ASSERT_EQ(aBuf.BrokenGuard(), -1)
                    << PixelSpans::VectorsName(eWidth) << ", " << nCount << " pixels, seed " << nSeed;
            }
        }
    }
}

// Rows of a 24-pixel-wide image drawn with the device columns cut on either side; each row paints only
// its own span.
TEST(PixelSpansTest, DrawImageRowsCopiesEachRowsSpanCutToTheColumns) {
    constexpr int32_t kImageW = 24, kDeviceW = 40, kRows = 5;
    constexpr uint32_t kKey = 0x00FF00;
    // One pair of image columns per row, the second one exclusive: row 2 paints just column 10 and
    // row 3 paints nothing.
    const int32_t aSpans[2 * kRows] = {0, 24, 3, 21, 10, 11, 0, 0, 20, 24};
    struct Case {
        int32_t nImageX, nFrom, nTo;
    };
    // Besides the uncut image there are cuts on the left and on the right, an image that starts
    // left of the device, one that reaches past its right side, and an empty range of columns.
    const Case aCases[] = {{8, 0, 40}, {8, 12, 40}, {8, 0, 20}, {-6, 0, 40}, {30, 30, 40}, {8, 15, 15}};
    std::vector<uint32_t> aImage(size_t(kImageW * kRows));
    // Each fifth pixel is transparent. Since 24 is no multiple of 5, the transparent columns shift
    // by one from row to row. The other pixels are numbered, so a pixel taken from the wrong place
    // has the wrong value.
    for (size_t i = 0; i < aImage.size(); ++i)
        aImage[i] = i % 5 == 0 ? kKey : uint32_t(0x100000 + i);
    for (Vectors eWidth : RunnableWidths()) {
        const VectorsInUse aUse(eWidth);
        for (const Case& c : aCases) {
            Guarded aBuf(kDeviceW * kRows, 3);
            std::vector<uint32_t> aWant(aBuf.Span(), aBuf.Span() + kDeviceW * kRows);
            for (int32_t r = 0; r < kRows; ++r) {
                // The columns painted are those in both the device range and the row's span moved
                // to the image's place. For the image at 8 and columns 12 to 40, row 0 covers 8 to
                // 32 and is cut to 12 to 32, which are image columns 4 to 23.
                for (int32_t x = std::max(c.nFrom, c.nImageX + aSpans[2 * r]);
                     x < std::min(c.nTo, c.nImageX + aSpans[2 * r + 1]); ++x) {
                    const uint32_t n = aImage[size_t(r * kImageW + x - c.nImageX)];
                    if (n != kKey)
                        aWant[size_t(r * kDeviceW + x)] = n;
                }
            }
            PixelSpans::ImageRows aRows{aBuf.Span(), kDeviceW,  aImage.data(), kImageW, aSpans,
                                        kRows,       c.nImageX, c.nFrom,       c.nTo,   kKey};
            PixelSpans::DrawImageRows(aRows);
            EXPECT_EQ(std::vector<uint32_t>(aBuf.Span(), aBuf.Span() + kDeviceW * kRows), aWant)
                << PixelSpans::VectorsName(eWidth) << ", image at " << c.nImageX << ", columns " << c.nFrom
                << " to " << c.nTo;
            EXPECT_EQ(aBuf.BrokenGuard(), -1) << PixelSpans::VectorsName(eWidth);
        }
    }
}

TEST(PixelSpansTest, UseVectorsTakesAtMostWhatTheProcessorHas) {
    for (Vectors e : {Vectors::Plain, Vectors::Avx2, Vectors::Avx512}) {
        const VectorsInUse aUse(e);
        // A request beyond the processor's widest is lowered to it without failing. The enum order
        // from narrow to wide is what makes std::min the right choice.
        EXPECT_EQ(aUse.Used(), std::min(e, PixelSpans::Widest())) << PixelSpans::VectorsName(e);
        EXPECT_EQ(PixelSpans::GetVectors(), aUse.Used());
    }
}

TEST(PixelSpansTest, VectorNamesAreTheSettingsValues) {
    struct Case {
        const char* pName;
        bool bKnown;
        Vectors eVectors;
    };
    const Case aCases[] = {
        {"avx512", true, Vectors::Avx512}, {"avx2", true, Vectors::Avx2},     {"none", true, Vectors::Plain},
        {"AVX2", false, Vectors::Avx512},  {"avx", false, Vectors::Avx512},   {"", false, Vectors::Avx512},
        {"avx2 ", false, Vectors::Avx512}, {"plain", false, Vectors::Avx512},
    };
    for (const Case& c : aCases) {
        // Starts at the value the unknown names expect, so those cases show that a failed parse
        // leaves the variable alone. Names must match exactly: capitals and a trailing blank are
        // refused.
        Vectors e = Vectors::Avx512;
        EXPECT_EQ(PixelSpans::ParseVectors(c.pName, e), c.bKnown) << '"' << c.pName << '"';
        EXPECT_EQ(e, c.eVectors) << '"' << c.pName << '"';
        if (c.bKnown) {
            // For the known names the way back must give the same text, so the name printed in a
            // message can be used as a setting.
            EXPECT_STREQ(PixelSpans::VectorsName(c.eVectors), c.pName);
        }
    }
}

// The setting as the toolkit reads it at start-up; a value it does not know is named in one line.
TEST(PixelSpansTest, TheEnvironmentSetsTheLimit) {
    const char* pWas = std::getenv("QUORVAN_DRAW_VECTORS");
    // Copied at once, because the pointer from getenv may not outlast the setenv calls below.
    // Afterwards pWas only tells whether the variable was set at all.
    const std::string aWas = pWas ? pWas : "";
    struct Case {
        const char* pValue; // null: unset
        Vectors eLimit;
        const char* pError; // part of the line on standard error; empty: none
    };
    // An empty value counts as unset and gives no message. An unknown value does give one, but the
    // limit stays at the widest.
    const Case aCases[] = {
        {nullptr, Vectors::Avx512, ""},
        {"", Vectors::Avx512, ""},
        {"avx2", Vectors::Avx2, ""},
        {"none", Vectors::Plain, ""},
        {"sse9", Vectors::Avx512, "toolkit: QUORVAN_DRAW_VECTORS=sse9 is none of avx512, avx2, none"},
    };
    for (const Case& c : aCases) {
        if (c.pValue)
            setenv("QUORVAN_DRAW_VECTORS", c.pValue, 1);
        else
            unsetenv("QUORVAN_DRAW_VECTORS");
        testing::internal::CaptureStderr();
        const Vectors eLimit = PixelSpans::VectorsFromEnvironment();
        const std::string aError = testing::internal::GetCapturedStderr();
        EXPECT_EQ(eLimit, c.eLimit) << (c.pValue ? c.pValue : "(unset)");
        // An empty pError asks for complete silence; otherwise the given text need only be part of
        // the output.
        if (*c.pError)
            EXPECT_NE(aError.find(c.pError), std::string::npos) << aError;
        else
            EXPECT_EQ(aError, "");
        EXPECT_LE(std::count(aError.begin(), aError.end(), '\n'), 1);
    }
    // Puts the variable back as it was found, and an unset one is removed, not set to empty. Later
    // tests in the same process read it again.
    if (pWas)
        setenv("QUORVAN_DRAW_VECTORS", aWas.c_str(), 1);
    else
        unsetenv("QUORVAN_DRAW_VECTORS");
}

// The toolkit starts drawing with what the processor has, as far as QUORVAN_DRAW_VECTORS lets it (the
// test suite runs this under each setting).
using PixelSpansStartTest = HeadlessTest;
TEST_F(PixelSpansStartTest, TheFirstBackendSetsTheWidthTheEnvironmentAsks) {
    // The environment gives only an upper limit. With a limit of avx512 on a processor that ends
    // at AVX2, the width wanted here is Avx2.
    const Vectors eWant = std::min(PixelSpans::VectorsFromEnvironment(), PixelSpans::Widest());
    EXPECT_EQ(PixelSpans::GetVectors(), eWant)
        << "in use: " << PixelSpans::VectorsName(PixelSpans::GetVectors())
        << ", asked: " << PixelSpans::VectorsName(eWant);
}
