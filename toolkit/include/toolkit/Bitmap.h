#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Size.h"

class ResId;

// Pixels in 0x00RRGGBB, row by row, top row first. A bitmap never changes once made, so its copies (an
// image made of a pack's picture) share the pixels instead of holding them again.
class Bitmap {
public:
    Bitmap() = default; // empty, 0 x 0
    Bitmap(const Size& rSize, std::vector<uint32_t> aPixels);
    // Loads the bitmap resource; empty when the manager is null or lacks the id.
    explicit Bitmap(const ResId& rId);

    Size GetSizePixel() const { return maSize; }
    bool IsEmpty() const { return maSize.Width() <= 0 || maSize.Height() <= 0; }
    const std::vector<uint32_t>& GetPixels() const { return mpPixels ? *mpPixels : NoPixels(); }
    uint32_t GetPixel(int32_t nX, int32_t nY) const { return (*mpPixels)[size_t(nY) * maSize.Width() + nX]; }

private:
    static const std::vector<uint32_t>& NoPixels();

    Size maSize;
    std::shared_ptr<const std::vector<uint32_t>> mpPixels; // null when empty
};
