// quorvan-soak: a seeded random player drives the real game window on the headless backend, with the
// real resource pack, for a given number of play frames. It picks pilots, starts games, steers and aims
// at the formation (leading the target, as the formation marches while a rocket climbs), fires, pauses,
// fiddles with the speed keys, presses random keys and clicks anywhere, and answers every message box,
// in turns OK step, button click and key. Built with the sanitizers, any report ends the run; the game's
// own state is checked after every turn too.
//
// Usage: quorvan-soak [--frames N] [--seed S] [--pack DIR]
// Everything runs on the virtual clock and one generator seeded with S, so a seed replays exactly.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>

#include "SoakChecks.h"
#include "SoakPlayer.h"
#include "backend/headless/HeadlessBackend.h"
#include "support/HeadlessGame.h"
#include "toolkit/Application.h"
#include "toolkit/MessBox.h"
#include "toolkit/ResMgr.h"

#ifndef QUORVAN_SOAK_PACK
#define QUORVAN_SOAK_PACK ""
#endif

namespace {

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
