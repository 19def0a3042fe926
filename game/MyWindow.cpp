// Construction, destruction, closing and dialog placement of the game window.
#include "game/MyWindow.h"

#include <cstdlib>

#include "game/FieldConstants.h"
#include "objects/Bombe.h"
#include "objects/Explosion.h"
#include "objects/Fighter.h"
#include "objects/Gegner.h"
#include "objects/ImplLoadImage.h"
#include "objects/Munition.h"
#include "objects/Wall.h"
#include "status/ScoreWindow.h"
#include "toolkit/Image.h"
#include "toolkit/Link.h"
#include "toolkit/MessBox.h"
#include "toolkit/ResId.h"
#include "toolkit/ResMgr.h"
#include "toolkit/Types.h"
#include "toolkit/VirtualDevice.h"

namespace {
// Assembles the game window, connects its two timers to their handlers and takes everything down
// again. The constructor creates the objects in dependency order, all from the one resource
// manager, and shows the window at the end. Timer ticks arrive through static stubs that turn a
// plain pointer back into the window. Closing runs the destructor, so the window must live on the
// heap.
constexpr uint32_t kWindowStyle = WB_MOVEABLE | WB_CLOSEABLE | WB_3DLOOK; // 0x540
} // namespace

// One pointer shared by all windows: a replacement stays in force until it is set back.
MyWindow::RandomDraw MyWindow::pfnRandomDraw = &MyWindow::DrawRandom15;

// A draw of 40000 becomes 7232. Since 2^31 is a multiple of 32768, the remainder favours no value.
int32_t MyWindow::DrawRandom15() {
    // glibc's RAND_MAX is 2^31 - 1; the level generator's odds are counted in 15-bit draws.
    return int32_t(std::rand() % 32768);
}

MyWindow::MyWindow(Window* pParent, ResMgr* pNewResMgr)
    : FloatingWindow(pParent, kWindowStyle), pResMgr(pNewResMgr) {
    pIntroImage = ImplLoadImage(17028, pResMgr);
    pHeroImage = ImplLoadImage(17032, pResMgr);
    pTitleImage = ImplLoadImage(17033, pResMgr);

    pBombe = new Bombe(pResMgr);
    pMunition = new Munition(pResMgr);
    pExplosion = new Explosion(pResMgr);
    pWall = new Wall(pResMgr);

    pScoreWin = new ScoreWindow(this, WB_BORDER, pResMgr);
    pPauseWin = new Window(this, 0);

    // The borders are added so that the client area keeps the full field: borders of 4 left, right
    // and bottom and 24 on top give 648 x 508.
    int32_t nLeft = 0, nTop = 0, nRight = 0, nBottom = 0;
    GetBorder(nLeft, nTop, nRight, nBottom);
    SetPosSizePixel(0, 0, kFieldWidth + nLeft + nRight, kFieldHeight + nTop + nBottom, POSSIZE_SIZE);
    SetText(ImplText(7001));

    pPauseWin->SetPosSizePixel(100, 190, 500, 50, POSSIZE_POSSIZE);
    pPauseWin->SetBackground();
    pScoreWin->SetPosSizePixel(0, 0, kFieldWidth, kStatusBarHeight, POSSIZE_POSSIZE);

    pFighter = new Fighter(Size(kFieldWidth, kFieldHeight), pResMgr);
    // Takes the ship and the bombs as pointers, so both must exist by now, and the destructor
    // deletes this object before either.
    pGegner = new Gegner(pFighter, pBombe, pResMgr);

    pVirtDev = new VirtualDevice(*this, 0);
    pVirtDev->SetOutputSizePixel(Size(kFieldWidth, kFieldHeight), TRUE);

    // The window is always painted whole, from the off-screen device or by an intro screen.
    SetBackground();

    aPaintTimer.SetTimeoutHdl(Link(this, &MyWindow::LinkStubPaintTimer));
    aPaintTimer.SetTimeout(uint32_t(nFrameTimeout));
    aDlgTimer.SetTimeoutHdl(Link(this, &MyWindow::LinkStubStartDlgTimer));
    aDlgTimer.SetTimeout(kDlgTimeout);

    aSavedPointer = GetPointer();
    // Shown last, so that a paint this causes finds every object in place.
    Show();
}

MyWindow::~MyWindow() {
    // The constructor's steps undone in reverse order; every owned pointer may still be null here
    // (delete of null does nothing).
    aDlgTimer.Stop();
    // Both timers stop before the first delete, because a tick would call into a window that is
    // half gone.
    aPaintTimer.Stop();
    delete pVirtDev;
    delete pGegner;
    delete pFighter;
    delete pPauseWin;
    delete pScoreWin;
    delete pWall;
    delete pExplosion;
    delete pMunition;
    delete pBombe;
    delete pTitleImage;
    delete pHeroImage;
    delete pIntroImage;
    // The pictures and objects above were built from this manager, so it outlives them.
    delete pResMgr;
}

// No member may be touched after the delete, neither here nor by the caller; the result is a
// constant for that reason.
BOOL MyWindow::Close() {
    Show(FALSE);
    delete this;
    return TRUE;
}

void MyWindow::PlaceDialog(MessBox* pBox) {
    // The box's size is read only when there is a box.
    if (!pBox)
        return;
    int32_t nLeft = 0, nTop = 0, nRight = 0, nBottom = 0;
    GetBorder(nLeft, nTop, nRight, nBottom);
    const Size aOut = GetOutputSizePixel();
    const int32_t nWidth = aOut.Width() + nLeft + nRight;
    const int32_t nHeight = aOut.Height() + nTop + nBottom;
    const Size aBox = pBox->GetOutputSizePixel();
    // Halves are subtracted: an outer width of 640 and a box of 200 give 320 - 100 = 220, added to
    // the window's own position below. A box larger than the window gets a negative offset.
    const int32_t nDx = nWidth / 2 - aBox.Width() / 2;
    const int32_t nDy = nHeight / 2 - aBox.Height() / 2;
    const Point aPos = GetPosPixel();
    pBox->SetPosSizePixel(aPos.X() + nDx, aPos.Y() + nDy, 0, 0, POSSIZE_POS);
}

// pThis must be the very MyWindow pointer given to Link, since a cast from void* checks nothing.
int32_t MyWindow::LinkStubPaintTimer(void* pThis, void* pCaller) {
    return static_cast<MyWindow*>(pThis)->PaintTimer(static_cast<Timer*>(pCaller));
}

int32_t MyWindow::LinkStubStartDlgTimer(void* pThis, void* pCaller) {
    return static_cast<MyWindow*>(pThis)->StartDlgTimer(static_cast<Timer*>(pCaller));
}

// Already usable in the constructor's body, because pResMgr is set in the initializer list.
String MyWindow::ImplText(uint16_t nId) const {
    return String(ResId(nId, pResMgr));
}
