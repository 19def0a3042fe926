#include "objects/Gegner.h"

#include <cstdlib>

#include "objects/Bombe.h"
#include "objects/Fighter.h"
#include "objects/ImplLoadImage.h"
#include "objects/ListRules.h"
#include "objects/SoundIds.h"
#include "toolkit/Image.h"
#include "toolkit/OutputDevice.h"
#include "toolkit/SoundBoard.h"
#include "toolkit/Time.h"

namespace {

constexpr int32_t kKinds = 5;
constexpr int32_t kFireKind = 4;
constexpr int32_t kFireStepFrames = 3; // frames of one firing step
constexpr int32_t kHitInset = 2;       // the hit rectangle lies this far inside the picture

// The firing sequence of kind 4, phase by phase: the picture shown (0 to 2: bitmaps 17029 to 17031) and
// whether the end of the step drops the bomb. After the last step the enemy is idle again.
struct FireStep {
    int32_t nPicture;
    bool bDropsBomb;
};

constexpr FireStep kFireSteps[] = {
    {0, false}, {1, false}, {2, true}, {1, false}, {0, false},
};
constexpr int32_t kFireStepCount = int32_t(sizeof kFireSteps / sizeof kFireSteps[0]);
static_assert(kFireStepCount <= Gegner::PHASE_DEAD, "firing phases stay below the special phases");

struct KindInfo {
    int32_t nPoints;
    int32_t nHitsNeeded;
    int32_t nStartPhase;
};

constexpr KindInfo aKinds[kKinds] = {
    {50, 1, 0}, {75, 2, 0}, {150, 3, 0}, {225, 5, 0}, {500, 3, Gegner::PHASE_IDLE},
};

// A draw from the standard generator in 0..32767 whatever the platform's RAND_MAX, so that the bomb
// thresholds keep their rates.
int32_t ImplRand15() {
    return int32_t(rand() & 0x7FFF);
}

} // namespace

Gegner::Gegner(Fighter* pNewFighter, Bombe* pNewBombe, ResMgr* pResMgr)
    : Container(1024, 0, 0), pBombe(pNewBombe), pFighter(pNewFighter) {
    pImageA0 = ImplLoadImage(17000, pResMgr);
    pImageA1 = ImplLoadImage(17001, pResMgr);
    pImageA2 = ImplLoadImage(17002, pResMgr);
    pImageA3 = ImplLoadImage(17003, pResMgr);
    pImageB0 = ImplLoadImage(17009, pResMgr);
    pImageB1 = ImplLoadImage(17010, pResMgr);
    pImageB2 = ImplLoadImage(17011, pResMgr);
    pImageB3 = ImplLoadImage(17012, pResMgr);
    pFire1 = ImplLoadImage(17029, pResMgr);
    pFire2 = ImplLoadImage(17030, pResMgr);
    pFire3 = ImplLoadImage(17031, pResMgr);
    if (pImageA0)
        aSize = pImageA0->GetSizePixel();
    nBombThreshold = 200;
}

Gegner::~Gegner() {
    ClearAll();
    delete pImageA0;
    delete pImageA1;
    delete pImageA2;
    delete pImageA3;
    delete pImageB0;
    delete pImageB1;
    delete pImageB2;
    delete pImageB3;
    delete pFire1;
    delete pFire2;
    delete pFire3;
}

void Gegner::InsertGegner(uint16_t nType, uint16_t nX, uint16_t nY) {
    // Only the five known kinds make an enemy; any other kind would be an enemy with no picture and no
    // hits needed, so it is not added.
    if (nType >= kKinds)
        return;
    GegnerEntry* pEntry = new GegnerEntry;
    pEntry->aPos = Point(nX, nY);
    pEntry->nType = nType;
    pEntry->nHits = 0;
    pEntry->nPoints = aKinds[nType].nPoints;
    pEntry->nHitsNeeded = aKinds[nType].nHitsNeeded;
    pEntry->nPhase = aKinds[nType].nStartPhase;
    Insert(pEntry);
}

void Gegner::DrawGegner(OutputDevice* pDev, const Point* pOffset) {
    srand(unsigned(Time().GetTime() % 1000));
    nRightEdge = pDev->GetOutputSizePixel().Width() - pOffset->X();

    Image* const aFirst[4] = {pImageA0, pImageA1, pImageA2, pImageA3};
    Image* const aSecond[4] = {pImageB0, pImageB1, pImageB2, pImageB3};
    Image* const aFire[3] = {pFire1, pFire2, pFire3};
    const int32_t nW = aSize.Width();
    const int32_t nH = aSize.Height();

    for (uint32_t i = 0; i < Count(); ++i) {
        GegnerEntry* pEntry = GetEntry(i);
        const int32_t nX = pEntry->aPos.X();
        const int32_t nY = pEntry->aPos.Y();
        const Point aDraw = pEntry->aPos + *pOffset;

        if (pEntry->nType >= 0 && pEntry->nType < kFireKind) {
            if (pEntry->nPhase == 0) {
                pDev->DrawImage(aDraw, aFirst[pEntry->nType], 0);
                pEntry->nPhase = 1;
            } else if (pEntry->nPhase == 1) {
                pDev->DrawImage(aDraw, aSecond[pEntry->nType], 0);
                pEntry->nPhase = 0;
            }
        } else if (pEntry->nType == kFireKind) {
            // The steps are tested one after another, so a step entered here is drawn over the previous
            // one and counted once in this same frame.
            for (int32_t nStep = 0; nStep < kFireStepCount; ++nStep) {
                if (pEntry->nPhase != nStep)
                    continue;
                const FireStep& rStep = kFireSteps[nStep];
                pDev->DrawImage(aDraw, aFire[rStep.nPicture], 0);
                if (--pEntry->nCountdown > 0)
                    continue;
                if (rStep.bDropsBomb) {
                    pBombe->InsertBombe(Point(nX + nW / 2, nY + nH));
                    SoundBoard::Play(snd::CANNON_SHOT);
                }
                if (nStep + 1 == kFireStepCount) {
                    pEntry->nPhase = PHASE_IDLE;
                } else {
                    pEntry->nCountdown = kFireStepFrames;
                    pEntry->nPhase = nStep + 1;
                }
            }
        }

        // Renewed for every enemy, drawn or not: where it stood in this frame, before Move.
        pEntry->aHitRect =
            Rectangle(Point(nX + kHitInset, nY + kHitInset), Point(nX + nW - kHitInset, nY + nH - kHitInset));

        if (bAiming && pEntry->nPhase == 0) {
            const int32_t nShipX = pFighter->aPos.X();
            const int32_t nCentre = nShipX + pFighter->aSize.Width() / 2;
            // Aimed bombs fall from the ship's left edge, not its centre.
            if (nX < nCentre && nCentre < nX + nW)
                pBombe->InsertBombe(Point(nShipX, nY + nH));
        } else if (ImplRand15() < nBombThreshold) {
            if (pEntry->nType >= 0 && pEntry->nType < kFireKind)
                pBombe->InsertBombe(Point(nX + nW / 2, nY + nH));
            else if (pEntry->nType == kFireKind && pEntry->nPhase == PHASE_IDLE) {
                pEntry->nPhase = 0;
                pEntry->nCountdown = kFireStepFrames;
                SoundBoard::Play(snd::CANNON_CHARGE);
            }
        }
    }
    Move();
}

void Gegner::Move() {
    bool bEdge = false;
    const int32_t nW = aSize.Width();
    for (uint32_t i = 0; i < Count(); ++i) {
        Point& rPos = GetEntry(i)->aPos;
        if (bStepDown)
            rPos.Y() += nStepY;
        else if (bMoveRight) {
            rPos.X() += STEP_X;
            if (rPos.X() + nW + STEP_X > nRightEdge)
                bEdge = true;
        } else {
            rPos.X() -= STEP_X;
            if (rPos.X() - STEP_X <= 0)
                bEdge = true;
        }
    }
    if (bStepDown)
        bMoveRight = bMoveRight ? 0 : 1;
    bStepDown = bEdge ? 1 : 0;
}

void Gegner::ClearAll() {
    ImplClearAll<GegnerEntry>(*this);
}
