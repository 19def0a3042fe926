#pragma once
// PNG decoding and encoding for the toolkit and the resource-pack loader. Pixels are 0x00RRGGBB, row by
// row, top row first. On decode a pixel with alpha is composed over white, so a fully transparent pixel
// becomes 0xFFFFFF, the colour that sprites leave unpainted.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "Size.h"

namespace png {

// Largest width or height that a decode accepts; larger pictures are refused before their pixels are
// unpacked.
constexpr int32_t MAX_DIMENSION = 4096;

// Decodes the PNG file at rPath into rBitmap. On failure returns false, leaves rBitmap empty and sets
// rError to one line without the file name (the caller names the file). A picture wider or higher than
// nMaxDim is refused.
bool DecodeFile(const std::string& rPath, Bitmap& rBitmap, std::string& rError,
                int32_t nMaxDim = MAX_DIMENSION);

// Decodes a PNG held in memory; same contract as DecodeFile.
bool DecodeMemory(const void* pData, size_t nLen, Bitmap& rBitmap, std::string& rError,
                  int32_t nMaxDim = MAX_DIMENSION);

// Writes rSize.Width() x rSize.Height() pixels (pPixels, row by row, no padding) to rPath as an opaque
// 24-bit PNG. On failure returns false and sets rError to one line.
bool EncodeFile(const std::string& rPath, const uint32_t* pPixels, const Size& rSize, std::string& rError);

} // namespace png
