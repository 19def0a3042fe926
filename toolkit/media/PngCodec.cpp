// The portable part of the PNG code, shared by every media implementation: the walk over a file's
// chunks, the checks of every input before it reaches an implementation, reading a file, and writing
// one with every step checked.
#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "media/PngImplementation.h"

namespace png {
namespace {

// Joins four bytes, most significant first as PNG stores them, by shifts, so the host's byte order
// and the alignment of p do not matter: 00 00 01 00 gives 256. The caller makes sure that four
// bytes are there.
uint32_t ReadBe32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

uint32_t Crc32(const unsigned char* p, size_t n) {
    // Built once, on the first call. Entry i is the result of pushing byte i through eight one-bit
    // steps, so the loop below needs one lookup per byte.
    static const std::array<uint32_t, 256> aTable = [] {
        std::array<uint32_t, 256> a{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            a[i] = c;
        }
        return a;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i)
        c = aTable[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

} // namespace

// Walks from chunk to chunk until IEND or the first fault. Each length is checked against the
// bytes left before anything it covers is read, so the order of the checks matters. A fault in a
// later chunk returns false with rHeader already partly filled.
bool Inspect(std::string_view aBytes, Header& rHeader, std::string& rWhy) {
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const auto* p = reinterpret_cast<const unsigned char*>(aBytes.data());
    const size_t n = aBytes.size();
    if (n < sizeof kSignature || !std::equal(kSignature, kSignature + sizeof kSignature, p)) {
        // A file that starts like a PNG but ends within the signature is cut off, not foreign.
        if (n > 0 && n < sizeof kSignature && std::equal(p, p + n, kSignature)) {
            rWhy = "is truncated (" + std::to_string(n) + " bytes, within the PNG signature)";
        } else {
            rWhy = "is not a PNG file (no PNG signature)";
        }
        return false;
    }
    size_t nPos = sizeof kSignature;
    bool bFirst = true;
    while (true) {
        // 12 bytes is the smallest chunk: length, type and checksum, four each, with no data. nPos
        // never passes n, so the subtraction cannot wrap.
        if (n - nPos < 12) {
            rWhy = "is truncated (the file ends at byte " + std::to_string(n) + " before the end chunk)";
            return false;
        }
        const uint32_t nLen = ReadBe32(p + nPos);
        // The type goes into messages: a byte that is not printable ASCII is shown as '?', so that a
        // damaged type cannot break the message's line.
        std::string aType(reinterpret_cast<const char*>(p + nPos + 4), 4);
        for (char& c : aType)
            if (c < 0x20 || c > 0x7E)
                c = '?';
        if (nLen > 0x7FFFFFFFu) {
            rWhy = "is damaged (chunk at byte " + std::to_string(nPos) + " has an impossible length)";
            return false;
        }
        // Compares with what is left instead of adding nLen to nPos. With n = 50 and nPos = 33, 5
        // data bytes fit and a length of 6 is refused.
        if (n - nPos - 12 < nLen) {
            rWhy = "is truncated (the file ends inside chunk " + aType + " at byte " + std::to_string(nPos) +
                   ")";
            return false;
        }
        // The checksum covers type and data but not the length field: for 13 data bytes it runs
        // over 17 bytes and is stored at nPos + 21.
        if (Crc32(p + nPos + 4, nLen + 4) != ReadBe32(p + nPos + 8 + nLen)) {
            rWhy = "is damaged (bad checksum in chunk " + aType + " at byte " + std::to_string(nPos) + ")";
            return false;
        }
        if (bFirst) {
            if (aType != "IHDR" || nLen != 13) {
                rWhy = "is damaged (the first chunk is not a PNG header)";
                return false;
            }
            const uint32_t nWidth = ReadBe32(p + nPos + 8);
            const uint32_t nHeight = ReadBe32(p + nPos + 12);
            // The upper bound keeps the casts to int32_t below from turning negative.
            if (nWidth == 0 || nHeight == 0 || nWidth > 0x7FFFFFFFu || nHeight > 0x7FFFFFFFu) {
                rWhy = "is damaged (picture size " + std::to_string(nWidth) + " x " +
                       std::to_string(nHeight) + ")";
                return false;
            }
            rHeader.nWidth = int32_t(nWidth);
            rHeader.nHeight = int32_t(nHeight);
            // Within the chunk's data, width and height take bytes 0 to 7 and the bit depth byte
            // 8, so the colour type is byte 9.
            rHeader.nColorType = p[nPos + 8 + 9];
            bFirst = false;
        }
        if (aType == "PLTE")
            rHeader.nPaletteEntries = nLen / 3;
        nPos += 12 + nLen;
        // Bytes after the end chunk are not looked at.
        if (aType == "IEND")
            return true;
    }
}

bool DecodePixels(const void* pData, size_t nLen, Size& rSize, std::vector<uint32_t>& rPixels,
                  std::string& rError, int32_t nMaxDim) {
    rSize = Size();
    rPixels.clear();
    // The chunks are walked by hand first, so that a huge picture is refused before it is unpacked and
    // a chunk that claims more bytes than the data holds never reaches the implementation's library.
    if (!pData) {
        rError = "not a PNG file: no data";
        return false;
    }
    if (nLen > size_t(INT_MAX)) {
        rError = "PNG data larger than " + std::to_string(INT_MAX) + " bytes";
        return false;
    }
    Header aHeader;
    std::string aWhy;
    if (!Inspect(std::string_view(static_cast<const char*>(pData), nLen), aHeader, aWhy)) {
        rError = "the data " + aWhy;
        return false;
    }
    if (aHeader.nWidth > nMaxDim || aHeader.nHeight > nMaxDim) {
        rError = "PNG is " + std::to_string(aHeader.nWidth) + " x " + std::to_string(aHeader.nHeight) +
                 " pixels, more than the limit of " + std::to_string(nMaxDim);
        return false;
    }
    if (UnpackPixels(pData, nLen, aHeader, rSize, rPixels, rError, nMaxDim))
        return true;
    rSize = Size();
    rPixels.clear();
    return false;
}

bool EncodeMemory(const uint32_t* pPixels, const Size& rSize, std::vector<uint8_t>& rOut,
                  std::string& rError) {
    rOut.clear();
    if (!pPixels || rSize.Width() <= 0 || rSize.Height() <= 0) {
        rError = "nothing to write: the picture is empty";
        return false;
    }
    if (PackPixels(pPixels, rSize, rOut, rError))
        return true;
    rOut.clear();
    return false;
}

// Read with stdio rather than a file stream: a stream sets up the C++ locale machinery on first use,
// about 0.3 MB of the program's resident memory for a window icon that is read once.
bool ReadFile(const std::string& rPath, std::vector<char>& rBytes, std::string& rError) {
    rBytes.clear();
    FILE* pFile = std::fopen(rPath.c_str(), "rb");
    if (!pFile) {
        rError = std::string("cannot open: ") + std::strerror(errno);
        return false;
    }
    char aChunk[16384];
    size_t nGot = 0;
    while ((nGot = std::fread(aChunk, 1, sizeof aChunk, pFile)) > 0)
        rBytes.insert(rBytes.end(), aChunk, aChunk + nGot);
    const bool bFailed = std::ferror(pFile) != 0;
    const int nErr = errno;
    std::fclose(pFile);
    if (bFailed) {
        rBytes.clear();
        rError = std::string("cannot read the file: ") + std::strerror(nErr);
        return false;
    }
    return true;
}

bool EncodeFile(const std::string& rPath, const uint32_t* pPixels, const Size& rSize, std::string& rError) {
    std::vector<uint8_t> aBytes;
    // Encoding comes before fopen, whose "wb" empties an existing file, so a failed encode leaves
    // the file at rPath as it was.
    if (!EncodeMemory(pPixels, rSize, aBytes, rError))
        return false;
    FILE* pFile = std::fopen(rPath.c_str(), "wb");
    if (!pFile) {
        rError = std::string("cannot open: ") + std::strerror(errno);
        return false;
    }
    const bool bWritten =
        std::fwrite(aBytes.data(), 1, aBytes.size(), pFile) == aBytes.size() && std::fflush(pFile) == 0;
    // Saved before fclose, which may overwrite errno. fclose runs even after a failed write, so
    // the handle is released, and its own result counts because closing can fail too.
    const int nWriteErr = errno;
    const bool bClosed = std::fclose(pFile) == 0;
    if (!bWritten || !bClosed) {
        rError = std::string("cannot write: ") + std::strerror(bWritten ? errno : nWriteErr);
        return false;
    }
    return true;
}

} // namespace png
