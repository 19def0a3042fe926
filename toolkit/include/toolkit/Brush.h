/*
 * Pairs a colour with a style that decides whether anything is filled. The two are set
 * independently, so a brush switched to BRUSH_NULL keeps its colour for later.
 */
#pragma once
#include <cstdint>

#include "Color.h"

constexpr uint16_t BRUSH_NULL = 0; // does not fill
constexpr uint16_t BRUSH_SOLID = 1;

// A fill: the inside of DrawRect, or a window's background.
class Brush {
public:
    Brush() = default; // white, solid
    explicit Brush(const Color& rColor, uint16_t nStyle = BRUSH_SOLID) : maColor(rColor), mnStyle(nStyle) {}

    void SetColor(const Color& r) { maColor = r; }
    const Color& GetColor() const { return maColor; }
    void SetStyle(uint16_t n) { mnStyle = n; }
    uint16_t GetStyle() const { return mnStyle; }
    bool IsTransparent() const { return mnStyle == BRUSH_NULL; }

    // Two BRUSH_NULL brushes of different colours compare unequal, though neither fills.
    friend bool operator==(const Brush& a, const Brush& b) {
        return a.maColor == b.maColor && a.mnStyle == b.mnStyle;
    }

private:
    Color maColor = Color(COL_WHITE);
    uint16_t mnStyle = BRUSH_SOLID;
};
