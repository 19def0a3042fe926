#pragma once
#include <cstdint>
#include <string>

#include "Color.h"

// A text face with its colours. The default font is the system's default sans face (found through
// fontconfig, DejaVu Sans unless the system says otherwise) at DEFAULT_FONT_PIXELS, black, with no fill.
// Text is antialiased in the font's colour; a font with a fill colour fills the text's box first.
class Font {
public:
    static constexpr int32_t DEFAULT_FONT_PIXELS = 14; // a line fits a 22-pixel-high bar

    Font();
    Font(const std::string& rFamily, int32_t nPixelHeight);

    void SetColor(const Color& r) { maColor = r; }
    const Color& GetColor() const { return maColor; }
    // Gives the font a fill colour; text boxes are then filled with it before the glyphs are drawn.
    void SetFillColor(const Color& r) {
        maFillColor = r;
        mbTransparent = false;
    }
    const Color& GetFillColor() const { return maFillColor; }
    void SetTransparent(bool b) { mbTransparent = b; }
    bool IsTransparent() const { return mbTransparent; }

    const std::string& GetFamily() const { return maFamily; } // empty: the system default
    int32_t GetPixelHeight() const { return mnPixelHeight; }

private:
    std::string maFamily;
    int32_t mnPixelHeight = DEFAULT_FONT_PIXELS;
    Color maColor = Color(COL_BLACK);
    Color maFillColor = Color(COL_WHITE);
    bool mbTransparent = true;
};
