#pragma once
// Writing small PNG files byte by byte, for tests and tools that need exact or deliberately broken
// ones: the chunk checksum, chunks, and a whole file with its pixel data in one stored deflate block.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace pngwriter {

// The CRC-32 a PNG chunk carries over its type and data.
inline uint32_t Crc32(const uint8_t* p, size_t n) {
    uint32_t nCrc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        nCrc ^= p[i];
        for (int k = 0; k < 8; ++k)
            nCrc = (nCrc >> 1) ^ (0xEDB88320u & (0u - (nCrc & 1u)));
    }
    return ~nCrc;
}

inline void PutBe32(std::vector<uint8_t>& r, uint32_t n) {
    for (int i = 3; i >= 0; --i)
        r.push_back(uint8_t(n >> (8 * i)));
}

// Appends a chunk: length, type, data, checksum.
inline void PutChunk(std::vector<uint8_t>& rOut, const char* pType, const std::vector<uint8_t>& rData) {
    PutBe32(rOut, uint32_t(rData.size()));
    const size_t nStart = rOut.size();
    rOut.insert(rOut.end(), pType, pType + 4);
    rOut.insert(rOut.end(), rData.begin(), rData.end());
    PutBe32(rOut, Crc32(rOut.data() + nStart, rOut.size() - nStart));
}

// A PNG file of the given header fields and scanlines (each with its filter byte), its pixel data in
// one stored deflate block (under 64 kB), with the chunks' checksums; extra chunks (PLTE, tRNS) go
// before the data.
inline std::vector<uint8_t> MakePng(
    uint32_t nW, uint32_t nH, uint8_t nDepth, uint8_t nType, uint8_t nInterlace,
    const std::vector<uint8_t>& rScanlines,
    const std::vector<std::pair<std::string, std::vector<uint8_t>>>& rExtra = {}) {
    std::vector<uint8_t> aOut = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> aHeader;
    PutBe32(aHeader, nW);
    PutBe32(aHeader, nH);
    aHeader.insert(aHeader.end(), {nDepth, nType, 0, 0, nInterlace});
    PutChunk(aOut, "IHDR", aHeader);
    for (const auto& [aType, aData] : rExtra)
        PutChunk(aOut, aType.c_str(), aData);
    // zlib: header, one final stored block, the Adler-32 of the data.
    std::vector<uint8_t> aZ = {0x78,
                               0x01,
                               0x01,
                               uint8_t(rScanlines.size()),
                               uint8_t(rScanlines.size() >> 8),
                               uint8_t(~rScanlines.size()),
                               uint8_t(~rScanlines.size() >> 8)};
    aZ.insert(aZ.end(), rScanlines.begin(), rScanlines.end());
    uint32_t nA = 1, nB = 0;
    for (uint8_t c : rScanlines) {
        nA = (nA + c) % 65521;
        nB = (nB + nA) % 65521;
    }
    PutBe32(aZ, (nB << 16) | nA);
    PutChunk(aOut, "IDAT", aZ);
    PutChunk(aOut, "IEND", {});
    return aOut;
}

} // namespace pngwriter
