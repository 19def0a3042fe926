#pragma once
// The soak's seeded random player: it picks pilots, starts games, steers and aims at the formation
// (leading the target, as the formation marches while a rocket climbs), fires, pauses, fiddles with the
// speed keys, presses random keys and clicks anywhere, and answers every message box, in turns OK step,
// button click and key.
#include <cstdint>
#include <random>
#include <string>

#include "SoakChecks.h"
#include "backend/headless/HeadlessBackend.h"
#include "objects/Gegner.h"
#include "toolkit/MessBox.h"

class Player {
public:
    Player(HeadlessBackend& rBackend, SoakWindow& rWin, uint64_t nSeed, uint64_t nFrames, Counts& rCounts)
        : mrBackend(rBackend), mrWin(rWin), maRandom(nSeed), mnFrames(nFrames), mrCounts(rCounts) {}

    // Queues the first turn; each turn queues its actions, a wait and the next turn, until the frames
    // are played and no box is open.
    void Begin() { QueueTurn(1); }
    const std::string& GetFailure() const { return maFailure; }

private:
    uint32_t Below(uint32_t n) { return uint32_t(maRandom() % n); }
    bool Chance(uint32_t nPercent) { return Below(100) < nPercent; }

    void QueueTurn(uint32_t nWaitMs);
    void Fail(const std::string& rWhat);
    void CheckState();
    void Turn();
    void AnswerBox(MessBox& rBox);
    void IntroTurn();
    void RandomNoise();
    int32_t PredictX(const Gegner& rG, int32_t nX, int32_t nMinX, int32_t nMaxX, int32_t nMoves) const;
    int32_t AimX() const;
    int32_t DodgeDirection() const;
    void PlayTurn();

    HeadlessBackend& mrBackend;
    SoakWindow& mrWin;
    std::mt19937_64 maRandom;
    uint64_t mnFrames;
    Counts& mrCounts;
    std::string maFailure;
};
