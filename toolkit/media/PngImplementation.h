#pragma once
// What a media implementation (one folder of toolkit/media, QUORVAN_MEDIA) provides to the portable PNG
// code. PngCodec.cpp checks every input first, once for all implementations: DecodePixels walks the
// chunks (Inspect) and refuses a picture past the limit; EncodeMemory refuses an empty picture. Only
// then does it call these, which say nothing on stderr (the reason goes into rError).
#include "media/PngCodec.h"

namespace png {

// Unpacks pData (nLen bytes, at most INT_MAX) that Inspect has passed as rHeader, no side over nMaxDim,
// into rSize and rPixels composed over white. rSize and rPixels come in empty and stay empty on failure;
// rError is then one line without the file name.
bool UnpackPixels(const void* pData, size_t nLen, const Header& rHeader, Size& rSize,
                  std::vector<uint32_t>& rPixels, std::string& rError, int32_t nMaxDim);

// Packs rSize (both sides at least 1) pixels at pPixels (not null) as an opaque 24-bit PNG into rOut,
// which comes in empty. On failure returns false with one line in rError; the caller empties rOut.
bool PackPixels(const uint32_t* pPixels, const Size& rSize, std::vector<uint8_t>& rOut, std::string& rError);

} // namespace png
