#include "WindowInternal.h"

#include <algorithm>
#include <cstring>

#include "OutputDeviceInternal.h"
#include "toolkit/Application.h"
#include "toolkit/Rectangle.h"
#include "toolkit/ToolkitObserver.h"
#include "toolkit/Window.h"

namespace {

// Writes nCount pixels of one picture row, zoomed, at pDest (the first of nZoom surface rows, nPitch
// bytes apart): each pixel becomes an nZoom x nZoom square.
void PutSpan(const uint32_t* pSrc, int32_t nCount, int32_t nZoom, uint8_t* pDest, size_t nPitch) {
    const size_t nBytes = size_t(nCount) * size_t(nZoom) * sizeof(uint32_t);
    uint32_t* pOut = reinterpret_cast<uint32_t*>(pDest);
    if (nZoom == 1) {
        std::memcpy(pOut, pSrc, nBytes);
        return;
    }
    if (nZoom == 2) {
        for (int32_t x = 0; x < nCount; ++x)
            pOut[2 * x] = pOut[2 * x + 1] = pSrc[x];
    } else {
        for (int32_t x = 0; x < nCount; ++x)
            std::fill(pOut + size_t(x) * size_t(nZoom), pOut + size_t(x + 1) * size_t(nZoom), pSrc[x]);
    }
    for (int32_t k = 1; k < nZoom; ++k)
        std::memcpy(pDest + size_t(k) * nPitch, pDest, nBytes);
}

// Composes row nRow of the picture (in pRow, a whole row) with the visible children of rWindow over it;
// the window's origin lies at (nOffX, nOffY) of the picture, its children clipped to
// [nClipX0, nClipX1) x [nClipY0, nClipY1) of it.
void ComposeChildren(const Window& rWindow, uint32_t* pRow, int32_t nRow, int32_t nOffX, int32_t nOffY,
                     int32_t nClipX0, int32_t nClipY0, int32_t nClipX1, int32_t nClipY1) {
    for (const Window* pChild : rWindow.GetChildren()) {
        if (!pChild->IsVisible())
            continue;
        const Size aSize = pChild->GetOutputSizePixel();
        const int32_t nX = nOffX + pChild->GetPosPixel().X();
        const int32_t nY = nOffY + pChild->GetPosPixel().Y();
        const int32_t nX0 = std::max(nClipX0, nX), nX1 = std::min(nClipX1, nX + aSize.Width());
        const int32_t nY0 = std::max(nClipY0, nY), nY1 = std::min(nClipY1, nY + aSize.Height());
        if (nX0 >= nX1 || nRow < nY0 || nRow >= nY1)
            continue;
        std::memcpy(pRow + nX0,
                    pChild->GetPixelData() + size_t(nRow - nY) * size_t(aSize.Width()) + size_t(nX0 - nX),
                    size_t(nX1 - nX0) * sizeof(uint32_t));
        ComposeChildren(*pChild, pRow, nRow, nX, nY, nX0, nY0, nX1, nY1);
    }
}

// ORs into pRows the rows rWindow and its children wrote since they were last asked (rWindow's row y
// is row y + nOffY of the picture).
void TakeWrittenRows(Window& rWindow, uint64_t* pRows, int32_t nOffY, int32_t nRows) {
    OutputDevice::Internal::Of(rWindow).TakeWrittenRows(pRows, nOffY, nRows);
    // Hidden children are asked too, so that they start afresh: showing one counts as a layout change.
    for (Window* pChild : rWindow.GetChildren())
        TakeWrittenRows(*pChild, pRows, nOffY + pChild->GetPosPixel().Y(), nRows);
}

} // namespace

NativeWindow* WindowInternal::GetNative(const Window& rWindow) {
    return rWindow.mpNative;
}

void WindowInternal::SetBorder(Window& rWindow, int32_t nLeft, int32_t nTop, int32_t nRight,
                               int32_t nBottom) {
    rWindow.mnBorderLeft = nLeft;
    rWindow.mnBorderTop = nTop;
    rWindow.mnBorderRight = nRight;
    rWindow.mnBorderBottom = nBottom;
}

void WindowInternal::SetPos(Window& rWindow, const Point& rPos) {
    rWindow.maPos = rPos;
}

Window* WindowInternal::FindWindow(Window& rTop, const Point& rPos, Point& rLocal) {
    const Size aSize = rTop.GetOutputSizePixel();
    if (!rTop.mbVisible || rPos.X() < 0 || rPos.Y() < 0 || rPos.X() >= aSize.Width() ||
        rPos.Y() >= aSize.Height())
        return nullptr;
    // Later children lie on top of earlier ones.
    for (auto it = rTop.maChildren.rbegin(); it != rTop.maChildren.rend(); ++it) {
        Window* pChild = *it;
        const Point aInChild(rPos.X() - pChild->maPos.X(), rPos.Y() - pChild->maPos.Y());
        if (Window* pHit = FindWindow(*pChild, aInChild, rLocal))
            return pHit;
    }
    rLocal = rPos;
    return &rTop;
}

void WindowInternal::PaintTree(Window& rWindow) {
    if (!rWindow.mbVisible)
        return;
    const uint64_t nSerial = rWindow.mnSerial;
    if (rWindow.mbInvalid) {
        // Cleared first, so that Paint may ask for the next repaint.
        rWindow.mbInvalid = false;
        if (rWindow.HasBackground())
            rWindow.Erase();
        if (ToolkitObserver* pObserver = Application::GetObserver())
            pObserver->OnPaint(rWindow);
        rWindow.Paint(Rectangle(Point(0, 0), rWindow.GetOutputSizePixel()));
        if (!Application::IsAlive(nSerial))
            return;
    }
    // By index: a child's Paint may delete siblings or this window.
    for (size_t i = 0; i < rWindow.maChildren.size(); ++i) {
        PaintTree(*rWindow.maChildren[i]);
        if (!Application::IsAlive(nSerial))
            return;
    }
}

bool WindowInternal::NeedsPresent(const Window& rTop) {
    return rTop.mbNeedsPresent;
}

void WindowInternal::SetPresented(Window& rTop) {
    rTop.mbNeedsPresent = false;
}

void WindowInternal::ComposeZoomed(const Window& rTop, uint8_t* pDest, size_t nPitch, int32_t nZoom) {
    const Size aSize = rTop.GetOutputSizePixel();
    if (aSize.Width() <= 0 || aSize.Height() <= 0 || nZoom < 1)
        return;
    // Row by row: each row of the picture is composed once, with the children over it, then written
    // zoomed. Unzoomed the row is composed where it shows; zoomed, in a row buffer that stays in the
    // cache, so the surface is written once per pixel either way.
    std::vector<uint32_t> aRowBuffer(nZoom > 1 ? size_t(aSize.Width()) : 0);
    const uint32_t* pSrc = rTop.GetPixelData();
    for (int32_t y = 0; y < aSize.Height(); ++y) {
        uint8_t* pOut = pDest + size_t(y) * size_t(nZoom) * nPitch;
        uint32_t* pRow = nZoom > 1 ? aRowBuffer.data() : reinterpret_cast<uint32_t*>(pOut);
        std::memcpy(pRow, pSrc + size_t(y) * size_t(aSize.Width()), size_t(aSize.Width()) * sizeof(uint32_t));
        ComposeChildren(rTop, pRow, y, 0, 0, 0, 0, aSize.Width(), aSize.Height());
        if (nZoom > 1)
            PutSpan(pRow, aSize.Width(), nZoom, pOut, nPitch);
    }
}

const uint32_t* WindowInternal::ComposeRow(const Window& rTop, int32_t nRow, uint32_t* pBuffer) {
    const Size aSize = rTop.GetOutputSizePixel();
    const uint32_t* pOwn = rTop.GetPixelData() + size_t(nRow) * size_t(aSize.Width());
    // A grandchild shows only inside its parent: no child over the row, none at all.
    bool bCovered = false;
    for (const Window* pChild : rTop.maChildren) {
        const Size aChild = pChild->GetOutputSizePixel();
        bCovered = bCovered || (pChild->mbVisible && aChild.Width() > 0 &&
                                pChild->maPos.X() < aSize.Width() && pChild->maPos.X() + aChild.Width() > 0 &&
                                nRow >= pChild->maPos.Y() && nRow < pChild->maPos.Y() + aChild.Height());
    }
    if (!bCovered)
        return pOwn;
    std::memcpy(pBuffer, pOwn, size_t(aSize.Width()) * sizeof(uint32_t));
    ComposeChildren(rTop, pBuffer, nRow, 0, 0, 0, 0, aSize.Width(), aSize.Height());
    return pBuffer;
}

void WindowInternal::TakeChangedRows(Window& rTop, std::vector<uint64_t>& rRows) {
    const int32_t nH = std::max(0, rTop.GetOutputSizePixel().Height());
    rRows.assign((size_t(nH) + 63) / 64, 0);
    TakeWrittenRows(rTop, rRows.data(), 0, nH);
    if (rTop.mbLayoutChanged) {
        std::fill(rRows.begin(), rRows.end(), ~uint64_t(0));
        if (nH % 64 != 0)
            rRows.back() = (uint64_t(1) << (nH % 64)) - 1;
        rTop.mbLayoutChanged = false;
    }
}
