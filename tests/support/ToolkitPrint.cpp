/*
 * Writes points, sizes, rectangles and colours as readable text for test failures, with the edge
 * marker of an empty rectangle shown by name instead of as a number.
 */
#include "support/ToolkitPrint.h"

#include <iomanip>
#include <ostream>

#include "toolkit/Color.h"
#include "toolkit/Rectangle.h"

namespace {
// An edge of a rectangle; the marker of an empty one by its name.
void PrintEdge(int32_t nEdge, std::ostream& rOut) {
    if (nEdge == RECT_EMPTY)
        rOut << "RECT_EMPTY";
    else
        rOut << nEdge;
}
} // namespace

void PrintTo(const Point& rPoint, std::ostream* pOut) {
    *pOut << "Point(" << rPoint.X() << ", " << rPoint.Y() << ")";
}

void PrintTo(const Size& rSize, std::ostream* pOut) {
    *pOut << "Size(" << rSize.Width() << ", " << rSize.Height() << ")";
}

void PrintTo(const Rectangle& rRect, std::ostream* pOut) {
    *pOut << "Rectangle(" << rRect.Left() << ", " << rRect.Top() << ", ";
    PrintEdge(rRect.Right(), *pOut);
    *pOut << ", ";
    PrintEdge(rRect.Bottom(), *pOut);
    *pOut << ")";
}

void PrintTo(const Color& rColour, std::ostream* pOut) {
    // Hex, upper case and the fill character stay set on a stream, so they are saved here and put
    // back below. A value of 0x8000 prints as Color(0x008000).
    const std::ios_base::fmtflags nFlags = pOut->flags();
    const char cFill = pOut->fill();
    *pOut << "Color(0x" << std::hex << std::uppercase << std::setw(6) << std::setfill('0')
          << rColour.GetColor() << ")";
    pOut->flags(nFlags);
    pOut->fill(cFill);
}
