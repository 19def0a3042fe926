// The collision pass at the end of every play frame.
#include <algorithm>

#include "game/MyWindow.h"
#include "objects/Bombe.h"
#include "objects/Explosion.h"
#include "objects/Fighter.h"
#include "objects/Gegner.h"
#include "objects/Munition.h"
#include "objects/SoundIds.h"
#include "objects/Wall.h"
#include "status/ScoreWindow.h"
#include "toolkit/Rectangle.h"
#include "toolkit/SoundBoard.h"

void MyWindow::Kollision() {
    const int32_t nScoreBefore = nScore;
    const bool bHitBefore = bFighterHit;
    const int32_t nRocketsInFlight = int32_t(pMunition->Count());

    // A bomb's point below every box that it is tested against (the ship's, the wall blocks') hits
    // nothing: bombs only fall, and neither box moves during the pass. Such bombs stay in the list
    // and skip the tests, which matters once hundreds of them have fallen past the field.
    const int32_t nWallTop = pWall->GetHitTop(), nWallBottom = pWall->GetHitBottom();
    const int32_t nReach = std::max(nWallBottom, pFighter->aPos.Y() + pFighter->aSize.Height());
    // Likewise a box reaching above or below the band of the blocks' hit boxes cannot hit a block;
    // most boxes tested (enemies, rockets, bombs) lie there, and the test walks every block.
    auto aWallHit = [&](const Rectangle& rBox, unsigned char bDestroy) -> unsigned char {
        if (rBox.Top() < nWallTop || rBox.Bottom() > nWallBottom)
            return 0;
        return pWall->Kollision(rBox, bDestroy);
    };
    // Every list walk reads the count anew at each step: a hit on the ship empties lists under it.
    for (uint32_t i = 0; i < pBombe->Count(); ++i) {
        BombeEntry* pEntry = pBombe->GetEntry(i);
        if (!pEntry->aKoll.IsEmpty() && pEntry->aKoll.Bottom() > nReach)
            continue;
        if (aWallHit(pEntry->aKoll, 0) == 1)
            pEntry->bDead = 1;
        if (pFighter->Kollision(pEntry->aKoll, pExplosion) == 1) {
            bFighterHit = true;
            pEntry->bDead = 1;
        }
    }

    // A rocket is tested against all three targets, even once one of them has spent it.
    for (uint32_t i = 0; i < pMunition->Count(); ++i) {
        MunitionEntry* pEntry = pMunition->GetEntry(i);
        const int32_t nPoints = pGegner->Kollision(pEntry->aKoll, pExplosion);
        if (nPoints != -1) {
            nScore += nPoints;
            pEntry->nState = 0;
        }
        if (aWallHit(pEntry->aKoll, 0) == 1)
            pEntry->nState = 0;
        if (pBombe->Kollision(pEntry->aKoll, pExplosion) == 1)
            pEntry->nState = 0;
    }

    for (uint32_t i = 0; i < pGegner->Count(); ++i) {
        const Rectangle aKoll = pGegner->GetKoll(int32_t(i));
        aWallHit(aKoll, 1);
        // An enemy that came down to the ship's row beside it counts as a strike: below that row no
        // rocket can reach it and its bombs fall past the ship, so the level could never end.
        if (pFighter->Kollision(aKoll, pExplosion) == 1 || pFighter->Overrun(aKoll, pExplosion) == 1) {
            bFighterHit = true;
            // Empties the formation, which ends this walk.
            pGegner->ClearAll();
            pBombe->ClearAll();
        }
    }

    pBombe->RemoveBomben();

    const int32_t nAvailable = pMunition->RemoveMunition();
    // Compared with the rockets in flight at the start of the pass, so the gauge follows one pass late
    // when the two add up to five.
    if (nAvailable != nRocketsInFlight)
        pScoreWin->SetRockets(uint16_t(nAvailable));

    if (nScore > nScoreBefore)
        pScoreWin->SetScore(nScore);

    if (pGegner->RemoveGegner() == 1) {
        bLevelCleared = true;
        pBombe->ClearAll();
        pMunition->ClearAll();
    }

    if (bFighterHit && !bHitBefore)
        SoundBoard::Play(snd::SHIP_HIT);
    if (bFighterHit) {
        pBombe->ClearAll();
        pMunition->ClearAll();
        pGegner->ClearAll();
    }

    // The dialog timer is armed once: re-arming it every pass would push it back by its full period
    // each frame, and with frames shorter than that period the dialogs would never come.
    if (pExplosion->RemoveExpl() == 1 && (bLevelCleared || bFighterHit) && !bDialogRunning &&
        !aDlgTimer.IsActive())
        aDlgTimer.Start();
}
