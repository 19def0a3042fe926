#include "toolkit/Image.h"

Image::Image(const Bitmap& rBitmap, const Color& rTransparent)
    : maBitmap(rBitmap), maTransparent(rTransparent) {}
