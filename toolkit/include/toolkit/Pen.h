/*
 * A plain value holding an outline's colour, width and style. OutputDevice::SetPen stores a copy,
 * so changing a Pen afterwards leaves the device's outline as it was until the pen is set again.
 */
#pragma once
#include <cstdint>

#include "Color.h"

constexpr uint16_t PEN_NULL = 0; // draws no outline
constexpr uint16_t PEN_SOLID = 1;

// The outline of DrawRect. Width 0 and 1 both mean one pixel.
class Pen {
public:
    Pen() = default; // black, width 0, solid
    explicit Pen(const Color& rColor, uint16_t nWidth = 0, uint16_t nStyle = PEN_SOLID)
        : maColor(rColor), mnWidth(nWidth), mnStyle(nStyle) {}

    void SetColor(const Color& r) { maColor = r; }
    const Color& GetColor() const { return maColor; }
    void SetWidth(uint16_t n) { mnWidth = n; }
    uint16_t GetWidth() const { return mnWidth; }
    void SetStyle(uint16_t n) { mnStyle = n; }
    uint16_t GetStyle() const { return mnStyle; }

    // Compares the stored widths, so pens of width 0 and 1 are unequal although both draw one
    // pixel.
    friend bool operator==(const Pen& a, const Pen& b) {
        return a.maColor == b.maColor && a.mnWidth == b.mnWidth && a.mnStyle == b.mnStyle;
    }

private:
    Color maColor = Color(COL_BLACK);
    uint16_t mnWidth = 0;
    uint16_t mnStyle = PEN_SOLID;
};
