/*
 * Takes the game from choosing a language and opening its resource pack to running the loop and
 * clearing up. PlayGame passes the sounds on while it still owns the pack, then gives the pack to
 * the start function. Once the loop has returned, the end callback still finds the windows, then
 * the observer is removed and the remaining windows are deleted.
 */
#include "host/StartUp.h"

#include <cstdio>
#include <map>
#include <utility>

#include "game/ResourceIds.h"
#include "host/Options.h"
#include "toolkit/Application.h"
#include "toolkit/EdgeRules.h"
#include "toolkit/ResMgr.h"
#include "toolkit/ResPack.h"
#include "toolkit/SoundBoard.h"
#include "toolkit/Window.h"

namespace {

// Deletes every top-level window still alive (the game window and anything it left).
void DestroyTopLevelWindows() {
    // The list is fetched afresh each round, since deleting a window changes it. After the delete,
    // pWindow is only compared as an address.
    while (!Application::GetTopLevelWindows().empty()) {
        Window* pWindow = Application::GetTopLevelWindows().front();
        delete pWindow;
        const std::vector<Window*>& rLeft = Application::GetTopLevelWindows();
        if (!rLeft.empty() && rLeft.front() == pWindow)
            break; // the toolkit failed to forget it; never delete twice
    }
}

} // namespace

LanguageChoice ChooseFirstLanguage(const std::vector<std::string>& rWanted,
                                   const std::vector<std::string>& rHave) {
    // The player's order decides: with "fr", "de" wanted and "en", "de" present, "fr" finds
    // nothing and "de" is taken.
    for (const std::string& r : rWanted) {
        LanguageChoice aChoice = ChooseLanguage(r, rHave);
        if (aChoice.bFound)
            return aChoice;
    }
    return ChooseLanguage("", rHave);
}

LanguageChoice ChoosePackLanguage(const std::string& rDir, const std::vector<std::string>& rWanted,
                                  const std::string& rBases) {
    return ChooseFirstLanguage(rWanted, respack::ListPackLanguages(rDir, rBases));
}

std::unique_ptr<ResMgr> OpenGamePack(const std::string& rDir, const std::string& rLang, std::string& rError,
                                     const std::string& rMoreHint, const std::string& rBases) {
    std::vector<std::string> aErrors;
    std::unique_ptr<ResMgr> pMgr = ResMgr::OpenPack(rDir, rLang, GameResources(), aErrors, nullptr, rBases);
    if (!pMgr) {
        // The list of problems can be empty even on failure, hence the general text. Three
        // problems show the first and "(and 2 more)".
        rError = "broken resource pack " + PrintableText(rDir, kShownPathBytes) + ": " +
                 (aErrors.empty() ? "cannot be opened" : aErrors.front());
        if (aErrors.size() > 1)
            rError += " (and " + std::to_string(aErrors.size() - 1) + " more" +
                      (rMoreHint.empty() ? std::string() : "; " + rMoreHint) + ")";
    }
    return pMgr;
}

void HandOverSounds(const PlaySettings& rSettings, ResMgr& rMgr) {
    SoundBoard::SetVolume(rSettings.nVolume);
    SoundBoard::SetMuted(rSettings.bMute);
    std::map<uint16_t, Sound> aSounds = rMgr.TakeSounds();
    std::string aWhy;
    // A pack without sounds is not an error and prints nothing.
    if (!aSounds.empty() && !SoundBoard::SetSounds(std::move(aSounds), aWhy))
        std::fprintf(stderr, "quorvan: no sound: %s; the game plays silent\n", aWhy.c_str());
}

void PlayGame(const PlaySettings& rSettings, std::unique_ptr<ResMgr> pMgr, StartQuorvanFn pStart,
              ToolkitObserver* pWatcher, const std::function<void()>& rStarted,
              const std::function<void()>& rEnded) {
    Application::SetObserver(pWatcher);
    HandOverSounds(rSettings, *pMgr);
    // release gives up ownership and leaves pMgr null, so the sounds must be taken before this.
    pStart(nullptr, pMgr.release());
    // Calling an empty std::function throws, so both callbacks are tested first.
    if (rStarted)
        rStarted();
    Application::Execute();
    if (rEnded)
        rEnded();
    // Taken off before the windows go, so the observer hears nothing of their destruction.
    Application::SetObserver(nullptr);
    DestroyTopLevelWindows();
}
