#pragma once
#include <cstdint>
#include <vector>

#include "KeyEvent.h"
#include "MouseEvent.h"
#include "OutputDevice.h"
#include "Pointer.h"
#include "Rectangle.h"
#include "String.h"
#include "Types.h"

class NativeWindow;

// A window. With a parent it is a child: it lies inside the parent's client area at its position, has
// no border, and is composed over the parent whenever the top-level window is presented or captured.
// Without a parent it is a top-level window with a frame from the backend. Windows are hidden at birth.
//
// Each window has its own pixel buffer of its client size. When the toolkit repaints an invalidated
// visible window it erases it to its background (unless it has none) and calls Paint. Drawing outside
// Paint is allowed and shows at the next present.
class Window : public OutputDevice {
public:
    Window(Window* pParent, uint32_t nStyle = 0);
    // Takes the window out of its parent's children and out of the loop's bookkeeping. Children are not
    // deleted: their owner deletes them (children still alive are detached and take part in nothing).
    ~Window() override;

    // Called by the toolkit when an invalidated visible window is repainted; rRect is the whole window.
    virtual void Paint(const Rectangle& rRect);
    // A key for the focused window. The base passes it on to the parent, a top-level window drops it.
    virtual void KeyInput(const KeyEvent& rEvent);
    virtual void MouseMove(const MouseEvent& rEvent);
    virtual void MouseButtonDown(const MouseEvent& rEvent);
    virtual void MouseButtonUp(const MouseEvent& rEvent);
    // The close request of a top-level window's frame. TRUE accepts. The base hides the window and
    // returns TRUE. An override may delete the window (delete this): the toolkit touches it no more.
    virtual BOOL Close();

    // Position and size. For a top-level window they describe the outer frame on the screen: the client
    // (output) size is the given size less the border widths. For a child they describe the client area
    // in the parent's client coordinates. nFlags picks what changes: POSSIZE_X, _Y, _WIDTH, _HEIGHT.
    virtual void SetPosSizePixel(int32_t nX, int32_t nY, int32_t nWidth, int32_t nHeight, uint16_t nFlags);
    Point GetPosPixel() const { return maPos; }
    Size GetSizePixel() const; // outer size; equal to the output size for a child

    // The window title (a top-level window shows it in its frame).
    virtual void SetText(const String& rText);
    const String& GetText() const { return maText; }

    void Show(BOOL bVisible = TRUE, uint16_t nFlags = 0);
    void Hide() { Show(FALSE); }
    bool IsVisible() const { return mbVisible; }
    // Asks for a repaint of the whole window; several requests before it are served by one Paint.
    void Invalidate(uint16_t nFlags = 0);
    bool IsInvalid() const { return mbInvalid; }

    void SetPointer(const Pointer& rPointer);
    const Pointer& GetPointer() const { return maPointer; }

    // Makes this window receive the keys.
    void GrabFocus();
    bool HasFocus() const;

    // Frame border widths as the backend reports them; all 0 for a child.
    void GetBorder(int32_t& rLeft, int32_t& rTop, int32_t& rRight, int32_t& rBottom) const;

    Window* GetParent() const { return mpParent; }
    // A child whose parent was destroyed before it is detached: neither child nor top-level.
    bool IsTopLevel() const { return (mpParent == nullptr && !mbDetached) || mbFloating; }
    uint32_t GetStyle() const { return mnStyle; }
    const std::vector<Window*>& GetChildren() const { return maChildren; }
    // The top-level window that this window is drawn in (itself when top-level; null when detached).
    Window* GetTopLevel();
    const Window* GetTopLevel() const;

    // Writes this window's client area with its visible children, recursively, into rPixels
    // (resized to the output size).
    void Compose(std::vector<uint32_t>& rPixels) const;
    // The same picture written straight into a surface, each pixel as an nZoom x nZoom square (nZoom at
    // least 1): pDest holds rows of at least output width x nZoom pixels, nPitch bytes apart.
    void ComposeZoomed(uint8_t* pDest, size_t nPitch, int32_t nZoom) const;
    // Row nRow (0 <= nRow < output height) of the same picture: the window's own row with its visible
    // children over it, composed into pBuffer (output width pixels), or where no child lies over the
    // row the window's own pixels, not copied; returns where the row is. A backend that keeps the
    // picture itself composes it row by row into a buffer that stays in the cache and compares it there.
    const uint32_t* ComposeRow(int32_t nRow, uint32_t* pBuffer) const;

    // The rows of that picture that may differ from what it was when this was last asked: a bit for
    // each in rRows (resized to the output height in 64-bit words, then set). Every row when a child
    // window moved, was resized, shown, hidden or destroyed since. For the one backend that shows the
    // window; it starts counting afresh.
    void TakeChangedRows(std::vector<uint64_t>& rRows) const;

    // Toolkit internals, used by the event loop and the backends.
    NativeWindow* ImplGetNative() const { return mpNative; }
    void ImplSetNative(NativeWindow* p) { mpNative = p; }
    uint64_t ImplGetSerial() const { return mnSerial; }
    // The topmost visible window (this or a descendant) under a point in this window's client
    // coordinates; rLocal receives the point in that window's coordinates. Null when outside.
    Window* ImplFindWindow(const Point& rPos, Point& rLocal);
    // Called by a backend when the frame's border widths become known or change.
    void ImplSetBorder(int32_t nLeft, int32_t nTop, int32_t nRight, int32_t nBottom);
    // Called by a backend when the window manager moved the frame.
    void ImplSetPos(const Point& rPos) { maPos = rPos; }
    // Repaints if invalid and visible (erase, then Paint); then its visible children the same way.
    void ImplPaintTree();
    bool ImplNeedsPresent() const { return mbNeedsPresent; }
    void ImplSetPresented() { mbNeedsPresent = false; }

protected:
    // For FloatingWindow: a window with a parent that is still top-level.
    Window(Window* pParent, uint32_t nStyle, bool bFloating);
    void ImplChanged() override;
    // Sets the title; bNotify false keeps it from the observer (a message box reports its title with
    // the box itself).
    void ImplSetText(const String& rText, bool bNotify);

private:
    // Marks the top-level window's picture as changed in every row (TakeChangedRows).
    void ImplLayoutChanged() const;
    void ImplTakeChangedRows(uint64_t* pRows, int32_t nOffY, int32_t nRows) const;

    void ImplInit(Window* pParent, uint32_t nStyle, bool bFloating);
    // Composes row nRow of the picture (in pRow, a whole row) with the visible children of this window over
    // it; the window's origin lies at (nOffX, nOffY) of the picture, its children clipped to
    // [nClipX0, nClipX1) x [nClipY0, nClipY1) of it.
    void ImplComposeRow(uint32_t* pRow, int32_t nRow, int32_t nOffX, int32_t nOffY, int32_t nClipX0,
                        int32_t nClipY0, int32_t nClipX1, int32_t nClipY1) const;

    Window* mpParent = nullptr;
    std::vector<Window*> maChildren;
    NativeWindow* mpNative = nullptr;
    uint32_t mnStyle = 0;
    uint64_t mnSerial = 0;
    bool mbFloating = false;
    bool mbDetached = false;
    bool mbVisible = false;
    bool mbInvalid = false;
    bool mbNeedsPresent = false;
    mutable bool mbLayoutChanged = true; // a child window moved, showed, hid or went (TakeChangedRows)
    Point maPos;
    int32_t mnBorderLeft = 0, mnBorderTop = 0, mnBorderRight = 0, mnBorderBottom = 0;
    String maText;
    Pointer maPointer;
};
