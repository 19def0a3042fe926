#include "PixelSpans.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define QUORVAN_X86_VECTORS 1
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace PixelSpans {
namespace {

// Set by UseVectors only, on the loop's thread, before drawing.
Vectors geVectors = Vectors::Plain;

// Copies several pixels at a time by a mask, without a branch per pixel: sprite edges would make a
// branch mispredict on every row, and a frame draws some fifty thousand sprite pixels. V is the
// compiler's generic vector type of the width to use; nCount is at least its lane count.
template <typename V>
inline __attribute__((always_inline)) void CopyKeyedBy(uint32_t* pDest, const uint32_t* pSrc, int32_t nCount,
                                                       uint32_t nKey) {
    constexpr int32_t kLanes = int32_t(sizeof(V) / sizeof(uint32_t));
    V aKey;
    for (int32_t i = 0; i < kLanes; ++i)
        aKey[i] = nKey;
    // The last lanes are blended before anything is stored and written last, overlapping the main
    // loop's stores with equal values: reading them back after a store would stall the loads.
    V aSrc, aDest, aKeep, aTail;
    std::memcpy(&aSrc, pSrc + nCount - kLanes, sizeof aSrc);
    std::memcpy(&aDest, pDest + nCount - kLanes, sizeof aDest);
    aKeep = reinterpret_cast<V>(aSrc == aKey); // all ones where transparent
    aTail = (aDest & aKeep) | (aSrc & ~aKeep);
    for (int32_t i = 0; i + kLanes <= nCount; i += kLanes) {
        std::memcpy(&aSrc, pSrc + i, sizeof aSrc);
        std::memcpy(&aDest, pDest + i, sizeof aDest);
        aKeep = reinterpret_cast<V>(aSrc == aKey);
        aDest = (aDest & aKeep) | (aSrc & ~aKeep);
        std::memcpy(pDest + i, &aDest, sizeof aDest);
    }
    std::memcpy(pDest + nCount - kLanes, &aTail, sizeof aTail);
}

using Pixels4 = uint32_t __attribute__((vector_size(16))); // plain SSE2 on x86-64

void CopyKeyed4(uint32_t* pDest, const uint32_t* pSrc, int32_t nCount, uint32_t nKey) {
    if (nCount < 4) {
        for (int32_t i = 0; i < nCount; ++i) {
            if (pSrc[i] != nKey)
                pDest[i] = pSrc[i];
        }
        return;
    }
    CopyKeyedBy<Pixels4>(pDest, pSrc, nCount, nKey);
}

// Calls rCopy(pDest, pSrc, nCount) for each row's painted span cut to the columns.
template <typename F>
inline __attribute__((always_inline)) void ForEachImageRow(const ImageRows& r, F&& rCopy) {
    for (int32_t i = 0; i < r.nRows; ++i) {
        const int32_t nFrom = std::max(r.nFrom, r.nImageX + r.pSpans[2 * i]);
        const int32_t nTo = std::min(r.nTo, r.nImageX + r.pSpans[2 * i + 1]);
        if (nFrom < nTo)
            rCopy(r.pDest + i * r.nDestStride + nFrom, r.pSrc + i * r.nSrcStride + (nFrom - r.nImageX),
                  nTo - nFrom);
    }
}

#ifdef QUORVAN_X86_VECTORS
using Pixels8 = uint32_t __attribute__((vector_size(32)));

__attribute__((target("avx2"))) void CopyKeyed8(uint32_t* pDest, const uint32_t* pSrc, int32_t nCount,
                                                uint32_t nKey) {
    if (nCount < 8) {
        CopyKeyed4(pDest, pSrc, nCount, nKey);
        return;
    }
    CopyKeyedBy<Pixels8>(pDest, pSrc, nCount, nKey);
}

// Sixteen at once: a masked store writes only the opaque pixels, so the destination is not read at all,
// and the row's end needs no scalar tail (masked-off lanes neither load nor store, not even past the end
// of a buffer).
__attribute__((target("avx512f"), always_inline)) inline void CopyKeyed16By(uint32_t* pDest,
                                                                            const uint32_t* pSrc,
                                                                            int32_t nCount, __m512i aKey) {
    int32_t i = 0;
    for (; i + 16 <= nCount; i += 16) {
        const __m512i aSrc = _mm512_loadu_si512(pSrc + i);
        _mm512_mask_storeu_epi32(pDest + i, _mm512_cmpneq_epi32_mask(aSrc, aKey), aSrc);
    }
    if (i < nCount) {
        const __mmask16 nLanes = __mmask16((1u << (nCount - i)) - 1);
        const __m512i aSrc = _mm512_maskz_loadu_epi32(nLanes, pSrc + i);
        _mm512_mask_storeu_epi32(pDest + i, _mm512_mask_cmpneq_epi32_mask(nLanes, aSrc, aKey), aSrc);
    }
}

__attribute__((target("avx512f"))) void CopyKeyed16(uint32_t* pDest, const uint32_t* pSrc, int32_t nCount,
                                                    uint32_t nKey) {
    CopyKeyed16By(pDest, pSrc, nCount, _mm512_set1_epi32(int(nKey)));
}

// The whole image in one call: the rows are short, and a call per row cost as much as its pixels.
__attribute__((target("avx512f"))) void DrawImageRows16(const ImageRows& r) {
    const __m512i aKey = _mm512_set1_epi32(int(r.nKey));
    // Spelled out: a lambda would not take the target's instructions.
    for (int32_t i = 0; i < r.nRows; ++i) {
        const int32_t nFrom = std::max(r.nFrom, r.nImageX + r.pSpans[2 * i]);
        const int32_t nTo = std::min(r.nTo, r.nImageX + r.pSpans[2 * i + 1]);
        if (nFrom < nTo)
            CopyKeyed16By(r.pDest + i * r.nDestStride + nFrom,
                          r.pSrc + i * r.nSrcStride + (nFrom - r.nImageX), nTo - nFrom, aKey);
    }
}
#endif

} // namespace

Vectors Widest() {
#ifdef QUORVAN_X86_VECTORS
    static const Vectors eWidest = __builtin_cpu_supports("avx512f") ? Vectors::Avx512
                                   : __builtin_cpu_supports("avx2")  ? Vectors::Avx2
                                                                     : Vectors::Plain;
    return eWidest;
#else
    return Vectors::Plain;
#endif
}

Vectors UseVectors(Vectors eLimit) {
    geVectors = std::min(eLimit, Widest());
    return geVectors;
}

Vectors GetVectors() {
    return geVectors;
}

const char* VectorsName(Vectors eVectors) {
    switch (eVectors) {
    case Vectors::Avx512:
        return "avx512";
    case Vectors::Avx2:
        return "avx2";
    case Vectors::Plain:
        break;
    }
    return "none";
}

bool ParseVectors(const char* pName, Vectors& rVectors) {
    for (Vectors e : {Vectors::Plain, Vectors::Avx2, Vectors::Avx512}) {
        if (std::strcmp(pName, VectorsName(e)) == 0) {
            rVectors = e;
            return true;
        }
    }
    return false;
}

Vectors VectorsFromEnvironment() {
    Vectors eLimit = Vectors::Avx512;
    const char* pName = std::getenv("QUORVAN_DRAW_VECTORS");
    if (pName && *pName && !ParseVectors(pName, eLimit))
        std::fprintf(stderr, "toolkit: QUORVAN_DRAW_VECTORS=%s is none of avx512, avx2, none; ignored\n",
                     pName);
    return eLimit;
}

void FillRows(uint32_t* pFirst, int32_t nSpan, int32_t nRows, int32_t nStride, uint32_t nColor) {
    if (nRows <= 0)
        return;
    // The first row is filled and copied to the others: memcpy outruns a plain store loop on wide rows.
    Fill(pFirst, nSpan, nColor);
    for (int32_t y = 1; y < nRows; ++y)
        std::memcpy(pFirst + size_t(y) * nStride, pFirst, size_t(nSpan) * sizeof(uint32_t));
}

void BlendCoverage(uint32_t* pDest, const uint8_t* pCov, int32_t nCount, uint32_t nColor) {
    auto aOne = [&](int32_t i) {
        const uint32_t nA = pCov[i];
        if (nA == 255)
            pDest[i] = nColor;
        else if (nA)
            pDest[i] = Blend(pDest[i], nColor, nA);
    };
    // Most of a line of text is uncovered, so eight coverage bytes are looked at together first.
    int32_t i = 0;
    for (; i + 8 <= nCount; i += 8) {
        uint64_t nEight;
        std::memcpy(&nEight, pCov + i, sizeof nEight);
        if (nEight == 0)
            continue;
        if (nEight == ~uint64_t(0)) {
            std::fill(pDest + i, pDest + i + 8, nColor);
            continue;
        }
        for (int32_t k = i; k < i + 8; ++k)
            aOne(k);
    }
    for (; i < nCount; ++i)
        aOne(i);
}

void CopyKeyed(uint32_t* pDest, const uint32_t* pSrc, int32_t nCount, uint32_t nKey) {
#ifdef QUORVAN_X86_VECTORS
    if (geVectors == Vectors::Avx512) {
        CopyKeyed16(pDest, pSrc, nCount, nKey);
        return;
    }
    if (geVectors == Vectors::Avx2) {
        CopyKeyed8(pDest, pSrc, nCount, nKey);
        return;
    }
#endif
    CopyKeyed4(pDest, pSrc, nCount, nKey);
}

void DrawImageRows(const ImageRows& rRows) {
#ifdef QUORVAN_X86_VECTORS
    if (geVectors == Vectors::Avx512) {
        DrawImageRows16(rRows);
        return;
    }
    if (geVectors == Vectors::Avx2) {
        ForEachImageRow(
            rRows, [&](uint32_t* pD, const uint32_t* pS, int32_t n) { CopyKeyed8(pD, pS, n, rRows.nKey); });
        return;
    }
#endif
    ForEachImageRow(rRows,
                    [&](uint32_t* pD, const uint32_t* pS, int32_t n) { CopyKeyed4(pD, pS, n, rRows.nKey); });
}

} // namespace PixelSpans
