/*
 * Stores family and height; a height of zero or less becomes DEFAULT_FONT_PIXELS.
 */
#include "toolkit/Font.h"

Font::Font() = default;

Font::Font(const std::string& rFamily, int32_t nPixelHeight)
    : maFamily(rFamily), mnPixelHeight(nPixelHeight > 0 ? nPixelHeight : DEFAULT_FONT_PIXELS) {}
