#pragma once
// PNG decoding and encoding for the toolkit and the resource-pack loader. One of the media interfaces
// (with FontRaster.h): the only toolkit code that touches an image library. Pixels are 0x00RRGGBB, row by
// row, top row first. On decode a pixel with alpha is composed over white, so a fully transparent pixel
// becomes 0xFFFFFF, the colour that sprites leave unpainted.
//
// The media library (libquorvan-media.so) depends on no other toolkit code: its functions speak in sizes
// and pixel vectors, and the Bitmap forms below are inline. Everything declared here is portable and
// shared (PngCodec.cpp): it checks each input (Inspect, the size limit, an empty picture) before any of
// it reaches an image library, so that a picture past the limit or a chunk that runs past the end of the
// data is refused the same way by every build. The build links exactly one implementation of the
// unpacking and packing itself (PngImplementation.h; toolkit/media/CMakeLists.txt, QUORVAN_MEDIA):
// native/ uses libpng, stb/ the stb decoders. Nothing here says anything on stderr.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/Bitmap.h"
#include "toolkit/Size.h"

namespace png {

// Largest width or height that a decode accepts; larger pictures are refused before their pixels are
// unpacked.
constexpr int32_t MAX_DIMENSION = 4096;

// What the chunk structure of a PNG file says before any pixel is unpacked.
struct Header {
    int32_t nWidth = 0;
    int32_t nHeight = 0;
    uint8_t nColorType = 0;       // 3: palette
    uint32_t nPaletteEntries = 0; // the PLTE chunk's colours; 0 without one
};

// Checks the PNG signature, the header chunk, every chunk's checksum and that the chunks run whole up to
// the end chunk. On failure returns false and sets rWhy to the rest of a sentence about the file ("is not
// a PNG file (no PNG signature)", "is truncated (...)", "is damaged (...)"); nothing is unpacked.
bool Inspect(std::string_view aBytes, Header& rHeader, std::string& rWhy);

// Decodes a PNG held in memory into rSize and rPixels. On failure returns false, leaves both empty and
// sets rError to one line without the file name (the caller names the file). A picture wider or higher
// than nMaxDim is refused before its pixels are unpacked.
bool DecodePixels(const void* pData, size_t nLen, Size& rSize, std::vector<uint32_t>& rPixels,
                  std::string& rError, int32_t nMaxDim = MAX_DIMENSION);

// Encodes rSize.Width() x rSize.Height() pixels (pPixels, row by row, no padding) as an opaque 24-bit
// PNG into rOut. On failure returns false, leaves rOut empty and sets rError to one line.
bool EncodeMemory(const uint32_t* pPixels, const Size& rSize, std::vector<uint8_t>& rOut,
                  std::string& rError);

// Writes the same PNG to rPath, checking every write, the flush and the close. On failure returns false
// and sets rError to one line with the reason (the caller names the file and removes what was left).
bool EncodeFile(const std::string& rPath, const uint32_t* pPixels, const Size& rSize, std::string& rError);

// Reads the whole file at rPath into rBytes; false with a one-line rError ("cannot open: ...").
bool ReadFile(const std::string& rPath, std::vector<char>& rBytes, std::string& rError);

// Decodes a PNG held in memory into rBitmap; the contract of DecodePixels, rBitmap empty on failure.
inline bool DecodeMemory(const void* pData, size_t nLen, Bitmap& rBitmap, std::string& rError,
                         int32_t nMaxDim = MAX_DIMENSION) {
    rBitmap = Bitmap();
    Size aSize;
    std::vector<uint32_t> aPixels;
    if (!DecodePixels(pData, nLen, aSize, aPixels, rError, nMaxDim))
        return false;
    rBitmap = Bitmap(aSize, std::move(aPixels));
    return true;
}

// Decodes the PNG file at rPath into rBitmap; the contract of DecodeMemory.
inline bool DecodeFile(const std::string& rPath, Bitmap& rBitmap, std::string& rError,
                       int32_t nMaxDim = MAX_DIMENSION) {
    rBitmap = Bitmap();
    std::vector<char> aBytes;
    return ReadFile(rPath, aBytes, rError) &&
           DecodeMemory(aBytes.data(), aBytes.size(), rBitmap, rError, nMaxDim);
}

} // namespace png
