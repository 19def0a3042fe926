#pragma once
// What the soak run counts and checks: the game window with a frame counter, the message boxes sorted by
// their texts, and what must hold of the game's state between any two events.
#include <cstdint>
#include <map>
#include <string>

#include "game/MyWindow.h"
#include "toolkit/MessBox.h"
#include "toolkit/ToolkitObserver.h"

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

// What must hold between any two events, whatever the player did: the first fault found, or empty.
// Notes the best level and score reached in rCounts.
std::string FirstStateFault(const MyWindow& w, Counts& rCounts);
