// PNG through libpng: the native media implementation (PngImplementation.h). Every picture is unpacked
// to 8-bit RGB, with alpha where it has transparency (a palette picture by its palette and transparency
// here, so that an index past the palette is caught), then composed over white; a picture that is not
// interlaced is composed row by row as it is unpacked. libpng's messages come to the handlers below,
// never to stderr.
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

#include "media/PngImplementation.h"

namespace png {
namespace {

// What libpng's handlers report to the caller; the error handler leaves the decode by its jump buffer.
struct Messages {
    std::string aError;
};

void OnError(png_structp pPng, png_const_charp pMessage) {
    auto* pMessages = static_cast<Messages*>(png_get_error_ptr(pPng));
    if (pMessages)
        pMessages->aError = pMessage ? pMessage : "";
    png_longjmp(pPng, 1);
}

void OnWarning(png_structp, png_const_charp) {
    // Warnings (a known-incorrect colour profile, say) change nothing in the pixels.
}

// The message as one printable line.
std::string OneLine(std::string aText) {
    const size_t nBreak = aText.find_first_of("\r\n");
    if (nBreak != std::string::npos)
        aText.erase(nBreak);
    for (char& c : aText)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return aText;
}

struct Source {
    const uint8_t* p = nullptr;
    size_t nLeft = 0;
};

void ReadFromMemory(png_structp pPng, png_bytep pOut, png_size_t nWant) {
    auto* pSource = static_cast<Source*>(png_get_io_ptr(pPng));
    if (nWant > pSource->nLeft)
        png_error(pPng, "Read Error: the data ends early");
    std::memcpy(pOut, pSource->p, nWant);
    pSource->p += nWant;
    pSource->nLeft -= nWant;
}

// One decode's state, outside the function that sets the jump buffer, so that a jump out of libpng
// skips no destructor.
struct Decode {
    Messages aMessages;
    Source aSource;
    png_structp pPng = nullptr;
    png_infop pInfo = nullptr;
    // The unpacked picture, when it is unpacked whole (interlaced, or palette indices): nChannels bytes
    // a pixel. A picture unpacked row by row goes straight into aPixels, through one row here.
    std::vector<uint8_t> aRows;
    std::vector<png_bytep> aRowPointers;
    std::vector<uint32_t> aPixels; // composed over white, when unpacked row by row
    uint32_t nWidth = 0;
    uint32_t nHeight = 0;
    int nChannels = 0; // 1 (palette indices), 3 (RGB) or 4 (RGBA)
    bool bByRow = false;
    bool bPalette = false;
    png_colorp pPalette = nullptr;
    int nPaletteSize = 0;
    png_bytep pAlphas = nullptr; // the palette's transparency, nAlphas entries
    int nAlphas = 0;
    bool bOutOfMemory = false;

    ~Decode() {
        if (pPng)
            png_destroy_read_struct(&pPng, pInfo ? &pInfo : nullptr, nullptr);
    }
};

// Composed over white, so that clear pixels become the transparent colour of sprites.
inline uint32_t OverWhite(uint32_t nR, uint32_t nG, uint32_t nB, uint32_t nA) {
    if (nA == 255)
        return (nR << 16) | (nG << 8) | nB;
    const uint32_t nInv = 255 - nA;
    const uint32_t nOutR = (nR * nA + 255 * nInv + 127) / 255;
    const uint32_t nOutG = (nG * nA + 255 * nInv + 127) / 255;
    const uint32_t nOutB = (nB * nA + 255 * nInv + 127) / 255;
    return (nOutR << 16) | (nOutG << 8) | nOutB;
}

// nPixels unpacked RGB (nChannels 3) or RGBA (4) pixels, composed over white.
void Compose(const uint8_t* p, int nChannels, size_t nPixels, uint32_t* pOut) {
    if (nChannels == 3) {
        for (size_t i = 0; i < nPixels; ++i, p += 3)
            pOut[i] = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    } else {
        for (size_t i = 0; i < nPixels; ++i, p += 4)
            pOut[i] = OverWhite(p[0], p[1], p[2], p[3]);
    }
}

// Unpacks the picture into rD.aRows, or row by row into rD.aPixels (rD.bByRow); false with the library's
// message in rD.aMessages.
bool Unpack(Decode& rD) {
    if (setjmp(png_jmpbuf(rD.pPng)))
        return false;
    png_set_read_fn(rD.pPng, &rD.aSource, ReadFromMemory);
    png_read_info(rD.pPng, rD.pInfo);
    int nDepth = 0, nType = 0;
    png_get_IHDR(rD.pPng, rD.pInfo, &rD.nWidth, &rD.nHeight, &nDepth, &nType, nullptr, nullptr, nullptr);
    rD.bPalette = nType == PNG_COLOR_TYPE_PALETTE;
    if (rD.bPalette) {
        // Indices one byte each; the palette is applied below, after the indices are checked.
        png_set_packing(rD.pPng);
        png_get_PLTE(rD.pPng, rD.pInfo, &rD.pPalette, &rD.nPaletteSize);
        if (png_get_valid(rD.pPng, rD.pInfo, PNG_INFO_tRNS))
            png_get_tRNS(rD.pPng, rD.pInfo, &rD.pAlphas, &rD.nAlphas, nullptr);
    } else {
        // Grey below 8 bits scaled to 0 to 255, a transparent colour to an alpha channel, 16 bits to
        // their high byte, and grey to RGB; a picture without transparency stays RGB.
        png_set_expand(rD.pPng);
        png_set_strip_16(rD.pPng);
        png_set_gray_to_rgb(rD.pPng);
    }
    const bool bInterlaced = png_set_interlace_handling(rD.pPng) > 1;
    png_read_update_info(rD.pPng, rD.pInfo);
    rD.nChannels = rD.bPalette ? 1 : int(png_get_channels(rD.pPng, rD.pInfo));
    const size_t nRowBytes = png_get_rowbytes(rD.pPng, rD.pInfo);
    if ((!rD.bPalette && rD.nChannels != 3 && rD.nChannels != 4) ||
        nRowBytes != size_t(rD.nWidth) * size_t(rD.nChannels))
        png_error(rD.pPng, "unexpected row layout");
    // An interlaced picture comes in passes over the whole of it, and palette indices are checked
    // against the palette before any colour is taken: those are unpacked whole first.
    rD.bByRow = !bInterlaced && !rD.bPalette;
    try {
        if (rD.bByRow) {
            rD.aPixels.resize(size_t(rD.nWidth) * size_t(rD.nHeight));
            rD.aRows.resize(nRowBytes);
        } else {
            rD.aRows.resize(nRowBytes * rD.nHeight);
            rD.aRowPointers.resize(rD.nHeight);
        }
    } catch (const std::bad_alloc&) {
        rD.bOutOfMemory = true;
        return false;
    }
    if (rD.bByRow) {
        for (uint32_t y = 0; y < rD.nHeight; ++y) {
            png_read_row(rD.pPng, rD.aRows.data(), nullptr);
            Compose(rD.aRows.data(), rD.nChannels, rD.nWidth, rD.aPixels.data() + size_t(y) * rD.nWidth);
        }
    } else {
        for (uint32_t y = 0; y < rD.nHeight; ++y)
            rD.aRowPointers[y] = rD.aRows.data() + size_t(y) * nRowBytes;
        png_read_image(rD.pPng, rD.aRowPointers.data());
    }
    png_read_end(rD.pPng, nullptr);
    return true;
}

} // namespace

bool UnpackPixels(const void* pData, size_t nLen, const Header& rHeader, Size& rSize,
                  std::vector<uint32_t>& rPixels, std::string& rError, int32_t nMaxDim) {
    Decode aD;
    aD.aSource.p = static_cast<const uint8_t*>(pData);
    aD.aSource.nLeft = nLen;
    aD.pPng = png_create_read_struct(PNG_LIBPNG_VER_STRING, &aD.aMessages, OnError, OnWarning);
    if (aD.pPng)
        aD.pInfo = png_create_info_struct(aD.pPng);
    if (!aD.pPng || !aD.pInfo) {
        rError = "out of memory";
        return false;
    }
    // The limit was checked by DecodePixels; libpng's own (a million pixels a side) stays above it.
    png_set_user_limits(aD.pPng, uint32_t(nMaxDim), uint32_t(nMaxDim));
    if (!Unpack(aD)) {
        const std::string aMessage = OneLine(aD.aMessages.aError);
        if (aD.bOutOfMemory || aMessage == "Out of memory" || aMessage == "Insufficient memory")
            rError = "out of memory";
        else
            rError = "broken PNG: " + (aMessage.empty() ? std::string("cannot be decoded") : aMessage);
        return false;
    }
    const size_t nPixels = size_t(aD.nWidth) * size_t(aD.nHeight);
    std::vector<uint32_t> aPixels;
    try {
        if (aD.bByRow)
            aPixels = std::move(aD.aPixels);
        else
            aPixels.resize(nPixels);
    } catch (const std::bad_alloc&) {
        rError = "out of memory";
        return false;
    }
    if (aD.bByRow) {
        // Composed as it was unpacked.
    } else if (aD.bPalette) {
        // A pixel may name a palette entry past the palette's end; a decoder then shows some colour of
        // its own choosing. Such a picture is refused.
        const uint8_t nWorst = nPixels ? *std::max_element(aD.aRows.begin(), aD.aRows.end()) : 0;
        if (nWorst >= rHeader.nPaletteEntries || int(nWorst) >= aD.nPaletteSize) {
            rError = "a pixel uses palette entry " + std::to_string(nWorst) + " of a palette of " +
                     std::to_string(rHeader.nPaletteEntries) + " colours";
            return false;
        }
        uint32_t aColours[256];
        for (int i = 0; i < aD.nPaletteSize && i < 256; ++i) {
            const png_color& c = aD.pPalette[i];
            aColours[i] = OverWhite(c.red, c.green, c.blue, i < aD.nAlphas ? aD.pAlphas[i] : 255);
        }
        for (size_t i = 0; i < nPixels; ++i)
            aPixels[i] = aColours[aD.aRows[i]];
    } else {
        Compose(aD.aRows.data(), aD.nChannels, nPixels, aPixels.data());
    }
    rSize = Size(int32_t(aD.nWidth), int32_t(aD.nHeight));
    rPixels = std::move(aPixels);
    return true;
}

namespace {

void WriteToVector(png_structp pPng, png_bytep pData, png_size_t nLen) {
    auto* pOut = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(pPng));
    try {
        pOut->insert(pOut->end(), pData, pData + nLen);
    } catch (const std::bad_alloc&) {
        png_error(pPng, "Out of memory"); // no exception crosses libpng's C frames
    }
}

void FlushNothing(png_structp) {}

struct Encode {
    Messages aMessages;
    png_structp pPng = nullptr;
    png_infop pInfo = nullptr;
    std::vector<uint8_t> aRow;

    ~Encode() {
        if (pPng)
            png_destroy_write_struct(&pPng, pInfo ? &pInfo : nullptr);
    }
};

bool Pack(Encode& rE, const uint32_t* pPixels, const Size& rSize, std::vector<uint8_t>& rOut) {
    if (setjmp(png_jmpbuf(rE.pPng)))
        return false;
    png_set_write_fn(rE.pPng, &rOut, WriteToVector, FlushNothing);
    png_set_IHDR(rE.pPng, rE.pInfo, uint32_t(rSize.Width()), uint32_t(rSize.Height()), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(rE.pPng, rE.pInfo);
    for (int32_t y = 0; y < rSize.Height(); ++y) {
        const uint32_t* pIn = pPixels + size_t(y) * size_t(rSize.Width());
        for (int32_t x = 0; x < rSize.Width(); ++x) {
            rE.aRow[3 * size_t(x)] = uint8_t(pIn[x] >> 16);
            rE.aRow[3 * size_t(x) + 1] = uint8_t(pIn[x] >> 8);
            rE.aRow[3 * size_t(x) + 2] = uint8_t(pIn[x]);
        }
        png_write_row(rE.pPng, rE.aRow.data());
    }
    png_write_end(rE.pPng, nullptr);
    return true;
}

} // namespace

bool PackPixels(const uint32_t* pPixels, const Size& rSize, std::vector<uint8_t>& rOut, std::string& rError) {
    Encode aE;
    try {
        aE.aRow.resize(3 * size_t(rSize.Width()));
    } catch (const std::bad_alloc&) {
        rError = "out of memory";
        return false;
    }
    aE.pPng = png_create_write_struct(PNG_LIBPNG_VER_STRING, &aE.aMessages, OnError, OnWarning);
    if (aE.pPng)
        aE.pInfo = png_create_info_struct(aE.pPng);
    if (!aE.pPng || !aE.pInfo) {
        rError = "out of memory";
        return false;
    }
    if (!Pack(aE, pPixels, rSize, rOut) || rOut.empty()) {
        const std::string aMessage = OneLine(aE.aMessages.aError);
        rError = aMessage == "Out of memory" ? "out of memory" : "cannot encode PNG: " + aMessage;
        rOut.clear();
        return false;
    }
    return true;
}

} // namespace png
