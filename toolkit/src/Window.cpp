/*
 * Keeps the window tree and each window's place, size and visibility, and passes top-level changes
 * on to native windows. Most changes only set flags: mbInvalid asks for a repaint, mbNeedsPresent
 * on the top-level window asks for a new picture, and mbLayoutChanged there makes all its rows
 * count as changed. WindowInternal reads these flags later, when it paints and composes. Children
 * have no native window; their pixels are copied over their parent's.
 */
#include "toolkit/Window.h"

#include <algorithm>
#include <cstring>

#include "Backend.h"
#include "LoopContext.h"
#include "WindowInternal.h"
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
        // A window that is not top-level must be given a parent, which is used here unchecked.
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
    // Floating windows are not among maChildren, so they are looked for among all windows.
    for (Window* pOther : LoopContext::Get().AllWindows()) {
        if (pOther->mbFloating && pOther->mpParent == this)
            pOther->mpParent = nullptr;
    }
    if (mpParent && !mbFloating) {
        auto& rSiblings = mpParent->maChildren;
        rSiblings.erase(std::remove(rSiblings.begin(), rSiblings.end(), this), rSiblings.end());
        // Removing a visible child uncovers the parent's pixels, so the picture must be composed
        // again.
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
    // Comes last, so the window stays registered while the steps above run.
    LoopContext::Get().Unregister(this, mnSerial);
}

void Window::Paint(const Rectangle&) {}

// An unhandled key climbs from parent to parent and stops at the top-level window, even if that
// has a parent itself.
void Window::KeyInput(const KeyEvent& rEvent) {
    if (mpParent && !IsTopLevel())
        mpParent->KeyInput(rEvent);
}

void Window::MouseMove(const MouseEvent&) {}
void Window::MouseButtonDown(const MouseEvent&) {}
void Window::MouseButtonUp(const MouseEvent&) {}

void Window::GetJournalState(std::vector<int32_t>& /*rState*/) const {}

// Closing only hides; the window object stays alive and can be shown again.
BOOL Window::Close() {
    Hide();
    return TRUE;
}

// Values without their flag are ignored. For a top-level window the size includes the border: a
// width of 200 with borders of 4 and 4 leaves 192 for the client area. Sizes below 0 become 0.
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
        // Position and size go over in one call, and only if one of them changed.
        if (mpNative && (aClient != aOldSize || maPos != aOldPos))
            LoopContext::Get()
                .RequireBackend("moving a top-level window")
                .SetNativePosSize(mpNative, maPos, aClient);
    } else if (maPos != aOldPos && mbVisible) {
        // A child that only moves keeps its pixels, so it is composed anew but not repainted.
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

// Only a top-level window passes its text on. With bNotify false the observer is left out, but the
// native title is still set.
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
    // Showing a visible window again does nothing, so it does not take the focus a second time.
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
        // Hiding a top-level window also drops a present still pending.
        mbNeedsPresent = bShow;
    } else if (Window* pTop = GetTopLevel()) {
        // The child's pixels appear or vanish in the top-level picture, so that is what must be
        // presented again.
        pTop->mbNeedsPresent = true;
        ImplLayoutChanged();
    }
}

void Window::ImplLayoutChanged() {
    if (Window* pTop = GetTopLevel())
        pTop->mbLayoutChanged = true;
}

void Window::Invalidate(uint16_t) {
    // Painting waits for PaintTree, so several calls before it lead to one Paint.
    mbInvalid = true;
}

void Window::SetPointer(const Pointer& rPointer) {
    if (rPointer == maPointer)
        return;
    // Told before maPointer changes, so the observer can still see the old pointer on the window.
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

// Returns null when the chain of parents ends without a top-level window, as it can for a child
// whose parent was destroyed; callers must test for that.
Window* Window::GetTopLevel() {
    Window* p = this;
    while (p && !p->IsTopLevel())
        p = p->mpParent;
    return p;
}

const Window* Window::GetTopLevel() const {
    // Casting away const is harmless here, as the walk changes nothing.
    return const_cast<Window*>(this)->GetTopLevel();
}

void Window::ImplChanged() {
    if (Window* pTop = GetTopLevel())
        pTop->mbNeedsPresent = true;
}

// Fills rPixels row by row without gaps, with visible children over the window's own pixels. An
// empty window gives an empty vector.
void Window::Compose(std::vector<uint32_t>& rPixels) const {
    const Size aSize = GetOutputSizePixel();
    rPixels.resize(size_t(std::max(0, aSize.Width())) * size_t(std::max(0, aSize.Height())));
    if (rPixels.empty())
        return;
    WindowInternal::ComposeZoomed(*this, reinterpret_cast<uint8_t*>(rPixels.data()),
                                  size_t(aSize.Width()) * sizeof(uint32_t), 1);
}
