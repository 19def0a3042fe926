#pragma once
// Glyph rasterising for DrawText, kept apart so that only FontRaster.cpp sees the font libraries.
// Faces are opened once per (family, pixel height) and kept; rendered texts are cached per face.
#include <cstdint>
#include <string>

namespace fontraster {

// A rendered line of text: nWidth x nHeight coverage values (0 none .. 255 full), row by row. The
// pointer stays valid until the next call into this module.
struct TextRun {
    int32_t nWidth = 0;
    int32_t nHeight = 0;
    const uint8_t* pCoverage = nullptr;
};

// Renders rUtf8 in the face (rFamily empty: the default face) at nPixelHeight. False when no face can
// be found (reported once on stderr) or the text is empty; rRun then has width 0.
bool Render(const std::string& rFamily, int32_t nPixelHeight, const std::string& rUtf8, TextRun& rRun);

// Width in pixels of rUtf8 as Render would draw it; 0 without a face.
int32_t TextWidth(const std::string& rFamily, int32_t nPixelHeight, const std::string& rUtf8);

// Height of one line of the face; nPixelHeight when no face is found.
int32_t LineHeight(const std::string& rFamily, int32_t nPixelHeight);

} // namespace fontraster
