/*
 * A copyable coordinate pair with no range checks, so negative positions are valid and sums must
 * fit in int32_t.
 */
#pragma once
#include <cstdint>

// An integer position in pixels; origin top left, y grows downwards.
class Point {
public:
    Point() = default;
    Point(int32_t nX, int32_t nY) : mnX(nX), mnY(nY) {}

    // Returns a reference, so p.X() += 5 moves the point itself.
    int32_t& X() { return mnX; }
    int32_t& Y() { return mnY; }
    int32_t X() const { return mnX; }
    int32_t Y() const { return mnY; }

    Point& operator+=(const Point& r) {
        mnX += r.mnX;
        mnY += r.mnY;
        return *this;
    }
    // Takes a by value, leaving the caller's point unchanged: (3, 4) + (10, -1) gives (13, 3).
    friend Point operator+(Point a, const Point& b) { return a += b; }
    friend bool operator==(const Point& a, const Point& b) { return a.mnX == b.mnX && a.mnY == b.mnY; }
    friend bool operator!=(const Point& a, const Point& b) { return !(a == b); }

private:
    int32_t mnX = 0;
    int32_t mnY = 0;
};
