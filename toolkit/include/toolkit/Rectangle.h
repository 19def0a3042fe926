#pragma once
#include <cstdint>

#include "Point.h"
#include "Size.h"

// Marks the right or bottom edge of an empty rectangle.
constexpr int32_t RECT_EMPTY = -32767;

// A rectangle with inclusive edges. A new rectangle is empty: left and top 0, right and bottom RECT_EMPTY.
class Rectangle {
public:
    Rectangle() = default;
    Rectangle(int32_t nLeft, int32_t nTop, int32_t nRight, int32_t nBottom)
        : mnLeft(nLeft), mnTop(nTop), mnRight(nRight), mnBottom(nBottom) {}
    // Left and top from the first point, right and bottom from the second.
    Rectangle(const Point& rTopLeft, const Point& rBottomRight)
        : mnLeft(rTopLeft.X()), mnTop(rTopLeft.Y()), mnRight(rBottomRight.X()), mnBottom(rBottomRight.Y()) {}
    // right = left + width - 1, bottom = top + height - 1; a zero width or height gives RECT_EMPTY for that
    // edge.
    Rectangle(const Point& rPos, const Size& rSize)
        : mnLeft(rPos.X()),
          mnTop(rPos.Y()),
          mnRight(rSize.Width() ? rPos.X() + rSize.Width() - 1 : RECT_EMPTY),
          mnBottom(rSize.Height() ? rPos.Y() + rSize.Height() - 1 : RECT_EMPTY) {}

    int32_t& Left() { return mnLeft; }
    int32_t& Top() { return mnTop; }
    int32_t& Right() { return mnRight; }
    int32_t& Bottom() { return mnBottom; }
    int32_t Left() const { return mnLeft; }
    int32_t Top() const { return mnTop; }
    int32_t Right() const { return mnRight; }
    int32_t Bottom() const { return mnBottom; }

    Point TopLeft() const { return Point(mnLeft, mnTop); }
    Point BottomRight() const { return Point(mnRight, mnBottom); }
    // True when either edge carries the empty marker.
    bool IsEmpty() const { return mnRight == RECT_EMPTY || mnBottom == RECT_EMPTY; }
    // Width and height counting both edges; 0 for an empty rectangle.
    int32_t GetWidth() const { return IsEmpty() ? 0 : mnRight - mnLeft + 1; }
    int32_t GetHeight() const { return IsEmpty() ? 0 : mnBottom - mnTop + 1; }
    Size GetSize() const { return Size(GetWidth(), GetHeight()); }

    friend bool operator==(const Rectangle& a, const Rectangle& b) {
        return a.mnLeft == b.mnLeft && a.mnTop == b.mnTop && a.mnRight == b.mnRight &&
               a.mnBottom == b.mnBottom;
    }
    friend bool operator!=(const Rectangle& a, const Rectangle& b) { return !(a == b); }

private:
    int32_t mnLeft = 0;
    int32_t mnTop = 0;
    int32_t mnRight = RECT_EMPTY;
    int32_t mnBottom = RECT_EMPTY;
};
