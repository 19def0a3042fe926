/*
 * Holds a width and a height that callers read or overwrite in place through references; nothing
 * checks the range, so zero and negative values are stored as given.
 */
#pragma once
#include <cstdint>

// An integer extent in pixels.
class Size {
public:
    Size() = default;
    Size(int32_t nWidth, int32_t nHeight) : mnWidth(nWidth), mnHeight(nHeight) {}

    int32_t& Width() { return mnWidth; }
    int32_t& Height() { return mnHeight; }
    int32_t Width() const { return mnWidth; }
    int32_t Height() const { return mnHeight; }

    friend bool operator==(const Size& a, const Size& b) {
        return a.mnWidth == b.mnWidth && a.mnHeight == b.mnHeight;
    }
    friend bool operator!=(const Size& a, const Size& b) { return !(a == b); }

private:
    int32_t mnWidth = 0;
    int32_t mnHeight = 0;
};
