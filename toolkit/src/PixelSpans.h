#pragma once
// The pixel kernels of the drawing device: fills, blends and keyed copies of spans of 32-bit XRGB pixels.
// They take pointers into rows that the caller has already clipped; none of them looks outside the
// spans it is given.
//
// Copying images comes in three vector widths: plain (four pixels at a time, SSE2 on x86-64), AVX2 and
// AVX-512. Which one is used is set with UseVectors; until then the plain one is. The toolkit sets it
// once, when the first backend is installed (Application::SetBackend), from the processor's features
// limited by QUORVAN_DRAW_VECTORS; tests set it themselves. Every width leaves exactly the same pixels.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cwchar>

namespace PixelSpans {

enum class Vectors : uint8_t { Plain, Avx2, Avx512 };

// The widest vectors this processor can run.
Vectors Widest();
// Uses the widest vectors up to eLimit that the processor has; returns what is used from now on.
Vectors UseVectors(Vectors eLimit);
Vectors GetVectors();
// The name of each width as QUORVAN_DRAW_VECTORS takes it: "avx512", "avx2", "none".
const char* VectorsName(Vectors eVectors);
// The width QUORVAN_DRAW_VECTORS names; false (rVectors untouched) for any other text.
bool ParseVectors(const char* pName, Vectors& rVectors);
// The limit QUORVAN_DRAW_VECTORS sets: the widest when unset or empty; any other text is reported in one
// line on standard error and taken as unset.
Vectors VectorsFromEnvironment();

// nSrc over nDst with coverage nAlpha (0: nDst, 255: nSrc), each channel rounded.
inline uint32_t Blend(uint32_t nDst, uint32_t nSrc, uint32_t nAlpha) {
    const uint32_t nInv = 255 - nAlpha;
    const uint32_t nR = (((nSrc >> 16) & 0xFF) * nAlpha + ((nDst >> 16) & 0xFF) * nInv + 127) / 255;
    const uint32_t nG = (((nSrc >> 8) & 0xFF) * nAlpha + ((nDst >> 8) & 0xFF) * nInv + 127) / 255;
    const uint32_t nB = ((nSrc & 0xFF) * nAlpha + (nDst & 0xFF) * nInv + 127) / 255;
    return (nR << 16) | (nG << 8) | nB;
}

// Fills nCount pixels with one colour. The C library's wide-character fill stores whole vectors; a plain
// loop here stores one pixel at a time.
inline void Fill(uint32_t* pDest, int32_t nCount, uint32_t nColor) {
    if constexpr (sizeof(wchar_t) == sizeof(uint32_t))
        std::wmemset(reinterpret_cast<wchar_t*>(pDest), wchar_t(nColor), size_t(nCount));
    else
        std::fill(pDest, pDest + nCount, nColor);
}

// Fills nRows rows of nSpan pixels, nStride apart.
void FillRows(uint32_t* pFirst, int32_t nSpan, int32_t nRows, int32_t nStride, uint32_t nColor);

// Paints nCount pixels in nColor by their coverage: 255 covers, 0 leaves the pixel, others blend.
void BlendCoverage(uint32_t* pDest, const uint8_t* pCov, int32_t nCount, uint32_t nColor);

// Writes nCount pixels, each the entry of aShades[256] that its coverage picks.
inline void Shade(uint32_t* pDest, const uint8_t* pCov, int32_t nCount, const uint32_t* pShades) {
    for (int32_t i = 0; i < nCount; ++i)
        pDest[i] = pShades[pCov[i]];
}

// Copies nCount pixels from pSrc to pDest except those of colour nKey, which keep what pDest had.
void CopyKeyed(uint32_t* pDest, const uint32_t* pSrc, int32_t nCount, uint32_t nKey);

// The rows of an image to draw, already cut to the device: image row r goes to device row nY0 + r.
struct ImageRows {
    uint32_t* pDest; // the device pixel at (column 0, the first row)
    size_t nDestStride;
    const uint32_t* pSrc; // the image pixel at (column 0, the first row)
    size_t nSrcStride;
    const int32_t* pSpans; // per row its painted columns [first, end), in image columns
    int32_t nRows;
    int32_t nImageX;    // the device column of image column 0
    int32_t nFrom, nTo; // the device columns that may be written
    uint32_t nKey;      // the transparent colour
};

// Copies each row's painted span, cut to [nFrom, nTo), keyed by nKey.
void DrawImageRows(const ImageRows& rRows);

} // namespace PixelSpans
