/*
 * Packs a colour into one integer whose top byte stays zero however it is built, so equality can
 * compare the integers whole.
 */
#pragma once
#include <cstdint>

// A colour as 0x00RRGGBB.
class Color {
public:
    Color() = default;
    // The mask drops the top byte: 0xFF123456 equals Color(0x12, 0x34, 0x56).
    Color(uint32_t nRGB) : mnRGB(nRGB & 0x00FFFFFF) {} // implicit on purpose: Color(0xFFFFFF) reads best
    Color(uint8_t nRed, uint8_t nGreen, uint8_t nBlue)
        : mnRGB((uint32_t(nRed) << 16) | (uint32_t(nGreen) << 8) | nBlue) {}

    uint32_t GetColor() const { return mnRGB; }
    uint8_t GetRed() const { return uint8_t(mnRGB >> 16); }
    // The cast cuts off red: 0x123456 shifts to 0x1234, leaving 0x34.
    uint8_t GetGreen() const { return uint8_t(mnRGB >> 8); }
    uint8_t GetBlue() const { return uint8_t(mnRGB); }

    friend bool operator==(const Color& a, const Color& b) { return a.mnRGB == b.mnRGB; }
    friend bool operator!=(const Color& a, const Color& b) { return !(a == b); }

private:
    uint32_t mnRGB = 0;
};

constexpr uint32_t COL_BLACK = 0x000000;
constexpr uint32_t COL_WHITE = 0xFFFFFF;
