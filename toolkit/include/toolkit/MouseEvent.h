#pragma once
#include <cstdint>

#include "Point.h"

constexpr uint16_t MOUSE_LEFT = 0x0001;
constexpr uint16_t MOUSE_MIDDLE = 0x0002;
constexpr uint16_t MOUSE_RIGHT = 0x0004;

// A pointer event in the client coordinates of the window it is delivered to.
class MouseEvent {
public:
    MouseEvent() = default;
    MouseEvent(const Point& rPos, uint16_t nButtons) : maPos(rPos), mnButtons(nButtons) {}
    const Point& GetPosPixel() const { return maPos; }
    uint16_t GetButtons() const { return mnButtons; } // the button that changed, or those held on a move

private:
    Point maPos;
    uint16_t mnButtons = 0;
};
