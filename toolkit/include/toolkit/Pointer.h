#pragma once
#include <cstdint>

constexpr uint16_t POINTER_ARROW = 0;
constexpr uint16_t POINTER_HAND = 28; // the pointing hand

// A mouse pointer shape, by style number.
class Pointer {
public:
    Pointer() = default;
    explicit Pointer(uint16_t nStyle) : mnStyle(nStyle) {}
    uint16_t GetStyle() const { return mnStyle; }
    friend bool operator==(const Pointer& a, const Pointer& b) { return a.mnStyle == b.mnStyle; }
    friend bool operator!=(const Pointer& a, const Pointer& b) { return !(a == b); }

private:
    uint16_t mnStyle = POINTER_ARROW;
};
