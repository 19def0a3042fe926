/*
 * Runs explosions as records in the inherited list, each carrying its own phase, so that they
 * overlap independently. Paint draws and advances them but removes nothing; a separate RemoveExpl
 * call takes out the finished ones. Removed records go to maStore, which supplies later
 * insertions.
 */
#include "objects/Explosion.h"

#include "objects/ImplLoadImage.h"
#include "objects/ListRules.h"
#include "toolkit/Image.h"
#include "toolkit/OutputDevice.h"

namespace {
constexpr int32_t kFinishedPhase = 9;
}

Explosion::Explosion(ResMgr* pResMgr) : Container(1024, 0, 1) {
    pImage1 = ImplLoadImage(17013, pResMgr);
    pImage2 = ImplLoadImage(17014, pResMgr);
    pImage3 = ImplLoadImage(17015, pResMgr);
}

Explosion::~Explosion() {
    // Must run in this body: maStore is destroyed before the Container base, so the base
    // destructor would come too late.
    ClearAll();
    delete pImage1;
    delete pImage2;
    delete pImage3;
}

void Explosion::InsertExpl(const Point& rPos) {
    ExplosionEntry* pEntry = maStore.New();
    pEntry->aPos = rPos;
    // The store can hand back a record from an earlier explosion, so both fields are set anew.
    pEntry->nPhase = 0;
    Insert(pEntry);
}

void Explosion::Paint(OutputDevice& rDev) {
    for (uint32_t i = 0; i < Count(); ++i) {
        ExplosionEntry* pEntry = GetEntry(i);
        // Seven pictures 1 2 3 2 3 2 1, then one empty frame; phase 7 is skipped.
        switch (pEntry->nPhase) {
        case 0:
            rDev.DrawImage(pEntry->aPos, pImage1, 0);
            pEntry->nPhase = 1;
            break;
        case 1:
            rDev.DrawImage(pEntry->aPos, pImage2, 0);
            pEntry->nPhase = 2;
            break;
        case 2:
            rDev.DrawImage(pEntry->aPos, pImage3, 0);
            pEntry->nPhase = 3;
            break;
        case 3:
            rDev.DrawImage(pEntry->aPos, pImage2, 0);
            pEntry->nPhase = 4;
            break;
        case 4:
            rDev.DrawImage(pEntry->aPos, pImage3, 0);
            pEntry->nPhase = 5;
            break;
        case 5:
            rDev.DrawImage(pEntry->aPos, pImage2, 0);
            pEntry->nPhase = 6;
            break;
        case 6:
            rDev.DrawImage(pEntry->aPos, pImage1, 0);
            pEntry->nPhase = 8;
            break;
        // The eighth Paint draws nothing, so the last picture's frame passes before RemoveExpl can
        // take the record.
        case 8:
            pEntry->nPhase = kFinishedPhase;
            break;
        default:
            break;
        }
    }
}

unsigned char Explosion::RemoveExpl() {
    ImplRemoveFinished<ExplosionEntry>(*this, maStore,
                                       [](const ExplosionEntry& r) { return r.nPhase == kFinishedPhase; });
    // Also 1 when no explosion was running at all.
    return Count() == 0 ? 1 : 0;
}

void Explosion::ClearAll() {
    ImplClearAll<ExplosionEntry>(*this, maStore);
}
