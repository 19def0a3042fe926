// Windows in the loop: repaint and erase, composing children, geometry, input routing, pointer, close.
#include <memory>
#include <string>

#include "ToolkitTestSupport.h"
#include "src/WindowInternal.h"
#include "support/ToolkitPrint.h"

namespace {

// Both the background expected by default and the colour given to the clear brush. That brush must
// still leave the old black pixels, so an erase that ignored its style would show up as white.
constexpr uint32_t kWhite = 0xFFFFFF;

// A window that counts its paints and, when asked, fills itself with one colour in Paint.
class PaintWindow : public Window {
public:
    PaintWindow(Window* pParent, uint32_t nStyle = 0) : Window(pParent, nStyle) {}
    void Paint(const Rectangle& rRect) override {
        ++mnPaints;
        maPaintRect = rRect;
        // Read before the fill below, so it holds what the erase left behind and not this window's
        // own drawing.
        mnFirstPixelAtPaint = GetPixel(Point(0, 0));
        // Zero means no fill, so black cannot be chosen as a fill colour. Tests that look at the
        // erased background leave it at zero.
        if (mnFill) {
            SetFillColor(Color(mnFill));
            SetPen(Pen(Color(mnFill), 0, PEN_NULL));
            DrawRect(rRect);
        }
    }
    void KeyInput(const KeyEvent& rEvent) override {
        maKeys += std::to_string(rEvent.GetKey()) + " ";
        // The key is recorded first, whether or not it is passed on. With the flag set, the base
        // class hands it to the parent, and the same key then appears in both logs.
        if (mbPassKeys)
            Window::KeyInput(rEvent);
    }
    void MouseMove(const MouseEvent& rEvent) override { maMouse += "move" + Where(rEvent); }
    void MouseButtonDown(const MouseEvent& rEvent) override { maMouse += "down" + Where(rEvent); }
    void MouseButtonUp(const MouseEvent& rEvent) override { maMouse += "up" + Where(rEvent); }

    int mnPaints = 0;
    Rectangle maPaintRect;
    uint32_t mnFirstPixelAtPaint = 0;
    uint32_t mnFill = 0;
    bool mbPassKeys = false;
    std::string maKeys, maMouse;

private:
    // The position is relative to the window that got the event. The trailing space separates
    // entries, so expected strings end in one too.
    static std::string Where(const MouseEvent& r) {
        return "(" + std::to_string(r.GetPosPixel().X()) + "," + std::to_string(r.GetPosPixel().Y()) + ") ";
    }
};

// A top-level game-like window: 640 x 480 client whatever the borders.
class TopWindow : public PaintWindow {
public:
    // The size set here is that of the outer frame, so the borders have to be asked for first and
    // added. With borders 4, 24, 4, 4 the frame becomes 648 x 508 around a client area of 640 x
    // 480. The flag names the size alone, so the two zeros do not move the window.
    TopWindow() : PaintWindow(nullptr, WB_MOVEABLE | WB_CLOSEABLE | WB_3DLOOK) {
        int32_t nL, nT, nR, nB;
        GetBorder(nL, nT, nR, nB);
        SetPosSizePixel(0, 0, 640 + nL + nR, 480 + nT + nB, POSSIZE_SIZE);
    }
};

class WindowTest : public HeadlessTest {};

} // namespace

TEST_F(WindowTest, WindowsAreHiddenAtBirthAndPaintOnceWhenShown) {
    TopWindow aTop;
    EXPECT_FALSE(aTop.IsVisible());
    maBackend.Advance(10);
    EXPECT_EQ(aTop.mnPaints, 0) << "a hidden window is not painted";
    aTop.Show();
    maBackend.Advance(10);
    EXPECT_EQ(aTop.mnPaints, 1);
    EXPECT_EQ(aTop.maPaintRect, Rectangle(Point(0, 0), Size(640, 480))) << "Paint gets the whole window";
}

TEST_F(WindowTest, InvalidationsBeforeAPaintAreServedByOne) {
    TopWindow aTop;
    aTop.Show();
    maBackend.Advance(1);
    // Counted from here, so the paint caused by showing the window does not matter to the checks
    // below.
    const int nBefore = aTop.mnPaints;
    for (int i = 0; i < 5; ++i)
        aTop.Invalidate(0);
    // Invalidating marks the window and paints nothing by itself; the mark stays until the loop
    // runs.
    EXPECT_TRUE(aTop.IsInvalid());
    maBackend.Advance(1);
    EXPECT_EQ(aTop.mnPaints, nBefore + 1);
    EXPECT_FALSE(aTop.IsInvalid());
    maBackend.Advance(100);
    EXPECT_EQ(aTop.mnPaints, nBefore + 1) << "no repaint without a new invalidation";
}

// Each case blackens a fresh window, sets a background, invalidates, and lets Paint record pixel
// (0, 0). Black seen by Paint means that nothing was erased.
TEST_F(WindowTest, EraseBeforePaintFollowsTheBackground) {
    struct Case {
        const char* pName;
        void (*pSet)(Window&);
        uint32_t nSeenByPaint; // pixel (0, 0) when Paint starts; the window was black before
    };
    const Case aCases[] = {
        {"default background is white", [](Window&) {}, kWhite},
        {"wallpaper", [](Window& r) { r.SetBackground(Wallpaper(Color(0x00FF00))); }, 0x00FF00},
        {"solid brush", [](Window& r) { r.SetBackgroundBrush(Brush(Color(0x808080), BRUSH_SOLID)); },
         0x808080},
        {"no background", [](Window& r) { r.SetBackground(); }, 0x000000},
        {"clear brush", [](Window& r) { r.SetBackgroundBrush(Brush(Color(kWhite), BRUSH_NULL)); }, 0x000000},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.pName);
        TopWindow aTop;
        aTop.Show();
        maBackend.Advance(1);
        // The black goes on after the first paint and before the new invalidation. Drawn earlier,
        // the erase that comes with showing the window could cover it, and the cases without a
        // background would prove nothing.
        aTop.SetFillColor(Color(0));
        aTop.SetPen(Pen(Color(0), 0, PEN_NULL));
        aTop.DrawRect(Rectangle(Point(0, 0), Size(640, 480)));
        c.pSet(aTop);
        aTop.Invalidate();
        maBackend.Advance(1);
        EXPECT_EQ(Hex(aTop.mnFirstPixelAtPaint), Hex(c.nSeenByPaint));
    }
}

TEST_F(WindowTest, VisibleChildrenAreComposedOverTheirParentHiddenOnesNot) {
    TopWindow aTop;
    aTop.mnFill = 0x0000FF;
    // Children are declared after their parents, so they are destroyed before them.
    PaintWindow aBar(&aTop, WB_BORDER), aPanel(&aTop), aHidden(&aTop), aInner(&aPanel);
    aBar.mnFill = 0x808080;
    aPanel.mnFill = 0x00FF00;
    aHidden.mnFill = 0xFF0000;
    aInner.mnFill = 0xFFFF00;
    aBar.SetPosSizePixel(0, 0, 640, 22, POSSIZE_POSSIZE);
    aPanel.SetPosSizePixel(100, 190, 500, 50, POSSIZE_POSSIZE);
    aHidden.SetPosSizePixel(0, 300, 50, 50, POSSIZE_POSSIZE);
    // In the top window's coordinates it starts at (100 + 480, 190 + 40) = (580, 230). The panel
    // ends at column 599 and row 239, so 20 x 10 of its 40 x 40 pixels remain visible.
    aInner.SetPosSizePixel(480, 40, 40, 40, POSSIZE_POSSIZE); // sticks out of its parent: clipped to it
    aTop.Show();
    aBar.Show();
    aPanel.Show();
    aInner.Show();
    maBackend.Advance(1);
    const std::vector<uint32_t> aPix = HeadlessBackend::Capture(aTop);
    ASSERT_EQ(aPix.size(), 640u * 480u);
    // The capture is stored row by row, 640 pixels to a row. Hex strings make a failure show
    // colours and not decimal numbers.
    auto At = [&](int32_t x, int32_t y) {
        return Hex(aPix[size_t(y) * 640 + x]);
    };
    EXPECT_EQ(At(639, 21), Hex(0x808080)) << "status bar";
    EXPECT_EQ(At(0, 22), Hex(0x0000FF)) << "parent just below the bar";
    EXPECT_EQ(At(100, 190), Hex(0x00FF00)) << "panel";
    EXPECT_EQ(At(100, 239), Hex(0x00FF00)) << "panel's bottom-left pixel";
    // Column 600 is the first one to the right of the panel, which covers 100 to 599.
    EXPECT_EQ(At(600, 239), Hex(0x0000FF));
    EXPECT_EQ(At(580, 230), Hex(0xFFFF00)) << "grandchild inside its parent";
    // Row 245 lies within the grandchild's own rectangle but below the panel's last row, 239.
    EXPECT_EQ(At(590, 245), Hex(0x0000FF)) << "grandchild clipped to its parent";
    EXPECT_EQ(At(10, 310), Hex(0x0000FF)) << "a hidden child is not composed";
    EXPECT_EQ(aHidden.mnPaints, 0) << "a hidden child is not painted";

    aBar.Hide();
    // Index 5 is pixel (5, 0), which the bar covered. The capture follows without a turn of the
    // loop, so hiding has to take effect in the composed picture at once, with the parent's pixels
    // still intact beneath.
    EXPECT_EQ(HeadlessBackend::Capture(aTop)[5], 0x0000FFu)
        << "a child hidden after showing leaves the parent";
}

TEST_F(WindowTest, ComposedZoomedEveryPixelIsASquareAndTheRowPaddingStaysUntouched) {
    TopWindow aTop;
    aTop.mnFill = 0x0000FF;
    PaintWindow aPanel(&aTop), aInner(&aPanel);
    aPanel.mnFill = 0x00FF00;
    aInner.mnFill = 0xFFFF00;
    aPanel.SetPosSizePixel(3, 5, 7, 4, POSSIZE_POSSIZE);
    aInner.SetPosSizePixel(5, 1, 9, 9, POSSIZE_POSSIZE); // clipped to its parent
    aTop.Show();
    aPanel.Show();
    aInner.Show();
    maBackend.Advance(1);
    // A picture with a pattern of its own, so that a shifted or wrongly zoomed pixel shows.
    uint32_t* pTop = aTop.GetPixelData();
    // Written straight into the window's pixels after the loop has painted, since a later Paint
    // would fill over the pattern. The mask keeps to the 24 colour bits.
    for (size_t i = 0; i < 640u * 480u; ++i)
        pTop[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
    std::vector<uint32_t> aPlain;
    // The unzoomed picture is the reference for each zoom, so it is taken once the pattern is in
    // place.
    aTop.Compose(aPlain);
    ASSERT_EQ(aPlain.size(), 640u * 480u);
    // The panel starts at (3, 5) and the grandchild at (8, 6), clipped to columns 8 and 9. Pixel
    // (9, 6) is therefore in its last visible column.
    ASSERT_EQ(aPlain[size_t(6) * 640 + 9], 0xFFFF00u) << "the grandchild is composed";
    constexpr uint32_t kPad = 0xABCDEF;
    for (int32_t nZoom : {1, 2, 3}) {
        SCOPED_TRACE("zoom " + std::to_string(nZoom));
        const size_t nRow = 640u * size_t(nZoom) + 5; // five pixels of padding at each row's end
        // The whole surface starts out as the padding colour, so a write past the end of a row's
        // picture shows as a changed pixel.
        std::vector<uint32_t> aSurface(nRow * 480u * size_t(nZoom), kPad);
        // The row length is passed in bytes. At zoom 2 a row has 1285 pixels, which makes 5140
        // bytes.
        WindowInternal::ComposeZoomed(aTop, reinterpret_cast<uint8_t*>(aSurface.data()),
                                      nRow * sizeof(uint32_t), nZoom);
        int nBad = 0;
        for (size_t y = 0; y < 480u * size_t(nZoom); ++y) {
            for (size_t x = 0; x < nRow; ++x) {
                // Integer division maps each zoomed square back to its source pixel: at zoom 3,
                // surface pixel (1919, 1439) comes from (639, 479).
                const uint32_t nWant =
                    x < 640u * size_t(nZoom) ? aPlain[(y / size_t(nZoom)) * 640 + x / size_t(nZoom)] : kPad;
                // The count goes up for each wrong pixel but only the first is reported; a shifted
                // picture would otherwise print hundreds of thousands of failures.
                if (aSurface[y * nRow + x] != nWant && nBad++ == 0)
                    ADD_FAILURE() << "surface pixel (" << x << ", " << y << "): expected " << Hex(nWant)
                                  << ", got " << Hex(aSurface[y * nRow + x]);
            }
        }
        EXPECT_EQ(nBad, 0);
    }
}

TEST_F(WindowTest, TopLevelSizeIsTheOuterFrame) {
    struct Case {
        int32_t nL, nT, nR, nB;
    };
    const Case aCases[] = {{4, 24, 4, 4}, {0, 0, 0, 0}, {1, 30, 2, 9}};
    for (const Case& c : aCases) {
        SCOPED_TRACE("borders " + std::to_string(c.nL) + " " + std::to_string(c.nT) + " " +
                     std::to_string(c.nR) + " " + std::to_string(c.nB));
        // Has to come before the window is made, because its constructor reads the borders to work
        // out the frame size.
        maBackend.SetBorder(c.nL, c.nT, c.nR, c.nB);
        TopWindow aTop;
        int32_t nL, nT, nR, nB;
        aTop.GetBorder(nL, nT, nR, nB);
        EXPECT_EQ(nL, c.nL);
        EXPECT_EQ(nT, c.nT);
        EXPECT_EQ(nR, c.nR);
        EXPECT_EQ(nB, c.nB);
        EXPECT_EQ(aTop.GetOutputSizePixel(), Size(640, 480));
        // With borders 1, 30, 2, 9 the frame is 643 x 519.
        EXPECT_EQ(aTop.GetSizePixel(), Size(640 + c.nL + c.nR, 480 + c.nT + c.nB));
        PaintWindow aChild(&aTop, WB_BORDER);
        aChild.GetBorder(nL, nT, nR, nB);
        EXPECT_EQ(nL + nT + nR + nB, 0) << "a child has no frame";
    }
}

TEST_F(WindowTest, SetPosSizePixelChangesOnlyWhatTheFlagsName) {
    struct Case {
        uint16_t nFlags;
        Point aPos;
        Size aSize;
    };
    // Starting from (10, 20) at 300 x 200; the call asks for (1, 2) at 30 x 40.
    const Case aCases[] = {
        {0, Point(10, 20), Size(300, 200)},
        {POSSIZE_X, Point(1, 20), Size(300, 200)},
        {POSSIZE_Y, Point(10, 2), Size(300, 200)},
        {POSSIZE_WIDTH, Point(10, 20), Size(30, 200)},
        {POSSIZE_HEIGHT, Point(10, 20), Size(300, 40)},
        {POSSIZE_POS, Point(1, 2), Size(300, 200)},
        {POSSIZE_SIZE, Point(10, 20), Size(30, 40)},
        {POSSIZE_POSSIZE, Point(1, 2), Size(30, 40)},
    };
    TopWindow aTop;
    for (const Case& c : aCases) {
        SCOPED_TRACE("flags " + std::to_string(c.nFlags));
        // A new child for each case, so no flag's effect carries over into the next.
        PaintWindow aChild(&aTop);
        aChild.SetPosSizePixel(10, 20, 300, 200, POSSIZE_POSSIZE);
        aChild.SetPosSizePixel(1, 2, 30, 40, c.nFlags);
        EXPECT_EQ(aChild.GetPosPixel(), c.aPos);
        EXPECT_EQ(aChild.GetOutputSizePixel(), c.aSize);
        EXPECT_EQ(aChild.GetSizePixel(), c.aSize);
    }
    aTop.SetPosSizePixel(50, 60, 0, 0, POSSIZE_POS);
    EXPECT_EQ(aTop.GetPosPixel(), Point(50, 60));
    EXPECT_EQ(aTop.GetOutputSizePixel(), Size(640, 480)) << "position only keeps the size";
    // Relies on the backend's default borders taking up at least 2 pixels in each direction. The
    // client size then stops at zero and does not go negative.
    aTop.SetPosSizePixel(0, 0, 2, 2, POSSIZE_SIZE);
    EXPECT_EQ(aTop.GetOutputSizePixel(), Size(0, 0)) << "a frame smaller than its borders has no client area";
}

TEST_F(WindowTest, MouseGoesToTheTopmostVisibleWindowUnderThePointer) {
    TopWindow aTop;
    PaintWindow aUnder(&aTop), aOver(&aTop), aHiddenOver(&aTop);
    aUnder.SetPosSizePixel(100, 100, 100, 100, POSSIZE_POSSIZE);
    aOver.SetPosSizePixel(150, 150, 100, 100, POSSIZE_POSSIZE);
    // Made last and covering the whole client area, it would take each event if hidden windows
    // were not passed over.
    aHiddenOver.SetPosSizePixel(0, 0, 640, 480, POSSIZE_POSSIZE);
    aTop.Show();
    aUnder.Show();
    aOver.Show();
    maBackend.QueueMouseMove(&aTop, Point(120, 110));
    // The point lies in both visible siblings: (60, 70) in the lower, (10, 20) in the upper. One
    // click is logged as a move, a press and a release.
    maBackend.QueueClick(&aTop, Point(160, 170));
    maBackend.QueueMouseMove(&aTop, Point(5, 400));
    maBackend.QueueMouseMove(&aTop, Point(700, 10)); // outside the client area: dropped
    maBackend.RunSteps();
    EXPECT_EQ(aUnder.maMouse, "move(20,10) ");
    EXPECT_EQ(aOver.maMouse, "move(10,20) down(10,20) up(10,20) ") << "the later sibling lies on top";
    EXPECT_EQ(aTop.maMouse, "move(5,400) ") << "the parent gets only what lies on no child";
    EXPECT_EQ(aHiddenOver.maMouse, "");
}

TEST_F(WindowTest, KeysGoToTheFocusedWindowAndTheBasePassesThemToTheParent) {
    TopWindow aTop;
    PaintWindow aChild(&aTop);
    aTop.Show();
    EXPECT_TRUE(aTop.HasFocus()) << "a shown frame takes the focus";
    maBackend.QueueKey(KEY_LEFT);
    // Queued and not called directly, so that the focus changes between the two keys; a direct
    // call would take effect before the first key is delivered.
    maBackend.QueueCall([&] { aChild.GrabFocus(); });
    maBackend.QueueKey(KEY_SPACE | KEY_SHIFT);
    maBackend.QueueCall([&] { aChild.mbPassKeys = true; });
    maBackend.QueueKey(KEY_P);
    maBackend.RunSteps();
    EXPECT_TRUE(aChild.HasFocus());
    // 1026 comes from KEY_LEFT, sent while the frame had the focus. 527 comes from KEY_P, which
    // the child logged and then passed up. The child's 1284, from the space key, stays with it
    // because passing was still off.
    EXPECT_EQ(aTop.maKeys, "1026 527 ");
    EXPECT_EQ(aChild.maKeys, "1284 527 ");
}

TEST_F(WindowTest, PointerObserverIsToldOnlyOfChanges) {
    // Declared before the window, so it outlives it.
    struct Observer : ToolkitObserver {
        void OnPointer(const Window&, const Pointer& r) override {
            aLog += std::to_string(r.GetStyle()) + " ";
        }
        void OnTitle(const Window&, const String& r) override { aLog += "title:" + r.str() + " "; }
        std::string aLog;
    } aObserver;
    Application::SetObserver(&aObserver);
    TopWindow aTop;
    const Pointer aSaved = aTop.GetPointer();
    aTop.SetText(String("Quorvan"));
    aTop.SetPointer(Pointer(POINTER_HAND));
    aTop.SetPointer(Pointer(POINTER_HAND));
    EXPECT_EQ(aTop.GetPointer().GetStyle(), POINTER_HAND);
    aTop.SetPointer(aSaved);
    aTop.SetPointer(aSaved);
    // 28 is the hand's style and 0 that of the saved pointer. Each was set twice and logged once.
    EXPECT_EQ(aObserver.aLog, "title:Quorvan 28 0 ");
    EXPECT_EQ(aTop.GetText().str(), "Quorvan");
}

TEST_F(WindowTest, CloseMayDeleteItsOwnWindowSafely) {
    class SelfDeleting : public TopWindow {
    public:
        explicit SelfDeleting(bool& rDeleted) : mrDeleted(rDeleted) {}
        ~SelfDeleting() override {
            // The bar goes first, while this object is still a complete parent for it to detach
            // from.
            delete mpBar;
            mrDeleted = true;
        }
        BOOL Close() override {
            Show(FALSE);
            // No member may be touched after this, so the result is a constant.
            delete this;
            return TRUE;
        }
        PaintWindow* mpBar = new PaintWindow(this, WB_BORDER);
        // Refers to a variable of the test, which can still be read once the window is gone.
        bool& mrDeleted;
    };
    bool bDeleted = false;
    auto* pWin = new SelfDeleting(bDeleted);
    pWin->Show();
    pWin->mpBar->Show();
    // Taken while the window exists; afterwards the pointer must not be used, and the serial is
    // what tells whether it is alive.
    const uint64_t nSerial = pWin->GetSerial();
    Timer aOther;
    int nOtherFired = 0;
    aOther.SetTimeout(50);
    aOther.SetTimeoutHdl(
        Link(&nOtherFired, [](void* p, void*) -> int32_t { return ++*static_cast<int*>(p); }));
    aOther.Start();
    maBackend.Advance(10);
    // Queued ahead of the click, key and second close, so those three reach the front after the
    // window has been deleted.
    maBackend.QueueClose(pWin);
    // Events still queued for the deleted window are dropped, not delivered to freed memory.
    maBackend.QueueClick(pWin, Point(10, 10));
    maBackend.QueueKey(KEY_SPACE);
    maBackend.QueueClose(pWin);
    maBackend.Advance(100);
    EXPECT_TRUE(bDeleted);
    EXPECT_FALSE(Application::IsAlive(nSerial));
    EXPECT_TRUE(Application::GetTopLevelWindows().empty());
    EXPECT_EQ(Application::GetFocusWindow(), nullptr);
    EXPECT_EQ(nOtherFired, 1) << "the loop goes on after the window deleted itself";
    Application::Execute(); // returns at once: no top-level window is left
}

TEST_F(WindowTest, BaseCloseHidesAndChildrenOutlivingTheirParentAreDetached) {
    auto pTop = std::make_unique<TopWindow>();
    PaintWindow* pChild = new PaintWindow(pTop.get());
    pTop->Show();
    pChild->Show();
    EXPECT_EQ(pTop->Close(), TRUE);
    EXPECT_FALSE(pTop->IsVisible());
    pTop.reset();
    // A missing parent does not make a window top-level: the detached child reports neither a
    // parent nor a top-level window. It is not deleted along with its parent, so the test has to
    // delete it.
    EXPECT_EQ(pChild->GetParent(), nullptr);
    EXPECT_FALSE(pChild->IsTopLevel());
    EXPECT_EQ(pChild->GetTopLevel(), nullptr);
    pChild->Invalidate();
    pChild->DrawRect(Rectangle(Point(0, 0), Size(1, 1))); // drawing on a detached window is harmless
    maBackend.Advance(10);
    EXPECT_EQ(pChild->mnPaints, 0) << "a detached child takes part in nothing";
    delete pChild;
}

TEST_F(WindowTest, PresentsFollowChangesOnly) {
    TopWindow aTop;
    aTop.mnFill = 0x123456;
    aTop.Show();
    maBackend.Advance(10);
    const uint64_t nAfterShow = maBackend.GetPresentCount();
    EXPECT_GE(nAfterShow, 1u);
    maBackend.Advance(100);
    EXPECT_EQ(maBackend.GetPresentCount(), nAfterShow) << "nothing changed, nothing presented";
    aTop.Invalidate();
    maBackend.Advance(10);
    // Paint fills with the same colour as before, yet one more present is expected: a repaint
    // counts as a change even when the final pixels are equal.
    EXPECT_EQ(maBackend.GetPresentCount(), nAfterShow + 1);
}
