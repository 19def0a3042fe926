/*
 * Keeps an RGBA copy of a window's pixels and works out which parts differ from the previous
 * update. Update composes the rows marked as written, compares them with the stored pixels and
 * collects the differences as rectangles from top to bottom. Join relies on that order when it
 * merges neighbours down to the limit.
 */
#include "backend/web/WebPicture.h"

#include <algorithm>

#include "src/WindowInternal.h"
#include "toolkit/Window.h"

namespace {

// The canvas's byte order from the toolkit's 0x00RRGGBB: little-endian words R, G, B, A.
inline uint32_t ToRgba(uint32_t n) {
    // 0x00112233 becomes 0xFF332211, which lies in memory as the bytes 11 22 33 FF.
    return 0xFF000000u | ((n & 0xFF) << 16) | (n & 0xFF00) | ((n >> 16) & 0xFF);
}

} // namespace

bool WebPicture::Update(Window& rTop) {
    const Size aSize = rTop.GetOutputSizePixel();
    const int32_t nW = std::max(0, aSize.Width()), nH = std::max(0, aSize.Height());
    maRects.clear();
    WindowInternal::TakeChangedRows(rTop, maWritten);
    if (nW == 0 || nH == 0)
        return false;
    const bool bNewSize = nW != mnWidth || nH != mnHeight;
    if (bNewSize) {
        mnWidth = nW;
        mnHeight = nH;
        maRgba.assign(size_t(nW) * size_t(nH), 0);
        maRow.resize(size_t(nW));
    }
    for (int32_t y = 0; y < nH; ++y) {
        // Row 70 is bit 6 of word 1. A new size ignores the marks, since the buffer was just
        // reset.
        if (!bNewSize && !((maWritten[size_t(y) >> 6] >> (y & 63)) & 1))
            continue;
        const uint32_t* pRow = WindowInternal::ComposeRow(rTop, y, maRow.data());
        uint32_t* pOut = maRgba.data() + size_t(y) * size_t(nW);
        int32_t nFirst = -1, nLast = -1;
        for (int32_t x = 0; x < nW; ++x) {
            const uint32_t n = ToRgba(pRow[x]);
            if (pOut[x] != n || bNewSize) {
                pOut[x] = n;
                if (nFirst < 0)
                    nFirst = x;
                nLast = x;
            }
        }
        if (nFirst < 0)
            continue;
        Rect* pLast = maRects.empty() ? nullptr : &maRects.back();
        // nY1 is exclusive, so the difference counts the unchanged rows between: after nY1 = 10,
        // row 14 still joins and row 15 starts a new rectangle.
        if (pLast && y - pLast->nY1 <= kRowGap) {
            pLast->nX0 = std::min(pLast->nX0, nFirst);
            pLast->nX1 = std::max(pLast->nX1, nLast + 1);
            pLast->nY1 = y + 1;
        } else {
            maRects.push_back(Rect{nFirst, y, nLast + 1, y + 1});
        }
    }
    Join(maRects, kMaxRects);
    return !maRects.empty();
}

void WebPicture::Join(std::vector<Rect>& rRects, size_t nMax) {
    // A limit of 0 acts as 1, because a single rectangle has no neighbour to join.
    while (rRects.size() > std::max<size_t>(nMax, 1)) {
        size_t nAt = 0;
        for (size_t i = 1; i + 1 < rRects.size(); ++i) {
            // The strict comparison lets the upper pair win a tie.
            if (rRects[i + 1].nY0 - rRects[i].nY1 < rRects[nAt + 1].nY0 - rRects[nAt].nY1)
                nAt = i;
        }
        Rect& rA = rRects[nAt];
        const Rect& rB = rRects[nAt + 1];
        rA = Rect{std::min(rA.nX0, rB.nX0), rA.nY0, std::max(rA.nX1, rB.nX1), rB.nY1};
        rRects.erase(rRects.begin() + std::ptrdiff_t(nAt) + 1);
    }
}
