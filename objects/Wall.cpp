/*
 * Keeps a row of blocks that wear away under hits, each record holding a position and a damage
 * stage. InsertWall adds blocks, Kollision raises the stage of those that hold the tested
 * rectangle, and Paint uses the stage to choose the picture. GetHitTop and GetHitBottom give the
 * vertical bounds of all the hit boxes, using the same raised box as Kollision, so a change to
 * that box must be made in all three.
 */
#include "objects/Wall.h"

#include <algorithm>
#include <climits>

#include "objects/ImplLoadImage.h"
#include "objects/ListRules.h"
#include "objects/SoundIds.h"
#include "toolkit/Image.h"
#include "toolkit/OutputDevice.h"
#include "toolkit/SoundBoard.h"

Wall::Wall(ResMgr* pResMgr) : Container(1024, 0, 1) {
    pStage0 = ImplLoadImage(17017, pResMgr);
    if (pStage0)
        aSize = pStage0->GetSizePixel();
    pStage1 = ImplLoadImage(17018, pResMgr);
    pStage2 = ImplLoadImage(17019, pResMgr);
    pStage3 = ImplLoadImage(17020, pResMgr);
    pStage4 = ImplLoadImage(17021, pResMgr);
    pStage5 = ImplLoadImage(17022, pResMgr);
    pStage6 = ImplLoadImage(17023, pResMgr);
    pStage7 = ImplLoadImage(17024, pResMgr);
    pStage8 = ImplLoadImage(17025, pResMgr);
    pStage9 = ImplLoadImage(17026, pResMgr);
}

Wall::~Wall() {
    ClearAll();
    delete pStage0;
    delete pStage1;
    delete pStage2;
    delete pStage3;
    delete pStage4;
    delete pStage5;
    delete pStage6;
    delete pStage7;
    delete pStage8;
    delete pStage9;
}

void Wall::InsertWall(const Point& rPos) {
    WallEntry* pEntry = new WallEntry;
    pEntry->aPos = Point(rPos.X(), WALL_Y);
    pEntry->nStage = 0;
    Insert(pEntry);
}

void Wall::Paint(OutputDevice& rDev) {
    // The position in this array is the damage stage, so the order must stay as it is; STAGE_GONE
    // is both its length and the first stage without a picture.
    Image* const aStages[STAGE_GONE] = {pStage0, pStage1, pStage2, pStage3, pStage4,
                                        pStage5, pStage6, pStage7, pStage8, pStage9};
    for (uint32_t i = 0; i < Count(); ++i) {
        const WallEntry* pEntry = GetEntry(i);
        if (pEntry->nStage >= 0 && pEntry->nStage < STAGE_GONE)
            rDev.DrawImage(pEntry->aPos, aStages[pEntry->nStage], 0);
    }
}

unsigned char Wall::Kollision(const Rectangle& rRect, unsigned char bDestroy) {
    unsigned char bHit = 0;
    for (uint32_t i = 0; i < Count(); ++i) {
        WallEntry* pEntry = GetEntry(i);
        const int32_t nLeft = pEntry->aPos.X();
        // A 32 by 16 block at (64, 400) has a hit box of x 64 to 96 and y 392 to 408.
        const int32_t nTop = pEntry->aPos.Y() - HIT_RAISE;
        const int32_t nRight = nLeft + aSize.Width();
        const int32_t nBottom = pEntry->aPos.Y() + aSize.Height() - HIT_RAISE;
        // Rows first: most rectangles tested (bombs, enemies) lie above or below the wall row, and a
        // test that fails on its first comparison for every block costs the least.
        if (nTop <= rRect.Top() && rRect.Bottom() <= nBottom && nLeft <= rRect.Left() &&
            rRect.Right() <= nRight && pEntry->nStage != STAGE_GONE) {
            // A hit at stage 9 gives 10, which is STAGE_GONE, so the last picture is followed by
            // the block's disappearance.
            ++pEntry->nStage;
            if (bDestroy)
                pEntry->nStage = STAGE_GONE;
            // The search goes on, since neighbouring blocks can share an edge: a point at x 96 is
            // held by blocks at 64 and at 96, and both are damaged.
            bHit = 1;
        }
    }
    // Played after the loop, so one call makes one sound however many blocks it damaged.
    if (bHit)
        SoundBoard::Play(snd::WALL_HIT);
    return bHit;
}

int32_t Wall::GetHitBottom() const {
    int32_t nBottom = INT32_MIN;
    // Gone blocks count too, so the bound does not shrink as the wall is shot away.
    for (uint32_t i = 0; i < Count(); ++i)
        nBottom = std::max(nBottom, GetEntry(i)->aPos.Y() + aSize.Height() - HIT_RAISE);
    return nBottom;
}

int32_t Wall::GetHitTop() const {
    int32_t nTop = INT32_MAX;
    for (uint32_t i = 0; i < Count(); ++i)
        nTop = std::min(nTop, GetEntry(i)->aPos.Y() - HIT_RAISE);
    return nTop;
}

void Wall::ClearAll() {
    ImplClearAll<WallEntry>(*this);
}
