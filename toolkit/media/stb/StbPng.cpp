// PNG decoding and encoding through the single-header stb decoders: the media implementation
// (PngImplementation.h) of builds without the SDL libraries (the browser build). Alpha is composed over
// white as in the native implementation, so both give the same pixels.
#include <cstring>

#include "media/PngImplementation.h"

#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#include <stb_image.h>
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace png {

bool UnpackPixels(const void* pData, size_t nLen, const Header&, Size& rSize, std::vector<uint32_t>& rPixels,
                  std::string& rError, int32_t) {
    int nW = 0, nH = 0, nChannels = 0;
    stbi_uc* pRgba =
        stbi_load_from_memory(static_cast<const stbi_uc*>(pData), int(nLen), &nW, &nH, &nChannels, 4);
    if (!pRgba) {
        const char* pReason = stbi_failure_reason();
        rError = std::string("broken PNG: ") + (pReason ? pReason : "cannot be decoded");
        return false;
    }
    std::vector<uint32_t> aPixels(size_t(nW) * size_t(nH));
    for (size_t i = 0; i < aPixels.size(); ++i) {
        const uint8_t* p = pRgba + 4 * i;
        const uint32_t nA = p[3];
        if (nA == 255) {
            aPixels[i] = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
            continue;
        }
        // Composed over white, so that clear pixels become the transparent colour of sprites.
        const uint32_t nInv = 255 - nA;
        const uint32_t nR = (p[0] * nA + 255 * nInv + 127) / 255;
        const uint32_t nG = (p[1] * nA + 255 * nInv + 127) / 255;
        const uint32_t nB = (p[2] * nA + 255 * nInv + 127) / 255;
        aPixels[i] = (nR << 16) | (nG << 8) | nB;
    }
    stbi_image_free(pRgba);
    rSize = Size(nW, nH);
    rPixels = std::move(aPixels);
    return true;
}

bool PackPixels(const uint32_t* pPixels, const Size& rSize, std::vector<uint8_t>& rOut, std::string& rError) {
    std::vector<uint8_t> aRgb(size_t(rSize.Width()) * size_t(rSize.Height()) * 3);
    for (size_t i = 0; i < aRgb.size() / 3; ++i) {
        aRgb[3 * i] = uint8_t(pPixels[i] >> 16);
        aRgb[3 * i + 1] = uint8_t(pPixels[i] >> 8);
        aRgb[3 * i + 2] = uint8_t(pPixels[i]);
    }
    int nPngLen = 0;
    unsigned char* pPng =
        stbi_write_png_to_mem(aRgb.data(), rSize.Width() * 3, rSize.Width(), rSize.Height(), 3, &nPngLen);
    if (!pPng) {
        rError = "cannot encode PNG: out of memory";
        return false;
    }
    rOut.assign(pPng, pPng + nPngLen);
    STBIW_FREE(pPng);
    return true;
}

} // namespace png
