/*
 * Keeps the rockets in flight as records that are started, drawn and moved frame by frame, then
 * recycled. Start adds a record in state 1, Paint alternates the state between 1 and 2, and sets
 * it to 0 once the rocket is off the top. Such a record stays in the list until RemoveMunition
 * hands it to maStore, from which Start takes its next one.
 */
#include "objects/Munition.h"

#include "objects/ImplLoadImage.h"
#include "objects/ListRules.h"
#include "objects/SoundIds.h"
#include "toolkit/Image.h"
#include "toolkit/OutputDevice.h"
#include "toolkit/SoundBoard.h"

namespace {
constexpr int32_t kSpeed = 10; // pixels a rocket rises per frame
}

Munition::Munition(ResMgr* pResMgr) : Container(1024, 0, 1) {
    pImage1 = ImplLoadImage(17007, pResMgr);
    if (pImage1)
        aSize = pImage1->GetSizePixel();
    pImage2 = ImplLoadImage(17008, pResMgr);
}

Munition::~Munition() {
    // This only moves the records into maStore, which frees them when the members are destroyed
    // after this body.
    ClearAll();
    delete pImage1;
    delete pImage2;
}

void Munition::Start(const Point& rPos) {
    if (Count() >= uint32_t(MAX_ROCKETS))
        return;
    MunitionEntry* pEntry = maStore.New();
    pEntry->aPos = rPos;
    pEntry->nState = 1;
    Insert(pEntry);
    SoundBoard::Play(snd::ROCKET_FIRED);
}

void Munition::Paint(OutputDevice& rDev) {
    for (uint32_t i = 0; i < Count(); ++i) {
        MunitionEntry* pEntry = GetEntry(i);
        if (pEntry->nState == 1) {
            rDev.DrawImage(pEntry->aPos, pImage1, 0);
            pEntry->nState = 2;
        } else if (pEntry->nState == 2) {
            rDev.DrawImage(pEntry->aPos, pImage2, 0);
            pEntry->nState = 1;
        }
        // The collision point is the top centre where the rocket was just drawn, before it moves.
        const Point aTop(pEntry->aPos.X() + aSize.Width() / 2, pEntry->aPos.Y());
        pEntry->aKoll = Rectangle(aTop, aTop);
        pEntry->aPos.Y() -= kSpeed;
        // With a picture 12 high, a rocket moved to y -5 still flies; the next step, to -15,
        // spends it.
        if (pEntry->aPos.Y() <= -aSize.Height())
            pEntry->nState = 0;
    }
}

int32_t Munition::RemoveMunition() {
    ImplRemoveFinished<MunitionEntry>(*this, maStore, [](const MunitionEntry& r) { return r.nState == 0; });
    return MAX_ROCKETS - int32_t(Count());
}

void Munition::ClearAll() {
    ImplClearAll<MunitionEntry>(*this, maStore);
}
