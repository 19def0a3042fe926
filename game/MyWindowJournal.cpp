// What a replay checks of the game besides its picture: the figures and every list's records.
#include <vector>

#include "game/LevelTables.h"
#include "game/MyWindow.h"
#include "objects/Bombe.h"
#include "objects/Explosion.h"
#include "objects/Fighter.h"
#include "objects/Gegner.h"
#include "objects/Munition.h"
#include "objects/Wall.h"
#include "status/ScoreWindow.h"

namespace {

// Appends two numbers, x before y; the records below rely on this fixed width.
void AddPoint(std::vector<int32_t>& r, const Point& rPos) {
    r.push_back(rPos.X());
    r.push_back(rPos.Y());
}

// Appends four numbers in the order left, top, right, bottom.
void AddRect(std::vector<int32_t>& r, const Rectangle& rRect) {
    r.insert(r.end(), {rRect.Left(), rRect.Top(), rRect.Right(), rRect.Bottom()});
}

} // namespace

// Appends to r without clearing it, so whatever the caller already holds there stays in front.
// Values carry no tags: meaning comes from position alone, and adding, dropping or reordering a
// field shifts everything behind it. An object whose pointer is null adds nothing, not even a zero
// count.
void MyWindow::GetJournalState(std::vector<int32_t>& r) const {
    r.insert(r.end(), {nScreen,
                       nScore,
                       nHighScore,
                       nLives,
                       nLevel,
                       nHero,
                       nFrameTimeout,
                       nIdleFrames,
                       nCaptionStep,
                       nMouseX,
                       nPadHero,
                       int32_t(bGameRunning),
                       int32_t(bLevelCaption),
                       int32_t(bLevelCleared),
                       int32_t(bFighterHit),
                       int32_t(bSlowMode),
                       int32_t(bPaused),
                       int32_t(bBonusGiven),
                       int32_t(bDialogRunning),
                       int32_t(bMouseSteer)});
    // Each list's length goes in before its records, so that no two states give the same numbers.
    if (pFighter) {
        AddPoint(r, pFighter->aPos);
        r.insert(r.end(), {pFighter->nState, pFighter->nTiltCount});
    }
    // Seven numbers for the formation as a whole, then twelve per enemy (two position, six state,
    // four hit box): three enemies give 7 + 3 * 12 = 43. The bomb threshold and step height carry
    // over from level to level, so the enemy records alone would not show them.
    if (pGegner) {
        r.insert(r.end(), {int32_t(pGegner->Count()), pGegner->nRightEdge, int32_t(pGegner->bStepDown),
                           int32_t(pGegner->bMoveRight), int32_t(pGegner->bAiming), pGegner->nBombThreshold,
                           pGegner->nStepY});
        // Records follow list order, so the same enemies in another order give a different result.
        for (uint32_t i = 0; i < pGegner->Count(); ++i) {
            const GegnerEntry& e = *pGegner->GetEntry(i);
            AddPoint(r, e.aPos);
            r.insert(r.end(), {e.nPoints, e.nHitsNeeded, e.nHits, e.nCountdown, e.nType, e.nPhase});
            AddRect(r, e.aHitRect);
        }
    }
    // The count, then seven numbers per rocket: two in flight give 1 + 2 * 7 = 15.
    if (pMunition) {
        r.push_back(int32_t(pMunition->Count()));
        for (uint32_t i = 0; i < pMunition->Count(); ++i) {
            const MunitionEntry& e = *pMunition->GetEntry(i);
            r.push_back(e.nState);
            AddPoint(r, e.aPos);
            AddRect(r, e.aKoll);
        }
    }
    // Also seven numbers per bomb, but with the state last. Bombs that fell past the field stay in
    // the list, so this part can grow long.
    if (pBombe) {
        r.push_back(int32_t(pBombe->Count()));
        for (uint32_t i = 0; i < pBombe->Count(); ++i) {
            const BombeEntry& e = *pBombe->GetEntry(i);
            AddPoint(r, e.aPos);
            AddRect(r, e.aKoll);
            r.push_back(e.bDead);
        }
    }
    // May hold entries right after a level set-up, which leaves running explosions alone.
    if (pExplosion) {
        r.push_back(int32_t(pExplosion->Count()));
        for (uint32_t i = 0; i < pExplosion->Count(); ++i) {
            const ExplosionEntry& e = *pExplosion->GetEntry(i);
            AddPoint(r, e.aPos);
            r.push_back(e.nPhase);
        }
    }
    if (pWall) {
        r.push_back(int32_t(pWall->Count()));
        for (uint32_t i = 0; i < pWall->Count(); ++i) {
            const WallEntry& e = *pWall->GetEntry(i);
            AddPoint(r, e.aPos);
            r.push_back(e.nStage);
        }
    }
    // The status bar keeps figures of its own, updated by separate calls, so they can differ from
    // the game's; the rocket gauge, for one, can lag a pass behind.
    if (pScoreWin)
        r.insert(r.end(), {pScoreWin->nHero, pScoreWin->nRockets, pScoreWin->nLives, pScoreWin->nScore,
                           pScoreWin->nLevel});
    // The generated level kept for a replay after a lost life.
    r.insert(r.end(), levelpuf, levelpuf + kLevelpufValues);
}
