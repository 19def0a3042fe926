#include "toolkit/Window.h"

#include <algorithm>
#include <cstring>

#include "LoopContext.h"
#include "OutputDeviceInternal.h"
#include "backend/Backend.h"
#include "toolkit/Application.h"
#include "toolkit/ToolkitObserver.h"

Window::Window(Window* pParent, uint32_t nStyle) {
    ImplInit(pParent, nStyle, false);
}

Window::Window(Window* pParent, uint32_t nStyle, bool bFloating) {
    ImplInit(pParent, nStyle, bFloating);
}

void Window::ImplInit(Window* pParent, uint32_t nStyle, bool bFloating) {
    mpParent = pParent;
    mnStyle = nStyle;
    mbFloating = bFloating;
    mbInvalid = true;
    mnSerial = LoopContext::Get().Register(this);
    if (IsTopLevel()) {
        Backend& rBackend = LoopContext::Get().RequireBackend("making a top-level window");
        rBackend.GetDefaultBorder(mnBorderLeft, mnBorderTop, mnBorderRight, mnBorderBottom);
        mpNative = rBackend.CreateNative(*this);
        LoopContext::Get().AddTopLevel(this);
    } else {
        mpParent->maChildren.push_back(this);
    }
}

Window::~Window() {
    // Children and owned floating windows that outlive this window must not keep a dangling parent.
    for (Window* pChild : maChildren) {
        pChild->mpParent = nullptr;
        pChild->mbDetached = true;
    }
    maChildren.clear();
    for (Window* pOther : LoopContext::Get().AllWindows()) {
        if (pOther->mbFloating && pOther->mpParent == this)
            pOther->mpParent = nullptr;
    }
    if (mpParent && !mbFloating) {
        auto& rSiblings = mpParent->maChildren;
        rSiblings.erase(std::remove(rSiblings.begin(), rSiblings.end(), this), rSiblings.end());
        if (mbVisible) {
            mpParent->ImplLayoutChanged();
            mpParent->ImplChanged();
        }
    }
    if (mpNative) {
        LoopContext::Get().RequireBackend("destroying a top-level window").DestroyNative(mpNative);
        mpNative = nullptr;
    }
    if (IsTopLevel())
        LoopContext::Get().RemoveTopLevel(this);
    LoopContext::Get().Unregister(this, mnSerial);
}

void Window::Paint(const Rectangle&) {}

void Window::KeyInput(const KeyEvent& rEvent) {
    if (mpParent && !IsTopLevel())
        mpParent->KeyInput(rEvent);
}

void Window::MouseMove(const MouseEvent&) {}
void Window::MouseButtonDown(const MouseEvent&) {}
void Window::MouseButtonUp(const MouseEvent&) {}

BOOL Window::Close() {
    Hide();
    return TRUE;
}

void Window::SetPosSizePixel(int32_t nX, int32_t nY, int32_t nWidth, int32_t nHeight, uint16_t nFlags) {
    const Point aOldPos = maPos;
    const Size aOldSize = GetOutputSizePixel();
    if (nFlags & POSSIZE_X)
        maPos.X() = nX;
    if (nFlags & POSSIZE_Y)
        maPos.Y() = nY;
    Size aClient = aOldSize;
    const bool bTop = IsTopLevel();
    if (nFlags & POSSIZE_WIDTH)
        aClient.Width() = std::max(0, bTop ? nWidth - mnBorderLeft - mnBorderRight : nWidth);
    if (nFlags & POSSIZE_HEIGHT)
        aClient.Height() = std::max(0, bTop ? nHeight - mnBorderTop - mnBorderBottom : nHeight);
    if (aClient != aOldSize) {
        ImplSetSize(aClient);
        mbInvalid = true;
        if (!bTop && mbVisible)
            ImplLayoutChanged();
    }
    if (bTop) {
        if (mpNative && (aClient != aOldSize || maPos != aOldPos))
            LoopContext::Get()
                .RequireBackend("moving a top-level window")
                .SetNativePosSize(mpNative, maPos, aClient);
    } else if (maPos != aOldPos && mbVisible) {
        ImplLayoutChanged();
        ImplChanged();
    }
}

Size Window::GetSizePixel() const {
    const Size aClient = GetOutputSizePixel();
    if (!IsTopLevel())
        return aClient;
    return Size(aClient.Width() + mnBorderLeft + mnBorderRight,
                aClient.Height() + mnBorderTop + mnBorderBottom);
}

void Window::SetText(const String& rText) {
    ImplSetText(rText, true);
}

void Window::ImplSetText(const String& rText, bool bNotify) {
    maText = rText;
    if (!IsTopLevel())
        return;
    if (bNotify) {
        if (ToolkitObserver* pObserver = Application::GetObserver())
            pObserver->OnTitle(*this, rText);
    }
    if (mpNative)
        LoopContext::Get().RequireBackend("setting a window title").SetNativeTitle(mpNative, rText);
}

void Window::Show(BOOL bVisible, uint16_t) {
    const bool bShow = bVisible != 0;
    if (bShow == mbVisible)
        return;
    mbVisible = bShow;
    if (bShow)
        mbInvalid = true;
    if (IsTopLevel()) {
        if (mpNative)
            LoopContext::Get().RequireBackend("showing a top-level window").ShowNative(mpNative, bShow);
        // A frame that appears is activated, as a window manager does.
        if (bShow)
            GrabFocus();
        mbNeedsPresent = bShow;
    } else if (Window* pTop = GetTopLevel()) {
        pTop->mbNeedsPresent = true;
        ImplLayoutChanged();
    }
}

void Window::ImplLayoutChanged() const {
    if (const Window* pTop = GetTopLevel())
        pTop->mbLayoutChanged = true;
}

void Window::Invalidate(uint16_t) {
    mbInvalid = true;
}

void Window::SetPointer(const Pointer& rPointer) {
    if (rPointer == maPointer)
        return;
    if (ToolkitObserver* pObserver = Application::GetObserver())
        pObserver->OnPointer(*this, rPointer);
    maPointer = rPointer;
    Window* pTop = GetTopLevel();
    if (pTop && pTop->mpNative)
        LoopContext::Get().RequireBackend("setting a pointer").SetNativePointer(pTop->mpNative, rPointer);
}

void Window::GrabFocus() {
    LoopContext::Get().SetFocus(this);
}

bool Window::HasFocus() const {
    return Application::GetFocusWindow() == this;
}

void Window::GetBorder(int32_t& rLeft, int32_t& rTop, int32_t& rRight, int32_t& rBottom) const {
    if (!IsTopLevel()) {
        rLeft = rTop = rRight = rBottom = 0;
        return;
    }
    rLeft = mnBorderLeft;
    rTop = mnBorderTop;
    rRight = mnBorderRight;
    rBottom = mnBorderBottom;
}

Window* Window::GetTopLevel() {
    Window* p = this;
    while (p && !p->IsTopLevel())
        p = p->mpParent;
    return p;
}

const Window* Window::GetTopLevel() const {
    return const_cast<Window*>(this)->GetTopLevel();
}

void Window::ImplChanged() {
    if (Window* pTop = GetTopLevel())
        pTop->mbNeedsPresent = true;
}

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

} // namespace

void Window::Compose(std::vector<uint32_t>& rPixels) const {
    const Size aSize = GetOutputSizePixel();
    rPixels.resize(size_t(std::max(0, aSize.Width())) * size_t(std::max(0, aSize.Height())));
    if (rPixels.empty())
        return;
    ComposeZoomed(reinterpret_cast<uint8_t*>(rPixels.data()), size_t(aSize.Width()) * sizeof(uint32_t), 1);
}

void Window::ComposeZoomed(uint8_t* pDest, size_t nPitch, int32_t nZoom) const {
    const Size aSize = GetOutputSizePixel();
    if (aSize.Width() <= 0 || aSize.Height() <= 0 || nZoom < 1)
        return;
    // Row by row: each row of the picture is composed once, with the children over it, then written
    // zoomed. Unzoomed the row is composed where it shows; zoomed, in a row buffer that stays in the
    // cache, so the surface is written once per pixel either way.
    std::vector<uint32_t> aRowBuffer(nZoom > 1 ? size_t(aSize.Width()) : 0);
    const uint32_t* pSrc = GetPixelData();
    for (int32_t y = 0; y < aSize.Height(); ++y) {
        uint8_t* pOut = pDest + size_t(y) * size_t(nZoom) * nPitch;
        uint32_t* pRow = nZoom > 1 ? aRowBuffer.data() : reinterpret_cast<uint32_t*>(pOut);
        std::memcpy(pRow, pSrc + size_t(y) * size_t(aSize.Width()), size_t(aSize.Width()) * sizeof(uint32_t));
        ImplComposeRow(pRow, y, 0, 0, 0, 0, aSize.Width(), aSize.Height());
        if (nZoom > 1)
            PutSpan(pRow, aSize.Width(), nZoom, pOut, nPitch);
    }
}

void Window::TakeChangedRows(std::vector<uint64_t>& rRows) const {
    const int32_t nH = std::max(0, GetOutputSizePixel().Height());
    rRows.assign((size_t(nH) + 63) / 64, 0);
    ImplTakeChangedRows(rRows.data(), 0, nH);
    if (mbLayoutChanged) {
        std::fill(rRows.begin(), rRows.end(), ~uint64_t(0));
        if (nH % 64 != 0)
            rRows.back() = (uint64_t(1) << (nH % 64)) - 1;
        mbLayoutChanged = false;
    }
}

void Window::ImplTakeChangedRows(uint64_t* pRows, int32_t nOffY, int32_t nRows) const {
    OutputDevice::Internal::Of(*this).TakeWrittenRows(pRows, nOffY, nRows);
    // Hidden children are asked too, so that they start afresh: showing one counts as a layout change.
    for (const Window* pChild : maChildren)
        pChild->ImplTakeChangedRows(pRows, nOffY + pChild->maPos.Y(), nRows);
}

const uint32_t* Window::ComposeRow(int32_t nRow, uint32_t* pBuffer) const {
    const Size aSize = GetOutputSizePixel();
    const uint32_t* pOwn = GetPixelData() + size_t(nRow) * size_t(aSize.Width());
    // A grandchild shows only inside its parent: no child over the row, none at all.
    bool bCovered = false;
    for (const Window* pChild : maChildren) {
        const Size aChild = pChild->GetOutputSizePixel();
        bCovered = bCovered || (pChild->mbVisible && aChild.Width() > 0 &&
                                pChild->maPos.X() < aSize.Width() && pChild->maPos.X() + aChild.Width() > 0 &&
                                nRow >= pChild->maPos.Y() && nRow < pChild->maPos.Y() + aChild.Height());
    }
    if (!bCovered)
        return pOwn;
    std::memcpy(pBuffer, pOwn, size_t(aSize.Width()) * sizeof(uint32_t));
    ImplComposeRow(pBuffer, nRow, 0, 0, 0, 0, aSize.Width(), aSize.Height());
    return pBuffer;
}

void Window::ImplComposeRow(uint32_t* pRow, int32_t nRow, int32_t nOffX, int32_t nOffY, int32_t nClipX0,
                            int32_t nClipY0, int32_t nClipX1, int32_t nClipY1) const {
    for (const Window* pChild : maChildren) {
        if (!pChild->mbVisible)
            continue;
        const Size aSize = pChild->GetOutputSizePixel();
        const int32_t nX = nOffX + pChild->maPos.X();
        const int32_t nY = nOffY + pChild->maPos.Y();
        const int32_t nX0 = std::max(nClipX0, nX), nX1 = std::min(nClipX1, nX + aSize.Width());
        const int32_t nY0 = std::max(nClipY0, nY), nY1 = std::min(nClipY1, nY + aSize.Height());
        if (nX0 >= nX1 || nRow < nY0 || nRow >= nY1)
            continue;
        std::memcpy(pRow + nX0,
                    pChild->GetPixelData() + size_t(nRow - nY) * size_t(aSize.Width()) + size_t(nX0 - nX),
                    size_t(nX1 - nX0) * sizeof(uint32_t));
        pChild->ImplComposeRow(pRow, nRow, nX, nY, nX0, nY0, nX1, nY1);
    }
}

Window* Window::ImplFindWindow(const Point& rPos, Point& rLocal) {
    const Size aSize = GetOutputSizePixel();
    if (!mbVisible || rPos.X() < 0 || rPos.Y() < 0 || rPos.X() >= aSize.Width() || rPos.Y() >= aSize.Height())
        return nullptr;
    // Later children lie on top of earlier ones.
    for (auto it = maChildren.rbegin(); it != maChildren.rend(); ++it) {
        Window* pChild = *it;
        const Point aInChild(rPos.X() - pChild->maPos.X(), rPos.Y() - pChild->maPos.Y());
        if (Window* pHit = pChild->ImplFindWindow(aInChild, rLocal))
            return pHit;
    }
    rLocal = rPos;
    return this;
}

void Window::ImplSetBorder(int32_t nLeft, int32_t nTop, int32_t nRight, int32_t nBottom) {
    // The client area keeps its size; the outer frame grows or shrinks around it.
    mnBorderLeft = nLeft;
    mnBorderTop = nTop;
    mnBorderRight = nRight;
    mnBorderBottom = nBottom;
}

void Window::ImplPaintTree() {
    if (!mbVisible)
        return;
    const uint64_t nSerial = mnSerial;
    if (mbInvalid) {
        // Cleared first, so that Paint may ask for the next repaint.
        mbInvalid = false;
        if (HasBackground())
            Erase();
        if (ToolkitObserver* pObserver = Application::GetObserver())
            pObserver->OnPaint(*this);
        Paint(Rectangle(Point(0, 0), GetOutputSizePixel()));
        if (!Application::IsAlive(nSerial))
            return;
    }
    // By index: a child's Paint may delete siblings or this window.
    for (size_t i = 0; i < maChildren.size(); ++i) {
        maChildren[i]->ImplPaintTree();
        if (!Application::IsAlive(nSerial))
            return;
    }
}
