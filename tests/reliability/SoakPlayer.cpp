#include "SoakPlayer.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "game/FieldConstants.h"
#include "objects/Bombe.h"
#include "objects/Fighter.h"
#include "objects/Munition.h"
#include "toolkit/KeyEvent.h"

void Player::QueueTurn(uint32_t nWaitMs) {
    mrBackend.QueueWait(nWaitMs);
    mrBackend.QueueCall([this] { Turn(); });
}

void Player::Fail(const std::string& rWhat) {
    if (maFailure.empty())
        maFailure = rWhat + " (after " + std::to_string(mrCounts.nPlayFrames) + " play frames, turn " +
                    std::to_string(mrCounts.nDecisions) + ")";
}

// The state checks run before every turn; the first fault ends the run.
void Player::CheckState() {
    const std::string aFault = FirstStateFault(mrWin, mrCounts);
    if (!aFault.empty())
        Fail(aFault);
}

void Player::Turn() {
    ++mrCounts.nDecisions;
    CheckState();
    if (!maFailure.empty())
        return; // nothing more is queued: the run ends here
    if (MessBox* pBox = MessBox::GetExecuting()) {
        AnswerBox(*pBox);
        QueueTurn(1 + Below(20));
        return;
    }
    if (mrCounts.nPlayFrames >= mnFrames)
        return;
    if (!mrWin.bGameRunning) {
        IntroTurn();
        QueueTurn(1 + Below(40));
        return;
    }
    PlayTurn();
}

// OK on the box, three ways; one that misses (a key to a box without the focus) is retried next turn.
void Player::AnswerBox(MessBox& rBox) {
    const uint32_t n = Below(10);
    if (n < 6) {
        mrBackend.QueueOk();
    } else if (n < 8) {
        const Rectangle aButton = rBox.GetButtonRect();
        mrBackend.QueueClick(
            &rBox, Point((aButton.Left() + aButton.Right()) / 2, (aButton.Top() + aButton.Bottom()) / 2));
    } else {
        static constexpr uint16_t kKeys[] = {KEY_RETURN, KEY_SPACE, KEY_ESCAPE};
        mrBackend.QueueKey(kKeys[Below(3)]);
    }
}

void Player::IntroTurn() {
    if (Chance(15)) {
        RandomNoise();
        return;
    }
    if (mrWin.nScreen == 1) {
        // A pilot's box, or a miss beside the boxes now and then.
        const int32_t nBox = int32_t(Below(5));
        const Point aPos(57 + int32_t(Below(34)), 211 + 44 * nBox + int32_t(Below(34)));
        if (Chance(30))
            mrBackend.QueueMouseMove(&mrWin, aPos);
        mrBackend.QueueClick(
            &mrWin, Chance(90) ? aPos : Point(int32_t(Below(kFieldWidth)), int32_t(Below(kFieldHeight))));
    } else {
        // Now and then a game starts on a later level, so that generated levels (20 and up) and the
        // tenth-level bonus are played too: the click that leaves this screen sets up level nLevel.
        if (Chance(25))
            mrWin.nLevel = 18 + int32_t(Below(8));
        mrBackend.QueueClick(&mrWin, Point(int32_t(Below(kFieldWidth)), int32_t(Below(kFieldHeight))));
    }
}

// Keys, pointer moves and clicks anywhere, some of them outside the window.
void Player::RandomNoise() {
    static constexpr uint16_t kKeys[] = {
        KEY_LEFT, KEY_RIGHT,     KEY_UP, KEY_DOWN, KEY_SPACE, KEY_ADD, KEY_SUBTRACT, KEY_RETURN, KEY_ESCAPE,
        KEY_TAB,  KEY_BACKSPACE, KEY_L,  KEY_P,    KEY_A,     KEY_Z,   KEY_0,        KEY_F1,     KEY_F11};
    const Point aAnywhere(int32_t(Below(kFieldWidth + 200)) - 100, int32_t(Below(kFieldHeight + 200)) - 100);
    switch (Below(4)) {
    case 0:
        mrBackend.QueueKey(
            uint16_t(kKeys[Below(sizeof kKeys / sizeof kKeys[0])] | (Chance(10) ? KEY_SHIFT : 0)));
        break;
    case 1:
        mrBackend.QueueMouseMove(&mrWin, aAnywhere);
        break;
    case 2:
        mrBackend.QueueClick(&mrWin, aAnywhere, uint16_t(1u << Below(3)));
        break;
    default:
        mrBackend.QueueKey(uint16_t(KEY_A + Below(26)));
        break;
    }
}

// Where the formation's enemy nIndex stands after nMoves more marching steps, x only; the marching
// rules are the formation's own (sideways by ten, down and turn at an edge).
int32_t Player::PredictX(const Gegner& rG, int32_t nX, int32_t nMinX, int32_t nMaxX, int32_t nMoves) const {
    int32_t nDx = 0;
    bool bRight = rG.bMoveRight != 0, bDown = rG.bStepDown != 0;
    const int32_t nW = rG.aSize.Width();
    for (int32_t i = 0; i < nMoves; ++i) {
        bool bEdge = false;
        if (bDown) {
            bRight = !bRight;
        } else if (bRight) {
            nDx += Gegner::STEP_X;
            bEdge = nMaxX + nDx + nW + Gegner::STEP_X > rG.nRightEdge;
        } else {
            nDx -= Gegner::STEP_X;
            bEdge = nMinX + nDx - Gegner::STEP_X <= 0;
        }
        bDown = bEdge;
    }
    return nX + nDx;
}

// The ship's x from which a rocket fired now meets an enemy, for the enemy the ship reaches soonest;
// -1 when the formation is empty.
int32_t Player::AimX() const {
    const Gegner& g = *mrWin.pGegner;
    const Fighter& f = *mrWin.pFighter;
    if (g.Count() == 0)
        return -1;
    int32_t nMinX = INT32_MAX, nMaxX = INT32_MIN;
    for (uint32_t i = 0; i < g.Count(); ++i) {
        nMinX = std::min(nMinX, g.GetEntry(i)->aPos.X());
        nMaxX = std::max(nMaxX, g.GetEntry(i)->aPos.X());
    }
    const int32_t nHalfRocket = mrWin.pMunition->aSize.Width() / 2;
    int32_t nBest = -1, nBestDistance = INT32_MAX;
    for (uint32_t i = 0; i < g.Count(); ++i) {
        const GegnerEntry& e = *g.GetEntry(i);
        if (e.nPhase == Gegner::PHASE_DEAD)
            continue;
        // A rocket's point climbs ten pixels a frame from the ship's top; the enemy is drawn before
        // it moves, so the frame that meets it sees one marching step fewer.
        const int32_t nClimb = f.aPos.Y() - (e.aPos.Y() + g.aSize.Height() / 2);
        if (nClimb < 0)
            continue;
        const int32_t nMoves = nClimb / 10;
        const int32_t nTarget =
            PredictX(g, e.aPos.X(), nMinX, nMaxX, nMoves) + g.aSize.Width() / 2 - nHalfRocket;
        if (nTarget < 1 || nTarget > f.nMaxX)
            continue;
        const int32_t nDistance = std::abs(nTarget - f.aPos.X());
        if (nDistance < nBestDistance) {
            nBestDistance = nDistance;
            nBest = nTarget;
        }
    }
    return nBest;
}

// The direction (-1, 1) that takes the ship out of the way of a bomb about to strike it, or 0.
int32_t Player::DodgeDirection() const {
    const Fighter& f = *mrWin.pFighter;
    const Bombe& b = *mrWin.pBombe;
    for (uint32_t i = 0; i < b.Count(); ++i) {
        const BombeEntry& e = *b.GetEntry(i);
        const int32_t nAbove = f.aPos.Y() - e.aPos.Y();
        if (nAbove < -20 || nAbove > 100)
            continue;
        const int32_t nX = e.aPos.X() + b.aSize.Width() / 2;
        if (nX < f.aPos.X() - 4 || nX > f.aPos.X() + f.aSize.Width() + 4)
            continue;
        const bool bRoomLeft = f.aPos.X() > f.aSize.Width() + 10;
        return (nX > f.aPos.X() + f.aSize.Width() / 2 && bRoomLeft) ||
                       f.aPos.X() + f.aSize.Width() + 10 > f.nMaxX
                   ? -1
                   : 1;
    }
    return 0;
}

void Player::PlayTurn() {
    MyWindow& w = mrWin;
    uint32_t nWait = uint32_t(w.nFrameTimeout);
    if (w.bPaused) {
        if (Chance(30))
            mrBackend.QueueKey(KEY_P);
        else if (Chance(30))
            RandomNoise();
        QueueTurn(1 + Below(50));
        return;
    }
    if (w.bLevelCaption || w.bLevelCleared || w.bFighterHit) {
        if (Chance(10))
            RandomNoise();
        QueueTurn(1 + Below(w.bLevelCaption ? 300 : 20));
        return;
    }
    // Fast play: on level 1, L for 30 ms frames, then minus down to 1 ms.
    if (w.nLevel <= 1 && w.bSlowMode && Chance(80))
        mrBackend.QueueKey(KEY_L);
    else if (w.nLevel <= 1 && w.nFrameTimeout > 1 && Chance(80))
        mrBackend.QueueKey(KEY_SUBTRACT);

    // A ship that keeps still for 50 frames draws aimed bombs: a step there and back now and then.
    if (w.nIdleFrames > 30 + int32_t(Below(20))) {
        const bool bLeftFirst = w.pFighter->aPos.X() > 20;
        mrBackend.QueueKey(bLeftFirst ? KEY_LEFT : KEY_RIGHT);
        mrBackend.QueueKey(bLeftFirst ? KEY_RIGHT : KEY_LEFT);
    }
    const int32_t nDodge = DodgeDirection();
    if (nDodge != 0 && Chance(95)) {
        for (int32_t i = 0; i < 5; ++i)
            mrBackend.QueueKey(nDodge < 0 ? KEY_LEFT : KEY_RIGHT);
    } else if (Chance(4)) {
        RandomNoise();
    } else if (Chance(1)) {
        mrBackend.QueueKey(KEY_P);
    } else {
        const int32_t nAim = AimX();
        const int32_t nX = w.pFighter->aPos.X();
        if (nAim >= 0) {
            const int32_t nSteps = (nAim - nX) / 10;
            if (Chance(15)) {
                // Mouse steering: the ship follows the pointer outside its 32-pixel dead zone.
                mrBackend.QueueMouseMove(&w, Point(nAim + 16, 300 + int32_t(Below(100))));
            } else {
                for (int32_t i = 0; i < std::min(std::abs(nSteps), 4); ++i)
                    mrBackend.QueueKey(nSteps < 0 ? KEY_LEFT : KEY_RIGHT);
            }
            if (std::abs(nAim - nX) <= 10 || Chance(10))
                mrBackend.QueueKey(KEY_SPACE);
            else if (Chance(3))
                mrBackend.QueueClick(&w, Point(int32_t(Below(kFieldWidth)), int32_t(Below(kFieldHeight))));
        }
    }
    // Mostly one frame per turn; sometimes several, sometimes a part of one.
    if (Chance(10))
        nWait = 1 + Below(uint32_t(w.nFrameTimeout) * 5);
    QueueTurn(std::max<uint32_t>(1, nWait));
}
