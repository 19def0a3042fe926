#pragma once
#include <cstdint>
#include <vector>

#include "Bitmap.h"
#include "Color.h"
#include "Size.h"

// A bitmap with one transparent colour: DrawImage leaves pixels of exactly that colour unpainted.
class Image {
public:
    Image() = default;
    Image(const Bitmap& rBitmap, const Color& rTransparent);
    // Devices may hold back drawing an image (OutputDevice): before one changes or goes, they draw.
    Image(const Image&) = default;
    Image(Image&& rOther) noexcept;
    Image& operator=(const Image& rOther);
    Image& operator=(Image&& rOther) noexcept;
    ~Image();

    Size GetSizePixel() const { return maBitmap.GetSizePixel(); }
    const Bitmap& GetBitmap() const { return maBitmap; }
    const Color& GetTransparentColor() const { return maTransparent; }

    // Where drawing has something to paint: per row the columns from its first to past its last pixel
    // that is not of the transparent colour (both 0 for a wholly transparent row), and the box
    // [left, right) x [top, bottom) of all such pixels (empty for a wholly transparent image).
    int32_t GetOpaqueFirst(int32_t nRow) const { return maOpaqueSpans[2 * size_t(nRow)]; }
    int32_t GetOpaqueEnd(int32_t nRow) const { return maOpaqueSpans[2 * size_t(nRow) + 1]; }
    const int32_t* GetOpaqueSpans() const { return maOpaqueSpans.data(); } // first and end, row by row
    int32_t GetOpaqueLeft() const { return mnOpaqueLeft; }
    int32_t GetOpaqueRight() const { return mnOpaqueRight; }
    int32_t GetOpaqueTop() const { return mnOpaqueTop; }
    int32_t GetOpaqueBottom() const { return mnOpaqueBottom; }

private:
    Bitmap maBitmap;
    Color maTransparent = Color(COL_WHITE);
    std::vector<int32_t> maOpaqueSpans;
    int32_t mnOpaqueLeft = 0, mnOpaqueRight = 0, mnOpaqueTop = 0, mnOpaqueBottom = 0;
};
