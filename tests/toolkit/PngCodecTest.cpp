// PNG decoding and encoding: round trip, alpha, broken input and the size limit.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "media/PngCodec.h"
#include "support/PngWriter.h"
#include "support/ToolkitPrint.h"

namespace {

// Checks the PNG codec from both ends. Some tests write a picture with png::EncodeFile and read it
// back through png::DecodeFile or png::DecodeMemory, while others hand the decoder bytes that are
// damaged, spelled out or built with MakePng, so that it also meets formats and faults the encoder
// is not asked for. The helpers here load a written file into memory and lay out interlaced
// scanlines. A refused picture must leave an empty Bitmap and a reason in the error string; an
// accepted one must give exact 0xRRGGBB values, with transparency already blended over white.
// Files go to the test temp directory under a name per test, and are removed once their bytes are
// no longer needed.
std::vector<char> ReadAll(const std::string& rPath) {
    std::ifstream aIn(rPath, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(aIn)), std::istreambuf_iterator<char>());
}

using pngwriter::Crc32;
using pngwriter::MakePng;

// The scanlines of a picture of nW x nH pixels of nBytes bytes each (rPixels, row by row), filter 0, as
// the seven passes of Adam7 interlacing.
std::vector<uint8_t> Adam7(uint32_t nW, uint32_t nH, size_t nBytes, const std::vector<uint8_t>& rPixels) {
    // Each row is first x, first y, x step, y step. In a 3 x 3 picture, passes 2 and 3 start at
    // column 4 or row 4 and are empty; the other five carry 1, 1, 2, 2 and 3 pixels, which makes
    // all 9.
    static const uint32_t kPass[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                         {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    std::vector<uint8_t> aOut;
    for (const auto& r : kPass) {
        // The width needs the test as much as the height: without it the row loop below would
        // still write filter bytes for a pass that has rows but no columns, and shift everything
        // after them.
        if (r[0] >= nW || r[1] >= nH)
            continue; // an empty pass has no scanlines
        for (uint32_t y = r[1]; y < nH; y += r[3]) {
            // Filter bytes belong to the rows of a pass, not of the picture. The 3 x 3 case has 6
            // such rows, so RGB gives 6 + 9 * 3 = 33 bytes.
            aOut.push_back(0);
            for (uint32_t x = r[0]; x < nW; x += r[2])
                aOut.insert(aOut.end(), rPixels.begin() + long((y * nW + x) * nBytes),
                            rPixels.begin() + long((y * nW + x + 1) * nBytes));
        }
    }
    return aOut;
}

} // namespace

TEST(PngCodec, EncodedPixelsDecodeUnchanged) {
    const std::vector<uint32_t> aPixels = {0x000000, 0xFFFFFF, 0x123456, 0x800000, 0x008000, 0x808080};
    const std::string aPath = ::testing::TempDir() + "roundtrip.png";
    std::string aError;
    ASSERT_TRUE(png::EncodeFile(aPath, aPixels.data(), Size(3, 2), aError)) << aError;
    Bitmap aBmp;
    ASSERT_TRUE(png::DecodeFile(aPath, aBmp, aError)) << aError;
    EXPECT_EQ(aBmp.GetSizePixel(), Size(3, 2));
    EXPECT_EQ(aBmp.GetPixels(), aPixels);

    // The same bytes go through the memory entry point, so both ways in must agree.
    const std::vector<char> aData = ReadAll(aPath);
    Bitmap aFromMemory;
    ASSERT_TRUE(png::DecodeMemory(aData.data(), aData.size(), aFromMemory, aError)) << aError;
    EXPECT_EQ(aFromMemory.GetPixels(), aPixels);
    std::remove(aPath.c_str());
}

TEST(PngCodec, SizeLimitIsCheckedBeforeDecoding) {
    const std::vector<uint32_t> aPixels(20 * 10, 0x336699);
    const std::string aPath = ::testing::TempDir() + "limit.png";
    std::string aError;
    ASSERT_TRUE(png::EncodeFile(aPath, aPixels.data(), Size(20, 10), aError)) << aError;
    Bitmap aBmp;
    // The limit applies to a side, not to the pixel count: width 20 exceeds 19, while 20 x 10 =
    // 200 pixels pass below with a limit of 20. The limit itself is still allowed.
    EXPECT_FALSE(png::DecodeFile(aPath, aBmp, aError, 19));
    EXPECT_EQ(aError, "PNG is 20 x 10 pixels, more than the limit of 19");
    EXPECT_TRUE(aBmp.IsEmpty());
    EXPECT_TRUE(png::DecodeFile(aPath, aBmp, aError, 20)) << aError;
    std::remove(aPath.c_str());
}

TEST(PngCodec, BrokenInputGivesOneLineAndNoPixels) {
    const std::vector<uint32_t> aPixels(4 * 4, 0x336699);
    const std::string aPath = ::testing::TempDir() + "broken.png";
    std::string aError;
    ASSERT_TRUE(png::EncodeFile(aPath, aPixels.data(), Size(4, 4), aError)) << aError;
    std::vector<char> aGood = ReadAll(aPath);
    std::remove(aPath.c_str());

    // The signature takes 8 bytes and the header chunk 25, so 40 bytes end 7 bytes into the next
    // chunk, before its length and type are complete.
    std::vector<char> aTruncated(aGood.begin(), aGood.begin() + 40);
    std::vector<char> aGarbage(100, 'x');
    std::vector<char> aZeroWidth = aGood;
    // The width is the first header field, after 8 bytes of signature, 4 of chunk length and 4 of
    // chunk type: bytes 16 to 19.
    aZeroWidth[16] = aZeroWidth[17] = aZeroWidth[18] = aZeroWidth[19] = 0;
    // A chunk after the header that claims 2.4 MB of a file of a few hundred bytes.
    std::vector<char> aLongChunk(aGood.begin(), aGood.begin() + 33);
    // The length is big-endian: 0x00260002 is 2,490,370 bytes. It goes in at byte 33, right behind
    // the header chunk, and the rest of the good file follows it.
    for (char c : {'\x00', '\x26', '\x00', '\x02', 't', 'E', 'X', 't'})
        aLongChunk.push_back(c);
    aLongChunk.insert(aLongChunk.end(), aGood.begin() + 33, aGood.end());
    // The end chunk has no data, so it is 12 bytes: length, type and checksum of 4 each.
    std::vector<char> aNoEnd(aGood.begin(), aGood.end() - 12);
    // The header's checksum no longer matches: the one chunk walk (png::Inspect) refuses it.
    std::vector<char> aBadChecksum = aGood;
    // Byte 29 is the first of the header's checksum: 8 + 4 + 4 + 13 bytes of header data come
    // before it.
    aBadChecksum[29] ^= char(0x01);
    struct Case {
        const char* pName;
        const std::vector<char>* pData;
    };
    const Case aCases[] = {{"truncated", &aTruncated},  {"not a PNG", &aGarbage},
                           {"zero width", &aZeroWidth}, {"chunk longer than the file", &aLongChunk},
                           {"no end chunk", &aNoEnd},   {"bad checksum", &aBadChecksum}};
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.pName);
        // Starts with one pixel, so that IsEmpty() below proves the failed decode cleared the
        // bitmap. The error is emptied for the same reason: a message left from the previous case
        // must not count.
        Bitmap aBmp(Size(1, 1), {0});
        aError.clear();
        EXPECT_FALSE(png::DecodeMemory(c.pData->data(), c.pData->size(), aBmp, aError));
        EXPECT_TRUE(aBmp.IsEmpty());
        EXPECT_FALSE(aError.empty());
        EXPECT_EQ(aError.find('\n'), std::string::npos) << aError;
    }
    Bitmap aBmp;
    EXPECT_FALSE(png::DecodeFile(::testing::TempDir() + "does-not-exist.png", aBmp, aError));
    EXPECT_NE(aError.find("cannot open"), std::string::npos) << aError;
    // A folder opens but cannot be read: named as a read failure, nothing decoded.
    EXPECT_FALSE(png::DecodeFile(::testing::TempDir(), aBmp, aError));
    EXPECT_NE(aError.find("cannot read the file"), std::string::npos) << aError;
    EXPECT_TRUE(aBmp.IsEmpty());
    EXPECT_FALSE(png::EncodeFile("/nonexistent-dir/x.png", aPixels.data(), Size(4, 4), aError));
    EXPECT_FALSE(aError.empty());
}

TEST(PngCodec, BrokenPixelDataGivesTheDecodersReasonInOneLineAndNothingOnStderr) {
    const std::vector<uint32_t> aPixels(8 * 8, 0x336699);
    const std::string aPath = ::testing::TempDir() + "badpixels.png";
    std::string aError;
    ASSERT_TRUE(png::EncodeFile(aPath, aPixels.data(), Size(8, 8), aError)) << aError;
    std::vector<char> aData = ReadAll(aPath);
    std::remove(aPath.c_str());
    // Damages the deflate stream of the first pixel data chunk and mends its checksum, so that only the
    // decoder itself can tell.
    const std::string aText(aData.begin(), aData.end());
    // nType is the offset of the chunk's type. Its length lies in the 4 bytes before, its data
    // starts 4 bytes after, and its checksum follows the data. The string is built from iterators,
    // so zero bytes do not cut the search short.
    const size_t nType = aText.find("IDAT");
    ASSERT_NE(nType, std::string::npos);
    // Points into aData, so the checksum below sees the damaged byte; aData must not grow or
    // shrink while this is in use. Unsigned bytes keep values from 0x80 up from being
    // sign-extended in the shifts.
    const auto* pBytes = reinterpret_cast<const unsigned char*>(aData.data());
    const uint32_t nLen = (uint32_t(pBytes[nType - 4]) << 24) | (uint32_t(pBytes[nType - 3]) << 16) |
                          (uint32_t(pBytes[nType - 2]) << 8) | pBytes[nType - 1];
    // The first two data bytes are the zlib header; the one after them begins the deflate stream.
    aData[nType + 4 + 2] ^= char(0xFF);
    // A PNG checksum covers type and data but not the length, hence nLen + 4 bytes from nType. It
    // has to be computed after the damage, and is stored high byte first.
    const uint32_t nCrc = Crc32(pBytes + nType, nLen + 4);
    for (int i = 0; i < 4; ++i)
        aData[nType + 4 + nLen + size_t(i)] = char(nCrc >> (24 - 8 * i));

    Bitmap aBmp;
    ::testing::internal::CaptureStderr();
    // Nothing but the decode runs while stderr is captured, so any text found there came from it.
    const bool bDecoded = png::DecodeMemory(aData.data(), aData.size(), aBmp, aError);
    const std::string aStderr = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(bDecoded);
    EXPECT_TRUE(aBmp.IsEmpty());
    EXPECT_EQ(aStderr, "") << "the decoder's own message should be in the error, not on stderr";
    // rfind from position 0 can match only at the very start, so this tests the prefix. The next
    // check requires a reason after it.
    EXPECT_EQ(aError.rfind("broken PNG: ", 0), 0u) << aError;
    EXPECT_GT(aError.size(), std::string("broken PNG: ").size()) << aError;
    EXPECT_EQ(aError.find('\n'), std::string::npos) << aError;
    EXPECT_EQ(aError.find("libpng error"), std::string::npos) << aError;
}

TEST(PngCodec, GreyWithATransparentShadeDecodesToGreyAndWhite) {
    // 3 x 1 pixels of 8-bit grey, 0x00, 0x80 and 0xFF, where the tRNS chunk makes grey 0 transparent.
    static const unsigned char kPng[] = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00,
        0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x08, 0x00, 0x00, 0x00, 0x00, 0x3E, 0x8B, 0x4B, 0x68, 0x00,
        0x00, 0x00, 0x02, 0x74, 0x52, 0x4E, 0x53, 0x00, 0x00, 0x76, 0x93, 0xCD, 0x38, 0x00, 0x00, 0x00, 0x0C,
        0x49, 0x44, 0x41, 0x54, 0x78, 0xDA, 0x63, 0x60, 0x68, 0xF8, 0x0F, 0x00, 0x02, 0x03, 0x01, 0x80, 0x1A,
        0x9C, 0x26, 0x3B, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
    Bitmap aBmp;
    std::string aError;
    ASSERT_TRUE(png::DecodeMemory(kPng, sizeof kPng, aBmp, aError)) << aError;
    ASSERT_EQ(aBmp.GetSizePixel(), Size(3, 1));
    // The first and last pixels are white for different reasons: grey 0 is transparent and shows
    // the background, 0xFF is white itself.
    EXPECT_EQ(aBmp.GetPixels(), (std::vector<uint32_t>{0xFFFFFF, 0x808080, 0xFFFFFF}));
}

// Each kind of PNG picture decodes to its colours composed over white, whether it is unpacked row by
// row (not interlaced) or whole (interlaced, palette): RGB, RGB with alpha, grey, grey with alpha,
// 16-bit samples (their high byte), grey below 8 bits, a transparent colour, a palette with
// transparency.
TEST(PngCodec, EveryKindOfPictureDecodesToItsColoursOverWhite) {
    // aScanlines holds the rows before compression, with their filter bytes; aExtra holds further
    // chunks as type and data. nType is PNG's colour type: 0 grey, 2 RGB, 3 palette, 4 grey with
    // alpha, 6 RGB with alpha.
    struct Case {
        const char* pWhat;
        uint32_t nW, nH;
        uint8_t nDepth, nType, nInterlace;
        std::vector<uint8_t> aScanlines;
        std::vector<std::pair<std::string, std::vector<uint8_t>>> aExtra;
        std::vector<uint32_t> aWant;
    };
    // 3 x 3 RGBA pixels: opaque colours, one half clear and one clear pixel.
    const std::vector<uint8_t> aRgba = {255, 0,   0,  255, 0,  255, 0,  255, 0,  0,  255, 255,
                                        0,   0,   0,  128, 10, 20,  30, 0,   1,  2,  3,   255,
                                        200, 100, 50, 255, 9,  8,   7,  255, 40, 50, 60,  255};
    // Black at alpha 128 leaves 255 - 128 = 127 of the white, 0x7F. The clear pixel turns white
    // whatever its colour.
    const std::vector<uint32_t> aRgbaWant = {0xFF0000, 0x00FF00, 0x0000FF, 0x7F7F7F, 0xFFFFFF,
                                             0x010203, 0xC86432, 0x090807, 0x28323C};
    std::vector<uint8_t> aRgb;
    for (size_t i = 0; i < aRgba.size(); i += 4)
        aRgb.insert(aRgb.end(), {aRgba[i], aRgba[i + 1], aRgba[i + 2]});
    // Without alpha the fourth and fifth pixels show their stored colours, black and 0x0A141E.
    const std::vector<uint32_t> aRgbWant = {0xFF0000, 0x00FF00, 0x0000FF, 0x000000, 0x0A141E,
                                            0x010203, 0xC86432, 0x090807, 0x28323C};
    auto Rows = [](uint32_t nW, uint32_t nH, size_t nBytes, const std::vector<uint8_t>& rPixels) {
        std::vector<uint8_t> a;
        for (uint32_t y = 0; y < nH; ++y) {
            a.push_back(0);
            a.insert(a.end(), rPixels.begin() + long(y * nW * nBytes),
                     rPixels.begin() + long((y + 1) * nW * nBytes));
        }
        return a;
    };
    // In the 4-bit case 0x3F packs the samples 3 and 15, which scale by 17 to 0x33 and 0xFF. The
    // tRNS of an RGB picture names one colour in 16-bit samples, here 1, 2, 3, so the first pixel
    // is white. For a palette it lists alphas by entry: entry 0 is clear, entry 1 blends to (40 *
    // 128 + 255 * 127) / 255 = 147 = 0x93 in red, and entry 2, past the list's end, is opaque.
    const Case aCases[] = {
        {"RGB", 3, 3, 8, 2, 0, Rows(3, 3, 3, aRgb), {}, aRgbWant},
        {"RGB, interlaced", 3, 3, 8, 2, 1, Adam7(3, 3, 3, aRgb), {}, aRgbWant},
        {"RGB with alpha", 3, 3, 8, 6, 0, Rows(3, 3, 4, aRgba), {}, aRgbaWant},
        {"RGB with alpha, interlaced", 3, 3, 8, 6, 1, Adam7(3, 3, 4, aRgba), {}, aRgbaWant},
        {"grey", 2, 1, 8, 0, 0, {0, 0x00, 0x9A}, {}, {0x000000, 0x9A9A9A}},
        {"grey with alpha", 2, 1, 8, 4, 0, {0, 0x00, 128, 0x40, 255}, {}, {0x7F7F7F, 0x404040}},
        {"16-bit RGB", 1, 1, 16, 2, 0, {0, 0x12, 0x34, 0xAB, 0xCD, 0x00, 0xFF}, {}, {0x12AB00}},
        {"4-bit grey", 2, 1, 4, 0, 0, {0, 0x3F}, {}, {0x333333, 0xFFFFFF}},
        {"RGB with a transparent colour",
         2,
         1,
         8,
         2,
         0,
         {0, 1, 2, 3, 4, 5, 6},
         {{"tRNS", {0, 1, 0, 2, 0, 3}}},
         {0xFFFFFF, 0x040506}},
        {"palette with transparency",
         3,
         1,
         8,
         3,
         0,
         {0, 0, 1, 2},
         {{"PLTE", {10, 20, 30, 40, 50, 60, 70, 80, 90}}, {"tRNS", {0, 128}}},
         {0xFFFFFF, 0x93989D, 0x46505A}},
    };
    for (const Case& r : aCases) {
        const std::vector<unsigned char> aPng =
            MakePng(r.nW, r.nH, r.nDepth, r.nType, r.nInterlace, r.aScanlines, r.aExtra);
        Bitmap aBmp;
        std::string aError;
        ASSERT_TRUE(png::DecodeMemory(aPng.data(), aPng.size(), aBmp, aError)) << r.pWhat << ": " << aError;
        EXPECT_EQ(aBmp.GetSizePixel(), Size(int32_t(r.nW), int32_t(r.nH))) << r.pWhat;
        EXPECT_EQ(aBmp.GetPixels(), r.aWant) << r.pWhat;
    }
}

TEST(PngCodec, AFileLargerThanOneReadIsDecodedWhole) {
    // Noise does not compress, so the file spans several reads.
    std::vector<uint32_t> aPixels(160 * 120);
    // A fixed seed gives the same noise on every run; the unsigned arithmetic wraps by definition.
    uint32_t nState = 12345;
    for (uint32_t& r : aPixels) {
        nState = nState * 1103515245u + 12345u;
        // Leaves 24 bits, a plain 0xRRGGBB, and drops the generator's low bits, which repeat after
        // short periods.
        r = nState >> 8;
    }
    const std::string aPath = ::testing::TempDir() + "noise.png";
    std::string aError;
    ASSERT_TRUE(png::EncodeFile(aPath, aPixels.data(), Size(160, 120), aError)) << aError;
    // Guards the premise of the test: the raw colours are 160 * 120 * 3 = 57,600 bytes, and the
    // file must stay above 49,152. A picture that compressed well would pass without covering
    // several reads.
    ASSERT_GT(ReadAll(aPath).size(), 3u * 16384u);
    Bitmap aBmp;
    ASSERT_TRUE(png::DecodeFile(aPath, aBmp, aError)) << aError;
    ASSERT_EQ(aBmp.GetSizePixel(), Size(160, 120));
    // Samples 18 rows of 32 pixels. Row 119 = 17 * 7 is the last one, so the end of the file is
    // covered too.
    for (int32_t y = 0; y < 120; y += 7)
        for (int32_t x = 0; x < 160; x += 5)
            ASSERT_EQ(aBmp.GetPixel(x, y) & 0xFFFFFFu, aPixels[size_t(y) * 160 + x] & 0xFFFFFFu)
                << x << "," << y;
}
