#pragma once
// Text pixel art, the reviewable source form of a pack's pictures:
//
//     # a comment (a line whose first character is '#'), anywhere
//     scale 2          optional, before the palette: each art pixel becomes an N x N block, N 1 to 8
//     . FFFFFF         palette: one printable character (not blank, not '#'), a blank, six hex digits
//     k 101010
//     ---              ends the palette
//     ..kk..           rows: all of one length, only palette characters
//     .kkkk.
//
// Blank lines are ignored. White, exactly FFFFFF, is the colour the game leaves transparent.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/Bitmap.h"

// An art file as parsed: its unscaled grid of colours and its scale.
struct ArtPicture {
    int32_t nWidth = 0; // art pixels, before scaling
    int32_t nHeight = 0;
    int32_t nScale = 1;
    std::vector<uint32_t> aPixels; // nWidth * nHeight colours, 0x00RRGGBB, row by row
};

// Largest scaled width or height of an art picture; a pack refuses bigger pictures.
constexpr int32_t ART_MAX_SIDE = 2048;

// Parses art text; rFile names the file in messages. Every problem is appended to rErrors as one line
// "FILE:LINE: message" ("FILE: message" when no line applies). Returns true when there was none.
bool ParseArt(std::string_view aText, const std::string& rFile, ArtPicture& rArt,
              std::vector<std::string>& rErrors);

// The picture blown up by nFactor (nearest neighbour, whole pixels): nWidth * nFactor wide.
Bitmap ScaleArt(const ArtPicture& rArt, int32_t nFactor);

// The picture as the pack holds it: scaled by its own scale.
inline Bitmap RenderArt(const ArtPicture& rArt) {
    return ScaleArt(rArt, rArt.nScale);
}

// A square icon of nSide pixels: the art grid scaled by the largest whole factor that fits, centred, the
// margin (none when nSide is a multiple of the grid) filled with the top-left colour of the art.
Bitmap RenderIcon(const ArtPicture& rArt, int32_t nSide);
