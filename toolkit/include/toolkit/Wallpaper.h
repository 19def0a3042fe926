#pragma once
#include "Color.h"

// A window background of one colour.
class Wallpaper {
public:
    explicit Wallpaper(const Color& rColor) : maColor(rColor) {}
    const Color& GetColor() const { return maColor; }

private:
    Color maColor;
};
