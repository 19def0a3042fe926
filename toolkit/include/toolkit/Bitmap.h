#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Size.h"

class ResId;

// Pixels in 0x00RRGGBB, row by row, top row first.
class Bitmap {
public:
    Bitmap() = default; // empty, 0 x 0
    Bitmap(const Size& rSize, std::vector<uint32_t> aPixels);
    // Loads the bitmap resource; empty when the manager is null or lacks the id.
    explicit Bitmap(const ResId& rId);

    Size GetSizePixel() const { return maSize; }
    bool IsEmpty() const { return maSize.Width() <= 0 || maSize.Height() <= 0; }
    const std::vector<uint32_t>& GetPixels() const { return maPixels; }
    uint32_t GetPixel(int32_t nX, int32_t nY) const { return maPixels[size_t(nY) * maSize.Width() + nX]; }

private:
    Size maSize;
    std::vector<uint32_t> maPixels;
};
