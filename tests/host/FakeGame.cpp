/*
 * Runs a small window whose single counter is changed by the timer and the space key and shown by
 * painting. Changes to the counter only invalidate the window; the drawing itself happens in
 * Paint. The window owns its resource manager and deletes itself on close, so it has to be created
 * with new.
 */
#include "tests/host/FakeGame.h"

#include <string>

#include "toolkit/Brush.h"
#include "toolkit/Font.h"
#include "toolkit/KeyEvent.h"
#include "toolkit/Link.h"
#include "toolkit/MessBox.h"
#include "toolkit/MouseEvent.h"
#include "toolkit/Pointer.h"
#include "toolkit/ResId.h"
#include "toolkit/ResMgr.h"
#include "toolkit/String.h"
#include "toolkit/Types.h"

FakeGameWindow::FakeGameWindow(Window* pParent, ResMgr* pResMgr)
    : FloatingWindow(pParent, WB_MOVEABLE | WB_CLOSEABLE | WB_3DLOOK), mpResMgr(pResMgr) {
    int32_t nLeft, nTop, nRight, nBottom;
    GetBorder(nLeft, nTop, nRight, nBottom);
    // The borders are added to the outer size so that the client area is the 640 x 480 that Paint
    // fills.
    SetPosSizePixel(0, 0, 640 + nLeft + nRight, 480 + nTop + nBottom, POSSIZE_SIZE);
    String aTitle(ResId(7001, pResMgr));
    SetText(aTitle.IsEmpty() ? String("Fake") : aTitle);
    SetBackground();
    maTick.SetTimeout(250);
    // The link carries this as a plain pointer, so the handler is static and casts it back to the
    // window.
    maTick.SetTimeoutHdl(Link(this, &FakeGameWindow::LinkStubTick));
    maTick.Start();
    Show();
}

FakeGameWindow::~FakeGameWindow() {
    // The timer is stopped first, so no tick is pending while the rest is torn down.
    maTick.Stop();
    delete mpResMgr;
}

int32_t FakeGameWindow::LinkStubTick(void* pThis, void*) {
    FakeGameWindow* pWin = static_cast<FakeGameWindow*>(pThis);
    pWin->mnCount += 100;
    pWin->Invalidate();
    // Each tick starts the timer again to bring about the next one.
    pWin->maTick.Start();
    return 0;
}

void FakeGameWindow::Paint(const Rectangle&) {
    SetFillColor(Color(kBackground));
    // The pen has the fill colour too, so the rectangle's outline does not show as a frame.
    SetPen(Pen(Color(kBackground)));
    DrawRect(Rectangle(Point(0, 0), Size(640, 480)));
    Font aFont;
    aFont.SetColor(Color(kTextColor));
    SetFont(aFont);
    DrawText(Point(10, 30), String("count ") + String(int(mnCount)));
}

void FakeGameWindow::KeyInput(const KeyEvent& rEvent) {
    switch (rEvent.GetKey()) {
    case KEY_SPACE:
        ++mnCount;
        Invalidate();
        break;
    case KEY_A:
        SetPointer(Pointer(POINTER_HAND));
        break;
    case KEY_A + 1:
        SetPointer(Pointer(POINTER_ARROW));
        break;
    case KEY_RETURN:
        SetText(String("Fake ") + String(int(mnCount)));
        break;
    default:
        break;
    }
}

void FakeGameWindow::MouseButtonDown(const MouseEvent& rEvent) {
    // The line feed, quotes and backslash are there to exercise the escaping of box texts in the
    // log.
    std::string aText = "clicked " + std::to_string(rEvent.GetPosPixel().X()) + " " +
                        std::to_string(rEvent.GetPosPixel().Y()) + "\n\"quoted\" back\\slash";
    MessBox aBox(this, WB_OK, String("Fake box"), String(aText));
    aBox.Execute();
}

BOOL FakeGameWindow::Close() {
    Show(FALSE);
    // No member may be touched after this, so the return value is a constant.
    delete this;
    return TRUE;
}
