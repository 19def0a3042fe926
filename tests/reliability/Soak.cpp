// quorvan-soak: a seeded random player drives the real game window on the headless backend, with the
// real resource pack, for a given number of play frames. It picks pilots, starts games, steers and aims
// at the formation (leading the target, as the formation marches while a rocket climbs), fires, pauses,
// fiddles with the speed keys, presses random keys and clicks anywhere, and answers every message box,
// in turns OK step, button click and key. Built with the sanitizers, any report ends the run; the game's
// own state is checked after every turn too.
//
// Usage: quorvan-soak [--frames N] [--seed S] [--pack DIR]
// Everything runs on the virtual clock and one generator seeded with S, so a seed replays exactly.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "backend/headless/HeadlessBackend.h"
#include "game/FieldConstants.h"
#include "game/MyWindow.h"
#include "objects/Bombe.h"
#include "objects/Fighter.h"
#include "objects/Gegner.h"
#include "objects/Munition.h"
#include "support/HeadlessGame.h"
#include "toolkit/Application.h"
#include "toolkit/KeyEvent.h"
#include "toolkit/MessBox.h"
#include "toolkit/ResMgr.h"
#include "toolkit/ToolkitObserver.h"

#ifndef QUORVAN_SOAK_PACK
#define QUORVAN_SOAK_PACK ""
#endif

namespace {

constexpr uint16_t kCaptionTextId[] = {7017, 7018, 7019, 7020, 7021};

struct Counts {
    uint64_t nPlayFrames = 0; // frames painted during play, past the caption, not paused
    uint64_t nPaints = 0;     // every Paint of the game window
    uint64_t nLevelsCleared = 0;
    uint64_t nLivesLost = 0;
    uint64_t nGameOvers = 0;
    uint64_t nBoxes = 0;
    uint64_t nDecisions = 0;
    int32_t nBestLevel = 0;
    int32_t nBestScore = 0;
};

// The game window with a frame counter: the game itself is untouched.
class SoakWindow : public MyWindow {
public:
    SoakWindow(ResMgr* pMgr, Counts& rCounts) : MyWindow(nullptr, pMgr), mrCounts(rCounts) {}
    void Paint(const Rectangle& rRect) override {
        ++mrCounts.nPaints;
        if (bGameRunning && !bDialogRunning && !bPaused && !bLevelCaption)
            ++mrCounts.nPlayFrames;
        MyWindow::Paint(rRect);
    }

private:
    Counts& mrCounts;
};

// Sorts the message boxes by their texts: "TEXT_A N TEXT_B" for a cleared level and for a lost life.
class BoxCounter : public ToolkitObserver {
public:
    BoxCounter(const std::map<uint16_t, std::string>& rTexts, Counts& rCounts) : mrCounts(rCounts) {
        for (uint16_t nId : kCaptionTextId) {
            auto it = rTexts.find(nId);
            maTexts[nId] = it == rTexts.end() ? std::string() : it->second;
        }
    }
    void OnBoxExecute(const MessBox& rBox) override {
        ++mrCounts.nBoxes;
        const std::string& rText = rBox.GetMessText().str();
        if (Around(rText, maTexts[7017], maTexts[7018]))
            ++mrCounts.nLevelsCleared;
        else if (Around(rText, maTexts[7019], maTexts[7020]))
            ++mrCounts.nLivesLost;
        else if (rText == maTexts[7021]) {
            ++mrCounts.nLivesLost;
            ++mrCounts.nGameOvers;
        }
    }

private:
    // rText is rBefore, a decimal number, rAfter.
    static bool Around(const std::string& rText, const std::string& rBefore, const std::string& rAfter) {
        if (rText.size() <= rBefore.size() + rAfter.size() ||
            rText.compare(0, rBefore.size(), rBefore) != 0 ||
            rText.compare(rText.size() - rAfter.size(), rAfter.size(), rAfter) != 0)
            return false;
        for (size_t i = rBefore.size(); i < rText.size() - rAfter.size(); ++i)
            if (rText[i] < '0' || rText[i] > '9')
                return false;
        return true;
    }
    std::map<uint16_t, std::string> maTexts;
    Counts& mrCounts;
};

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

    void QueueTurn(uint32_t nWaitMs) {
        mrBackend.QueueWait(nWaitMs);
        mrBackend.QueueCall([this] { Turn(); });
    }

    void Fail(const std::string& rWhat) {
        if (maFailure.empty())
            maFailure = rWhat + " (after " + std::to_string(mrCounts.nPlayFrames) + " play frames, turn " +
                        std::to_string(mrCounts.nDecisions) + ")";
    }

    // What must hold between any two events, whatever the player did.
    void CheckState() {
        const MyWindow& w = mrWin;
        if (w.nLives < 0 || w.nLives > 1000)
            Fail("lives out of range: " + std::to_string(w.nLives));
        if (w.nLevel < 1)
            Fail("level below 1: " + std::to_string(w.nLevel));
        if (w.nScore < 0)
            Fail("negative score: " + std::to_string(w.nScore));
        if (w.nFrameTimeout < 1)
            Fail("frame period below 1 ms: " + std::to_string(w.nFrameTimeout));
        if (w.nScreen < 1 || w.nScreen > 3)
            Fail("screen out of range: " + std::to_string(w.nScreen));
        if (w.pMunition->Count() > 5)
            Fail("more than five rockets: " + std::to_string(w.pMunition->Count()));
        const Fighter& f = *w.pFighter;
        if (f.aPos.X() < 0 || f.aPos.X() > f.nMaxX)
            Fail("ship off the field at x " + std::to_string(f.aPos.X()));
        if (w.nLevel > mrCounts.nBestLevel)
            mrCounts.nBestLevel = w.nLevel;
        if (w.nScore > mrCounts.nBestScore)
            mrCounts.nBestScore = w.nScore;
    }

    void Turn() {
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
    void AnswerBox(MessBox& rBox) {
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

    void IntroTurn() {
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
    void RandomNoise() {
        static constexpr uint16_t kKeys[] = {KEY_LEFT,      KEY_RIGHT,    KEY_UP,     KEY_DOWN,   KEY_SPACE,
                                             KEY_ADD,       KEY_SUBTRACT, KEY_RETURN, KEY_ESCAPE, KEY_TAB,
                                             KEY_BACKSPACE, KEY_L,        KEY_P,      KEY_A,      KEY_Z,
                                             KEY_0,         KEY_F1,       KEY_F11};
        const Point aAnywhere(int32_t(Below(kFieldWidth + 200)) - 100,
                              int32_t(Below(kFieldHeight + 200)) - 100);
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
    int32_t PredictX(const Gegner& rG, int32_t nX, int32_t nMinX, int32_t nMaxX, int32_t nMoves) const {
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
    int32_t AimX() const {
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
    int32_t DodgeDirection() const {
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

    void PlayTurn() {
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
                    mrBackend.QueueClick(&w,
                                         Point(int32_t(Below(kFieldWidth)), int32_t(Below(kFieldHeight))));
            }
        }
        // Mostly one frame per turn; sometimes several, sometimes a part of one.
        if (Chance(10))
            nWait = 1 + Below(uint32_t(w.nFrameTimeout) * 5);
        QueueTurn(std::max<uint32_t>(1, nWait));
    }

    HeadlessBackend& mrBackend;
    SoakWindow& mrWin;
    std::mt19937_64 maRandom;
    uint64_t mnFrames;
    Counts& mrCounts;
    std::string maFailure;
};

int Usage(const char* pWhy) {
    std::fprintf(stderr, "quorvan-soak: %s\nusage: quorvan-soak [--frames N] [--seed S] [--pack DIR]\n",
                 pWhy);
    return 2;
}

bool ParseNumber(const char* p, uint64_t& rValue) {
    char* pEnd = nullptr;
    if (!p || !*p || *p == '-')
        return false;
    rValue = std::strtoull(p, &pEnd, 10);
    return *pEnd == '\0';
}

} // namespace

int main(int argc, char** argv) {
    uint64_t nFrames = 200000;
    uint64_t nSeed = std::random_device{}();
    std::string aPack = QUORVAN_SOAK_PACK;
    for (int i = 1; i < argc; ++i) {
        const std::string aArg = argv[i];
        const char* pValue = i + 1 < argc ? argv[i + 1] : nullptr;
        if (aArg == "--frames" && ParseNumber(pValue, nFrames))
            ++i;
        else if (aArg == "--seed" && ParseNumber(pValue, nSeed))
            ++i;
        else if (aArg == "--pack" && pValue)
            aPack = argv[++i];
        else
            return Usage(("bad argument '" + aArg + "'").c_str());
    }
    std::printf("soak: seed %llu, %llu play frames (replay: quorvan-soak --frames %llu --seed %llu)\n",
                (unsigned long long)nSeed, (unsigned long long)nFrames, (unsigned long long)nFrames,
                (unsigned long long)nSeed);
    std::fflush(stdout);

    std::string aError;
    std::unique_ptr<ResMgr> pMgr = OpenGamePack(aPack, "en", aError);
    if (!pMgr) {
        std::fprintf(stderr, "quorvan-soak: %s\n", aError.c_str());
        return 1;
    }
    // The game draws rand() from a clock-seeded generator; the seed covers the first level too.
    std::srand(unsigned(nSeed));

    Counts aCounts;
    BoxCounter aBoxes(pMgr->GetStrings(), aCounts);
    HeadlessGame aGame(&aBoxes);
    HeadlessBackend& aBackend = aGame.Backend();
    SoakWindow* pWin = aGame.Open(new SoakWindow(pMgr.release(), aCounts));
    Player aPlayer(aBackend, *pWin, nSeed, nFrames, aCounts);
    aPlayer.Begin();
    aBackend.RunSteps();

    int nStatus = 0;
    if (!aPlayer.GetFailure().empty()) {
        std::fprintf(stderr, "quorvan-soak: seed %llu: %s\n", (unsigned long long)nSeed,
                     aPlayer.GetFailure().c_str());
        nStatus = 1;
    } else if (MessBox::GetExecuting() || Application::IsQuitting()) {
        std::fprintf(stderr, "quorvan-soak: seed %llu: the run stopped with a message box open\n",
                     (unsigned long long)nSeed);
        nStatus = 1;
    }
    // The window's own close button ends the game; it deletes itself and everything it owns.
    Application::ResetQuit();
    aBackend.QueueClose(pWin);
    aBackend.QueueWait(1);
    aBackend.RunSteps();
    if (!Application::GetTopLevelWindows().empty()) {
        std::fprintf(stderr, "quorvan-soak: seed %llu: the game window outlived its close request\n",
                     (unsigned long long)nSeed);
        nStatus = 1;
    }

    std::printf(
        "soak: %llu play frames (%llu paints, %llu turns), %llu levels cleared, %llu lives lost, "
        "%llu game overs, %llu boxes, best level %d, best score %d, %llu virtual s\n",
        (unsigned long long)aCounts.nPlayFrames, (unsigned long long)aCounts.nPaints,
        (unsigned long long)aCounts.nDecisions, (unsigned long long)aCounts.nLevelsCleared,
        (unsigned long long)aCounts.nLivesLost, (unsigned long long)aCounts.nGameOvers,
        (unsigned long long)aCounts.nBoxes, aCounts.nBestLevel, aCounts.nBestScore,
        (unsigned long long)(aBackend.GetElapsedMs() / 1000));
    if (nStatus == 0 && nFrames >= 20000 &&
        (aCounts.nLevelsCleared == 0 || aCounts.nLivesLost == 0 || aCounts.nGameOvers == 0)) {
        std::fprintf(
            stderr,
            "quorvan-soak: seed %llu: the run did not span cleared levels, lost lives and game overs\n",
            (unsigned long long)nSeed);
        nStatus = 1;
    }
    return nStatus;
}
