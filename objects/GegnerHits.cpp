// The formation's hit operations used by the collision pass: rocket hits, contact points and the
// removal of destroyed enemies.
#include "objects/Explosion.h"
#include "objects/Gegner.h"
#include "objects/ListRules.h"
#include "objects/SoundIds.h"
#include "toolkit/SoundBoard.h"

// Returns only the last hit's value, so when two enemies hold the rocket and both are destroyed,
// the points of the earlier one are not part of the result.
int32_t Gegner::Kollision(const Rectangle& rRect, Explosion* pExplosion) {
    int32_t nResult = -1;
    for (uint32_t i = 0; i < Count(); ++i) {
        GegnerEntry* pEntry = GetEntry(i);
        const Rectangle& rHit = pEntry->aHitRect;
        // The bounds are inclusive, so a one-point rectangle on the edge still hits. A destroyed
        // enemy stays in the list until RemoveGegner; without the phase test a second rocket could
        // hit it and be paid again.
        if (rHit.Left() <= rRect.Left() && rHit.Right() >= rRect.Right() && rHit.Top() <= rRect.Top() &&
            rHit.Bottom() >= rRect.Bottom() && pEntry->nPhase != PHASE_DEAD) {
            // Every enemy holding the rectangle takes the hit; the last one decides the result.
            nResult = 0;
            if (GegnerDest(int32_t(i))) {
                pEntry->nPhase = PHASE_DEAD;
                nResult = pEntry->nPoints;
                SoundBoard::Play(uint16_t(snd::ENEMY_DESTROYED + pEntry->nType));
            } else {
                SoundBoard::Play(snd::ENEMY_HIT);
            }
            if (pExplosion)
                pExplosion->InsertExpl(pEntry->aPos);
        }
    }
    return nResult;
}

unsigned char Gegner::GegnerDest(int32_t nIndex) {
    GegnerEntry* pEntry = nIndex >= 0 ? GetEntry(uint32_t(nIndex)) : nullptr;
    if (!pEntry)
        return 0;
    // Only the count changes here; Kollision sets the phase. With nHitsNeeded 3 and nHits 2, this
    // hit makes 3 and the result 1.
    ++pEntry->nHits;
    return pEntry->nHits >= pEntry->nHitsNeeded ? 1 : 0;
}

Rectangle Gegner::GetKoll(int32_t nIndex) {
    const GegnerEntry* pEntry = nIndex >= 0 ? GetEntry(uint32_t(nIndex)) : nullptr;
    if (!pEntry)
        return Rectangle();
    // With a 30 by 20 picture, an enemy at (305, 430) gives (320, 450).
    const Point aBottom(pEntry->aPos.X() + aSize.Width() / 2, pEntry->aPos.Y() + aSize.Height());
    return Rectangle(aBottom, aBottom);
}

unsigned char Gegner::RemoveGegner() {
    ImplRemoveFinished<GegnerEntry>(*this, [](const GegnerEntry& r) { return r.nPhase == PHASE_DEAD; });
    return Count() == 0 ? 1 : 0;
}
