// quorvan-damage-png IN OUT: copies the PNG file IN to OUT with one byte of its compressed pixel data
// changed and every chunk checksum made right again, so the file passes the chunk checks and fails only
// in the decoder.
// quorvan-damage-png --palette OUT: writes an 8 x 8 palette PNG whose palette has two colours and one
// of whose pixels uses entry 5, past the palette's end; a well-formed file otherwise.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/PngWriter.h"

namespace {

using pngwriter::Crc32;

uint32_t ReadBe32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

int WritePaletteOverrun(const char* pOut) {
    constexpr uint32_t kSide = 8;
    std::vector<uint8_t> aRaw; // filter byte 0, then one index a pixel
    for (uint32_t y = 0; y < kSide; ++y) {
        aRaw.push_back(0);
        for (uint32_t x = 0; x < kSide; ++x)
            aRaw.push_back(x == 3 && y == 4 ? 5 : uint8_t((x + y) % 2));
    }
    // 8 bits, palette, no interlace.
    const std::vector<uint8_t> aPng =
        pngwriter::MakePng(kSide, kSide, 8, 3, 0, aRaw, {{"PLTE", {0, 0, 0, 255, 255, 255}}});
    std::ofstream aFile(pOut, std::ios::binary);
    aFile.write(reinterpret_cast<const char*>(aPng.data()), std::streamsize(aPng.size()));
    return aFile ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--palette")
        return WritePaletteOverrun(argv[2]);
    if (argc != 3) {
        std::fprintf(stderr, "usage: quorvan-damage-png IN OUT\n");
        return 2;
    }
    std::ifstream aIn(argv[1], std::ios::binary);
    std::vector<uint8_t> a((std::istreambuf_iterator<char>(aIn)), std::istreambuf_iterator<char>());
    bool bDamaged = false;
    for (size_t nPos = 8; nPos + 12 <= a.size();) {
        const uint32_t nLen = ReadBe32(&a[nPos]);
        if (nLen > a.size() - nPos - 12)
            break;
        if (!bDamaged && nLen > 4 &&
            std::string(a.begin() + long(nPos) + 4, a.begin() + long(nPos) + 8) == "IDAT") {
            // The deflate block header right after the two zlib header bytes.
            a[nPos + 8 + 2] ^= 0xFF;
            bDamaged = true;
        }
        const uint32_t nCrc = Crc32(&a[nPos + 4], size_t(nLen) + 4);
        for (int i = 0; i < 4; ++i)
            a[nPos + 8 + nLen + size_t(i)] = uint8_t(nCrc >> (24 - 8 * i));
        nPos += 12 + size_t(nLen);
    }
    if (!bDamaged) {
        std::fprintf(stderr, "quorvan-damage-png: %s has no pixel data chunk\n", argv[1]);
        return 1;
    }
    std::ofstream(argv[2], std::ios::binary)
        .write(reinterpret_cast<const char*>(a.data()), std::streamsize(a.size()));
    return 0;
}
