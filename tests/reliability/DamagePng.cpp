// quorvan-damage-png IN OUT: copies the PNG file IN to OUT with one byte of its compressed pixel data
// changed and every chunk checksum made right again, so the file passes the chunk checks and fails only
// in the decoder.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

uint32_t Crc32(const uint8_t* p, size_t n) {
    uint32_t nCrc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        nCrc ^= p[i];
        for (int k = 0; k < 8; ++k)
            nCrc = (nCrc >> 1) ^ (0xEDB88320u & (0u - (nCrc & 1u)));
    }
    return ~nCrc;
}

uint32_t ReadBe32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

} // namespace

int main(int argc, char** argv) {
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
