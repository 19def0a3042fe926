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
    // What a replay checks of a top-level window besides its picture: the numbers that make up its
    // state (a game's score, lives, level, the records of its lists), appended to rState in an order of
    // the window's own. They must not depend on how text is drawn, so that a replay recorded by a build
    // that draws text another way can still check them. The base appends none.
    virtual void GetJournalState(std::vector<int32_t>& rState) const;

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
    // (resized to the output size): the picture a top-level window shows.
    void Compose(std::vector<uint32_t>& rPixels) const;

    // A number that names this window while it exists and no other after it (Application::IsAlive).
    uint64_t GetSerial() const { return mnSerial; }

protected:
    // For FloatingWindow: a window with a parent that is still top-level.
    Window(Window* pParent, uint32_t nStyle, bool bFloating);
    void ImplChanged() override;
    // Sets the title; bNotify false keeps it from the observer (a message box reports its title with
    // the box itself).
    void ImplSetText(const String& rText, bool bNotify);

private:
    // What the loop and the backends do with a window (src/WindowInternal.h).
    friend class WindowInternal;

    // Marks the top-level window's picture as changed in every row (WindowInternal::TakeChangedRows).
    void ImplLayoutChanged();

    void ImplInit(Window* pParent, uint32_t nStyle, bool bFloating);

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
    bool mbLayoutChanged = true; // a child window moved, showed, hid or went (TakeChangedRows)
    Point maPos;
    int32_t mnBorderLeft = 0, mnBorderTop = 0, mnBorderRight = 0, mnBorderBottom = 0;
    String maText;
    Pointer maPointer;
};
