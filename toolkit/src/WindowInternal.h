#pragma once
// What the event loop and the backends do with a window beyond what the game may: its native side,
// the frame the window manager reports, repainting and presenting, and composing its picture for a
// backend that keeps the picture itself. Internal to the toolkit (the core, the backends, and the host
// and tests that stand in for them); the game sees only toolkit/Window.h.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "toolkit/Point.h"

class NativeWindow;
class Window;

class WindowInternal {
public:
    // The backend's record of a top-level window (Backend::CreateNative); null for a child.
    static NativeWindow* GetNative(const Window& rWindow);

    // A backend learnt the frame's border widths (they changed, or became known): the client area keeps
    // its size, the outer frame grows or shrinks around it.
    static void SetBorder(Window& rWindow, int32_t nLeft, int32_t nTop, int32_t nRight, int32_t nBottom);
    // A backend learnt that the window manager moved the frame to rPos.
    static void SetPos(Window& rWindow, const Point& rPos);

    // The topmost visible window (rTop or a descendant) under a point in rTop's client coordinates;
    // rLocal receives the point in that window's coordinates. Null when outside.
    static Window* FindWindow(Window& rTop, const Point& rPos, Point& rLocal);
    // Repaints rWindow if it is invalid and visible (erase, then Paint), then its visible children the
    // same way. A Paint may delete windows: nothing is touched after one that deleted rWindow.
    static void PaintTree(Window& rWindow);
    // A top-level window changed since it was last presented (drawn into, a child moved, shown).
    static bool NeedsPresent(const Window& rTop);
    // The loop presented it.
    static void SetPresented(Window& rTop);

    // Window::Compose written straight into a surface, each pixel as an nZoom x nZoom square (nZoom at
    // least 1): pDest holds rows of at least output width x nZoom pixels, nPitch bytes apart.
    static void ComposeZoomed(const Window& rTop, uint8_t* pDest, size_t nPitch, int32_t nZoom);
    // Row nRow (0 <= nRow < output height) of the same picture: the window's own row with its visible
    // children over it, composed into pBuffer (output width pixels), or where no child lies over the
    // row the window's own pixels, not copied; returns where the row is. A backend that keeps the
    // picture itself composes it row by row into a buffer that stays in the cache and compares it there.
    static const uint32_t* ComposeRow(const Window& rTop, int32_t nRow, uint32_t* pBuffer);
    // The rows of that picture that may differ from what it was when this was last asked: a bit for
    // each in rRows (resized to the output height in 64-bit words, then set). Every row when a child
    // window moved, was resized, shown, hidden or destroyed since. For the one backend that shows the
    // window: it starts counting afresh.
    static void TakeChangedRows(Window& rTop, std::vector<uint64_t>& rRows);
};
