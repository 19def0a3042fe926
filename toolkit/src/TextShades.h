#pragma once
// What the drawing device keeps of the texts it drew, so that an opaque text drawn again (a status line
// repainted every frame) costs little: the table of shades between a font's two colours, the shaded
// pixels of the last texts drawn whole, and the texts that still stand where they were drawn.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/Point.h"

// A text as it looks on a device: its characters, font and colours.
struct TextLook {
    const std::string& rFamily;
    const std::string& rText;
    int32_t nPixelHeight;
    uint32_t nFill;  // the line box's colour
    uint32_t nColor; // the glyphs' colour
};

class TextShades {
public:
    static constexpr size_t kShadedRuns = 8;
    static constexpr size_t kStandingTexts = 12;

    // The pixel for each glyph coverage 0 to 255 of nColor over nFill; kept for the last pair asked.
    const uint32_t* Shades(uint32_t nFill, uint32_t nColor);
    // The pixels of a rendered text (nWidth x nHeight coverage bytes, row by row) in its colours. The
    // last kShadedRuns texts asked for are kept; the one asked for least recently makes way.
    const uint32_t* ShadedRun(const TextLook& rLook, const uint8_t* pCoverage, int32_t nWidth,
                              int32_t nHeight);

    // Whether the text stands at rPos: drawn there, opaque, and nothing has written over its box since.
    bool Stands(const TextLook& rLook, const Point& rPos) const;
    // Notes that the text drawn at rPos covers [nX0, nX1) x [nY0, nY1) and every pixel there depends on
    // the text alone. Noted only while a place is free among kStandingTexts.
    void NoteStanding(const TextLook& rLook, const Point& rPos, int32_t nX0, int32_t nX1, int32_t nY0,
                      int32_t nY1);
    // Something wrote [nX0, nX1) x [nY0, nY1): the texts whose box it meets stand no longer.
    void WroteIn(int32_t nX0, int32_t nX1, int32_t nY0, int32_t nY1) {
        if (mnStanding)
            ForgetIn(nX0, nX1, nY0, nY1);
    }
    // Something wrote without saying where.
    void WroteAnywhere() { WroteIn(INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX); }
    int32_t CountStanding() const { return mnStanding; }

private:
    void ForgetIn(int32_t nX0, int32_t nX1, int32_t nY0, int32_t nY1) {
        for (StandingText& r : maStanding) {
            if (r.bStands && r.nX0 < nX1 && nX0 < r.nX1 && r.nY0 < nY1 && nY0 < r.nY1) {
                r.bStands = false;
                --mnStanding;
            }
        }
    }

    uint32_t maShades[256] = {};
    uint32_t mnShadesFill = 0, mnShadesColor = 0;
    bool mbShades = false;

    struct KeptRun {
        std::string aFamily, aText;
        int32_t nPixelHeight = 0, nWidth = 0, nHeight = 0;
        uint32_t nFill = 0, nColor = 0;
        uint64_t nUsed = 0; // when last asked for, on mnClock
        std::vector<uint32_t> aPixels;
    };
    std::vector<KeptRun> maRuns;
    uint64_t mnClock = 0;

    struct StandingText {
        std::string aFamily, aText;
        int32_t nPixelHeight = 0;
        uint32_t nFill = 0, nColor = 0;
        Point aPos;
        int32_t nX0 = 0, nX1 = 0, nY0 = 0, nY1 = 0;
        bool bStands = false;
    };
    std::vector<StandingText> maStanding;
    int32_t mnStanding = 0; // of maStanding that stand
};
