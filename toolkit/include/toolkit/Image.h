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

    Size GetSizePixel() const { return maBitmap.GetSizePixel(); }
    const Bitmap& GetBitmap() const { return maBitmap; }
    const Color& GetTransparentColor() const { return maTransparent; }

private:
    Bitmap maBitmap;
    Color maTransparent = Color(COL_WHITE);
};
