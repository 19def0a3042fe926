#include "objects/Fighter.h"

#include "objects/Explosion.h"
#include "objects/ImplLoadImage.h"
#include "toolkit/Image.h"
#include "toolkit/OutputDevice.h"

namespace {
constexpr int32_t kStep = 10;      // pixels of one sideways step
constexpr int32_t kTiltFrames = 5; // countdown set by a move: the tilt shows in the next 6 frames
constexpr int32_t kBottomGap = 10; // pixels between the ship and the bottom edge
constexpr int32_t kLeftLimit = 1;
} // namespace

Fighter::Fighter(const Size& rField, ResMgr* pResMgr) {
    pImageStraight = ImplLoadImage(17006, pResMgr);
    pImageRight = ImplLoadImage(17004, pResMgr);
    pImageLeft = ImplLoadImage(17005, pResMgr);
    if (pImageStraight)
        aSize = pImageStraight->GetSizePixel();
    aPos = Point(rField.Width() / 2 - aSize.Width() / 2, rField.Height() - aSize.Height() - kBottomGap);
    aStartPos = aPos;
    nMaxX = rField.Width() - aSize.Width();
}

Fighter::~Fighter() {
    delete pImageRight;
    delete pImageLeft;
    delete pImageStraight;
}

void Fighter::Init() {
    aPos = aStartPos;
    nState = STATE_STRAIGHT;
}

void Fighter::Paint(OutputDevice& rDev) {
    if (nState == STATE_DESTROYED)
        return;
    if (nState == STATE_RIGHT)
        rDev.DrawImage(aPos, pImageRight, 0);
    else if (nState == STATE_LEFT)
        rDev.DrawImage(aPos, pImageLeft, 0);
    else
        rDev.DrawImage(aPos, pImageStraight, 0);
    // The picture is drawn before the countdown is looked at, so the tilt outlasts it by one frame.
    if (nTiltCount > 0)
        --nTiltCount;
    else
        nState = STATE_STRAIGHT;
}

void Fighter::Move(int32_t nDir) {
    if (nState == STATE_DESTROYED)
        return;
    if (nDir >= 0) {
        aPos.X() += kStep;
        nState = STATE_RIGHT;
    } else {
        aPos.X() -= kStep;
        nState = STATE_LEFT;
    }
    nTiltCount = kTiltFrames;
    if (aPos.X() <= 0)
        aPos.X() = kLeftLimit;
    if (aPos.X() > nMaxX)
        aPos.X() = nMaxX;
}

unsigned char Fighter::Kollision(Rectangle aRect, Explosion* pExplosion) {
    // The box's right and bottom bounds lie one pixel beyond the image.
    const int32_t nLeft = aPos.X();
    const int32_t nTop = aPos.Y();
    const int32_t nRight = nLeft + aSize.Width();
    const int32_t nBottom = nTop + aSize.Height();
    if (nLeft <= aRect.Left() && nRight >= aRect.Right() && nTop <= aRect.Top() &&
        nBottom >= aRect.Bottom()) {
        Destroy(pExplosion);
        return 1;
    }
    return 0;
}

unsigned char Fighter::Overrun(Rectangle aRect, Explosion* pExplosion) {
    if (aRect.Bottom() < aPos.Y())
        return 0;
    Destroy(pExplosion);
    return 1;
}

void Fighter::Destroy(Explosion* pExplosion) {
    if (pExplosion)
        pExplosion->InsertExpl(aPos);
    nState = STATE_DESTROYED;
}
