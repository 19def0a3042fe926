/*
 * Saves work on texts drawn repeatedly. Shades and ShadedRun turn glyph coverage into pixels and
 * keep the results, while NoteStanding and Stands remember which texts are still intact on the
 * device. The header's WroteIn clears that memory, so it has to hear of writes to the device for
 * Stands to hold true.
 */
#include "TextShades.h"

#include "PixelSpans.h"

namespace {

template <typename T>
bool Looks(const T& rKept, const TextLook& rLook) {
    // The numbers are compared first, so most mismatches never reach the strings.
    return rKept.nFill == rLook.nFill && rKept.nColor == rLook.nColor &&
           rKept.nPixelHeight == rLook.nPixelHeight && rKept.aText == rLook.rText &&
           rKept.aFamily == rLook.rFamily;
}

// Takes on the look; assigned in place, so that the strings keep their buffers.
template <typename T>
void TakeLook(T& rKept, const TextLook& rLook) {
    rKept.aFamily = rLook.rFamily;
    rKept.aText = rLook.rText;
    rKept.nPixelHeight = rLook.nPixelHeight;
    rKept.nFill = rLook.nFill;
    rKept.nColor = rLook.nColor;
}

} // namespace

const uint32_t* TextShades::Shades(uint32_t nFill, uint32_t nColor) {
    // mbShades forces the first build even for the pair 0 and 0, which the members start with.
    if (!mbShades || mnShadesFill != nFill || mnShadesColor != nColor) {
        maShades[0] = nFill;
        for (uint32_t a = 1; a < 255; ++a)
            maShades[a] = PixelSpans::Blend(nFill, nColor, a);
        maShades[255] = nColor;
        mnShadesFill = nFill;
        mnShadesColor = nColor;
        mbShades = true;
    }
    return maShades;
}

const uint32_t* TextShades::ShadedRun(const TextLook& rLook, const uint8_t* pCoverage, int32_t nWidth,
                                      int32_t nHeight) {
    ++mnClock;
    KeptRun* pOldest = nullptr;
    for (KeptRun& rKept : maRuns) {
        // The coverage bytes are not compared: equal look and size must mean equal coverage.
        if (rKept.nWidth == nWidth && rKept.nHeight == nHeight && Looks(rKept, rLook)) {
            rKept.nUsed = mnClock;
            return rKept.aPixels.data();
        }
        if (!pOldest || rKept.nUsed < pOldest->nUsed)
            pOldest = &rKept;
    }
    // The oldest is taken over (its buffers reused) once all places are taken.
    if (maRuns.size() < kShadedRuns)
        pOldest = &maRuns.emplace_back();
    KeptRun& rNew = *pOldest;
    TakeLook(rNew, rLook);
    rNew.nWidth = nWidth;
    rNew.nHeight = nHeight;
    rNew.nUsed = mnClock;
    const size_t nCount = size_t(nWidth) * size_t(nHeight);
    rNew.aPixels.resize(nCount);
    const uint32_t* pShades = Shades(rLook.nFill, rLook.nColor);
    for (size_t i = 0; i < nCount; ++i)
        rNew.aPixels[i] = pShades[pCoverage[i]];
    // The pointer holds until a later call takes this run over for another text.
    return rNew.aPixels.data();
}

bool TextShades::Stands(const TextLook& rLook, const Point& rPos) const {
    if (!mnStanding)
        return false;
    for (const StandingText& r : maStanding) {
        if (r.bStands && r.aPos == rPos && Looks(r, rLook))
            return true;
    }
    return false;
}

void TextShades::NoteStanding(const TextLook& rLook, const Point& rPos, int32_t nX0, int32_t nX1, int32_t nY0,
                              int32_t nY1) {
    StandingText* pFree = nullptr;
    for (StandingText& r : maStanding) {
        // A place freed by ForgetIn is used again before the list grows.
        if (!r.bStands) {
            pFree = &r;
            break;
        }
    }
    if (!pFree) {
        // A text not noted here simply makes Stands answer false.
        if (maStanding.size() >= kStandingTexts)
            return; // all places taken by texts that still stand
        pFree = &maStanding.emplace_back();
    }
    TakeLook(*pFree, rLook);
    pFree->aPos = rPos;
    pFree->nX0 = nX0;
    pFree->nX1 = nX1;
    pFree->nY0 = nY0;
    pFree->nY1 = nY1;
    pFree->bStands = true;
    // Must match the number of bStands flags, because Stands and WroteIn skip their search at 0.
    ++mnStanding;
}
