#pragma once
// How a failing check shows the toolkit's value types: "Point(3, 4)" instead of the bytes of the object.
// GoogleTest finds these through the type's namespace; include this header wherever such values are
// compared.
#include <iosfwd>

class Color;
class Point;
class Rectangle;
class Size;

void PrintTo(const Point& rPoint, std::ostream* pOut);    // Point(X, Y)
void PrintTo(const Size& rSize, std::ostream* pOut);      // Size(WIDTH, HEIGHT)
void PrintTo(const Rectangle& rRect, std::ostream* pOut); // Rectangle(LEFT, TOP, RIGHT, BOTTOM)
void PrintTo(const Color& rColour, std::ostream* pOut);   // Color(0xRRGGBB)
