#pragma once
// The picture a canvas of the web backend shows, kept as the canvas takes it (bytes R, G, B and an
// opaque A), and what its last update changed: a few rectangles. The page draws only those
// (putImageData of each rectangle), so that a frame where the ship and a rocket moved costs the browser
// the pixels that changed and not the whole field, and a frame where nothing changed costs nothing.
// Only the rows the toolkit says were written since the last update are composed and compared
// (WindowInternal::TakeChangedRows).
#include <cstddef>
#include <cstdint>
#include <vector>

class Window;

class WebPicture {
public:
    // A changed part: columns [nX0, nX1) of rows [nY0, nY1).
    struct Rect {
        int32_t nX0, nY0, nX1, nY1;
    };
    // At most this many rectangles: the closest ones are joined beyond it.
    static constexpr size_t kMaxRects = 8;
    // Unchanged rows between two changed ones that still go into one rectangle.
    static constexpr int32_t kRowGap = 4;

    // Brings the picture up to date with rTop; true when any pixel changed (then Rects() says where).
    // A new size changes every pixel.
    bool Update(Window& rTop);
    const uint32_t* Data() const { return maRgba.data(); }
    int32_t Width() const { return mnWidth; }
    int32_t Height() const { return mnHeight; }
    const std::vector<Rect>& Rects() const { return maRects; }

    // Joins rectangles (in order from the top, not overlapping) until at most nMax remain: each time the
    // two neighbours with the fewest rows between them.
    static void Join(std::vector<Rect>& rRects, size_t nMax);

private:
    std::vector<uint32_t> maRgba;
    std::vector<uint32_t> maRow;     // one composed row, 0x00RRGGBB
    std::vector<uint64_t> maWritten; // a bit per row written since the last update
    std::vector<Rect> maRects;
    int32_t mnWidth = 0, mnHeight = 0;
};
