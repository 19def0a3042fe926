// Fuzzes the path a pack's picture takes: the chunk check, the size limit and the decode from memory.
// A decoded picture must lie within the limit and hold exactly its pixels, each without alpha bits.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "PngWriter.h"
#include "media/PngCodec.h"
#include "toolkit/Bitmap.h"
#include "toolkit/ResPackParser.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* pData, size_t nSize, size_t nMaxSize);

namespace {

// Rewrites the checksum of every whole chunk, so that mutations reach the decoder instead of stopping at
// the checksum test.
void FixChecksums(uint8_t* p, size_t n) {
    size_t nPos = 8;
    while (n >= 12 && nPos <= n - 12) {
        const uint32_t nLen = (uint32_t(p[nPos]) << 24) | (uint32_t(p[nPos + 1]) << 16) |
                              (uint32_t(p[nPos + 2]) << 8) | p[nPos + 3];
        if (nLen > n - nPos - 12)
            return;
        const uint32_t nCrc = pngwriter::Crc32(p + nPos + 4, size_t(nLen) + 4);
        uint8_t* pOut = p + nPos + 8 + nLen;
        pOut[0] = uint8_t(nCrc >> 24);
        pOut[1] = uint8_t(nCrc >> 16);
        pOut[2] = uint8_t(nCrc >> 8);
        pOut[3] = uint8_t(nCrc);
        nPos += 12 + size_t(nLen);
    }
}

void CheckDecoded(const Bitmap& rBitmap, int32_t nLimit) {
    using fuzzcheck::Require;
    const Size aSize = rBitmap.GetSizePixel();
    Require(aSize.Width() >= 1 && aSize.Width() <= nLimit, "a decoded width lies outside the limit");
    Require(aSize.Height() >= 1 && aSize.Height() <= nLimit, "a decoded height lies outside the limit");
    Require(rBitmap.GetPixels().size() == size_t(aSize.Width()) * size_t(aSize.Height()),
            "a decoded picture does not hold width x height pixels");
    for (uint32_t n : rBitmap.GetPixels())
        Require((n & 0xFF000000u) == 0, "a decoded pixel has alpha bits");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    using fuzzcheck::Require;
    const std::string_view aBytes(reinterpret_cast<const char*>(pData), nSize);
    png::Header aHeader;
    std::string aWhy;
    const bool bInspected = png::Inspect(aBytes, aHeader, aWhy);
    Require(bInspected || (!aWhy.empty() && aWhy.find('\n') == std::string::npos),
            "a refused PNG gets no one-line reason");

    // As the pack loader does it: only a file that passes the chunk check and the side limit is decoded.
    if (bInspected && aHeader.nWidth <= respack::MAX_BITMAP_SIDE &&
        aHeader.nHeight <= respack::MAX_BITMAP_SIDE) {
        Bitmap aBitmap;
        std::string aError;
        if (png::DecodeMemory(pData, nSize, aBitmap, aError, respack::MAX_BITMAP_SIDE)) {
            CheckDecoded(aBitmap, respack::MAX_BITMAP_SIDE);
            Require(aBitmap.GetSizePixel().Width() == aHeader.nWidth &&
                        aBitmap.GetSizePixel().Height() == aHeader.nHeight,
                    "the decoded size differs from the header's");
        } else {
            Require(aBitmap.IsEmpty(), "a failed decode leaves pixels behind");
            Require(!aError.empty() && aError.find('\n') == std::string::npos,
                    "a failed decode gets no one-line reason");
        }
    }

    // The codec on its own, as the toolkit uses it, with a small limit so that the refusal is exercised.
    constexpr int32_t kSmallLimit = 64;
    Bitmap aBitmap;
    std::string aError;
    if (png::DecodeMemory(pData, nSize, aBitmap, aError, kSmallLimit))
        CheckDecoded(aBitmap, kSmallLimit);
    else
        Require(aBitmap.IsEmpty() && !aError.empty(), "a failed decode leaves pixels or no reason");
    return 0;
}

// Mutates as libFuzzer does, then mends the checksums of three mutants out of four; the fourth keeps its
// damage so that the checksum refusal stays covered.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* pData, size_t nSize, size_t nMaxSize, unsigned int nSeed) {
    nSize = LLVMFuzzerMutate(pData, nSize, nMaxSize);
    if (nSeed % 4 != 0)
        FixChecksums(pData, nSize);
    return nSize;
}
