/*
 * Builds images from a bitmap and a transparent colour, and copies, moves and destroys them while
 * drawing may still be pending. A held frame keeps only a pointer to an image, so both assignments
 * and the destructor call DrawAllPending before pixels change or go away. The constructor works
 * out the opaque bounds, and assignments carry them along.
 */
#include "toolkit/Image.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "OutputDeviceInternal.h"

Image::Image(Image&& rOther) noexcept {
    *this = std::move(rOther); // draws what is pending: rOther changes
}

Image& Image::operator=(const Image& rOther) {
    if (this != &rOther) {
        OutputDevice::Internal::DrawAllPending();
        maBitmap = rOther.maBitmap;
        maTransparent = rOther.maTransparent;
        maOpaqueSpans = rOther.maOpaqueSpans;
        mnOpaqueLeft = rOther.mnOpaqueLeft;
        mnOpaqueRight = rOther.mnOpaqueRight;
        mnOpaqueTop = rOther.mnOpaqueTop;
        mnOpaqueBottom = rOther.mnOpaqueBottom;
    }
    return *this;
}

Image& Image::operator=(Image&& rOther) noexcept {
    if (this != &rOther) {
        OutputDevice::Internal::DrawAllPending();
        maBitmap = std::move(rOther.maBitmap);
        maTransparent = rOther.maTransparent;
        maOpaqueSpans = std::move(rOther.maOpaqueSpans);
        mnOpaqueLeft = rOther.mnOpaqueLeft;
        mnOpaqueRight = rOther.mnOpaqueRight;
        mnOpaqueTop = rOther.mnOpaqueTop;
        mnOpaqueBottom = rOther.mnOpaqueBottom;
        // What is left behind is an empty image, which draws nothing.
        rOther.maBitmap = Bitmap();
        // A moved-from vector has unspecified contents, so it is emptied to match the empty
        // bitmap.
        rOther.maOpaqueSpans.clear();
        rOther.mnOpaqueLeft = rOther.mnOpaqueRight = rOther.mnOpaqueTop = rOther.mnOpaqueBottom = 0;
    }
    return *this;
}

Image::~Image() {
    OutputDevice::Internal::DrawAllPending();
}

Image::Image(const Bitmap& rBitmap, const Color& rTransparent)
    : maBitmap(rBitmap), maTransparent(rTransparent) {
    if (maBitmap.IsEmpty())
        return;
    const int32_t nW = maBitmap.GetSizePixel().Width(), nH = maBitmap.GetSizePixel().Height();
    const uint32_t nKey = maTransparent.GetColor();
    // Two entries per row: the first opaque column and the one past the last. A fully transparent
    // row keeps 0, 0.
    maOpaqueSpans.assign(2 * size_t(nH), 0);
    int32_t nLeft = INT32_MAX, nRight = INT32_MIN, nTop = INT32_MAX, nBottom = INT32_MIN;
    for (int32_t y = 0; y < nH; ++y) {
        const uint32_t* pRow = maBitmap.GetPixels().data() + size_t(y) * nW;
        int32_t nFirst = 0, nEnd = nW;
        while (nFirst < nW && pRow[nFirst] == nKey)
            ++nFirst;
        if (nFirst == nW)
            continue;
        // Stops at nFirst at the latest, which is known to be opaque. A row K K a K b K, with K
        // the key, gives [2, 5), transparent column 3 included.
        while (pRow[nEnd - 1] == nKey)
            --nEnd;
        maOpaqueSpans[2 * size_t(y)] = nFirst;
        maOpaqueSpans[2 * size_t(y) + 1] = nEnd;
        nLeft = std::min(nLeft, nFirst);
        nRight = std::max(nRight, nEnd);
        nTop = std::min(nTop, y);
        nBottom = y + 1;
    }
    // Without an opaque pixel nBottom is still INT32_MIN, and the bounds stay as initialised.
    if (nBottom > nTop) {
        mnOpaqueLeft = nLeft;
        mnOpaqueRight = nRight;
        mnOpaqueTop = nTop;
        mnOpaqueBottom = nBottom;
    }
}
