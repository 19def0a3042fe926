/*
 * Checks the game window's state for the soak player, which asks before every turn and ends the
 * run on a non-empty answer. Each broken range hands a message to one lambda, and the best level
 * and score are updated on the way out.
 */
#include "SoakChecks.h"

#include <string>

#include "objects/Fighter.h"
#include "objects/Munition.h"

std::string FirstStateFault(const MyWindow& w, Counts& rCounts) {
    std::string aFault;
    // Keeps just the first message, so the order of the checks decides which fault is reported
    // when several hold.
    auto Note = [&aFault](const std::string& rWhat) {
        if (aFault.empty())
            aFault = rWhat;
    };
    if (w.nLives < 0 || w.nLives > 1000)
        Note("lives out of range: " + std::to_string(w.nLives));
    if (w.nLevel < 1)
        Note("level below 1: " + std::to_string(w.nLevel));
    if (w.nScore < 0)
        Note("negative score: " + std::to_string(w.nScore));
    if (w.nFrameTimeout < 1)
        Note("frame period below 1 ms: " + std::to_string(w.nFrameTimeout));
    if (w.nScreen < 1 || w.nScreen > 3)
        Note("screen out of range: " + std::to_string(w.nScreen));
    if (w.pMunition->Count() > 5)
        Note("more than five rockets: " + std::to_string(w.pMunition->Count()));
    const Fighter& f = *w.pFighter;
    if (f.aPos.X() < 0 || f.aPos.X() > f.nMaxX)
        Note("ship off the field at x " + std::to_string(f.aPos.X()));
    // Reached even after a fault, as no check returns early.
    if (w.nLevel > rCounts.nBestLevel)
        rCounts.nBestLevel = w.nLevel;
    if (w.nScore > rCounts.nBestScore)
        rCounts.nBestScore = w.nScore;
    return aFault;
}
