// Level set-up: the lists, the status bar, the difficulty ramp, the bonus life, the formation from the
// level table or the generator, and the wall row.
#include <algorithm>
#include <cstdlib>

#include "game/FieldConstants.h"
#include "game/LevelTables.h"
#include "game/MyWindow.h"
#include "objects/Bombe.h"
#include "objects/Fighter.h"
#include "objects/Gegner.h"
#include "objects/Munition.h"
#include "objects/Wall.h"
#include "status/ScoreWindow.h"
#include "toolkit/Time.h"

namespace {
constexpr int32_t kBombThresholdStep = 10;
constexpr int32_t kStepYStep = 2;
constexpr int32_t kMaxStepY = 30;
constexpr int32_t kFirstGeneratedLevel = 20;
constexpr int32_t kWallBlocks = 20;
constexpr int32_t kWallBlockPitch = 32;

// The enemy kind a generator draw places, or -1 for none: f = draw / 200 picks kind 4 for 0 to 2, 3 for
// 3 to 8, 2 for 9 to 15, 1 for 16 to 26, 0 for 27 to 40.
int32_t KindForDraw(int32_t nDraw) {
    const int32_t f = nDraw / 200;
    if (f <= 2)
        return 4;
    if (f <= 8)
        return 3;
    if (f <= 15)
        return 2;
    if (f <= 26)
        return 1;
    if (f <= 40)
        return 0;
    return -1;
}
} // namespace

void MyWindow::InitLevel() {
    // A level is set up once the player has answered its box or clicked to start: they are here.
    bAwayPending = false;
    bLevelCaption = true;
    aPaintTimer.SetTimeout(kCaptionTimeout);
    nCaptionStep = 0;

    pFighter->Init();

    // Running explosions are left to play out.
    pMunition->ClearAll();
    pBombe->ClearAll();
    pWall->ClearAll();
    pGegner->ClearAll();

    nIdleFrames = 0;
    pGegner->bAiming = 0;

    pScoreWin->SetRockets(5);
    pScoreWin->SetLives(uint16_t(nLives));
    pScoreWin->SetScore(nScore);
    pScoreWin->SetLevel(nLevel);

    // Every set-up above level 1 speeds up, a replay after a lost life included.
    if (nLevel > 1) {
        pGegner->nBombThreshold += kBombThresholdStep;
        nFrameTimeout -= kFrameTimeoutStep;
        if (nFrameTimeout <= 0)
            nFrameTimeout = 1;
    }
    if (nLevel == 10 || nLevel == 20 || nLevel == 30 || nLevel >= 40) {
        pGegner->nStepY += kStepYStep;
        if (pGegner->nStepY > kMaxStepY)
            pGegner->nStepY = kMaxStepY;
    }

    int32_t nRecord = nLevel;
    while (nRecord > 10)
        nRecord -= 10;

    // One bonus life per tenth level, however often it is replayed.
    if (nLevel % 10 == 0) {
        if (!bBonusGiven) {
            ++nLives;
            pScoreWin->SetLives(uint16_t(nLives));
            bBonusGiven = true;
        }
    } else {
        bBonusGiven = false;
    }

    unsigned char aWallBytes[3] = {0xFF, 0xFF, 0xFF};
    if (nLevel >= kFirstGeneratedLevel) {
        if (levelpuf[0] == nLevel) {
            const int32_t nCount = std::min<int32_t>(levelpuf[1], kMaxGeneratedEnemies);
            for (int32_t i = 0; i < nCount; ++i)
                pGegner->InsertGegner(levelpuf[2 + 3 * i], levelpuf[3 + 3 * i], levelpuf[4 + 3 * i]);
        } else {
            RandomLevel();
        }
    } else {
        const unsigned char* pRecord = waves[nRecord - 1];
        const int32_t nCount = pRecord[0];
        for (int32_t i = 0; i < nCount; ++i) {
            const uint16_t nKind = pRecord[1 + 3 * i];
            // The kind-4 entries belong to the second round of the table.
            if (nLevel > 10 || nKind < 4)
                pGegner->InsertGegner(nKind, pRecord[2 + 3 * i], pRecord[3 + 3 * i]);
        }
        std::copy(pRecord + 1 + 3 * nCount, pRecord + 4 + 3 * nCount, aWallBytes);
    }

    for (int32_t j = 0; j < kWallBlocks; ++j) {
        if (aWallBytes[j / 8] & (1u << (j % 8)))
            pWall->InsertWall(Point(kWallBlockPitch * j, Wall::WALL_Y));
    }
}

void MyWindow::RandomLevel() {
    std::srand(unsigned(Time().GetTime() % 1000));

    const int32_t nPositions = std::min<int32_t>(ranpos[0], kMaxGeneratedEnemies);
    // A pass that places nothing is followed by another, without reseeding.
    while (pGegner->Count() == 0) {
        for (int32_t i = 0; i < nPositions; ++i) {
            const int32_t nKind = KindForDraw(pfnRandomDraw());
            if (nKind >= 0)
                pGegner->InsertGegner(uint16_t(nKind), ranpos[1 + 2 * i], ranpos[2 + 2 * i]);
        }
    }

    const int32_t nCount = std::min<int32_t>(int32_t(pGegner->Count()), kMaxGeneratedEnemies);
    levelpuf[0] = uint16_t(nLevel);
    levelpuf[1] = uint16_t(nCount);
    for (int32_t i = 0; i < nCount; ++i) {
        const GegnerEntry* pEntry = pGegner->GetEntry(uint32_t(i));
        levelpuf[2 + 3 * i] = uint16_t(pEntry->nType);
        levelpuf[3 + 3 * i] = uint16_t(pEntry->aPos.X());
        levelpuf[4 + 3 * i] = uint16_t(pEntry->aPos.Y());
    }
}
