#pragma once
// The game's one start-up, shared by the quorvan program (host/main.cpp) and the page
// (host/web/WebMain.cpp): the pack's language, the pack, the sounds, the game's start and the loop.
// Each host adds around it only what is its own: the program its command line, the plug-in it loads
// and scripted runs; the page the browser's languages and the state it shows.
//
// A start goes: ChoosePackLanguage, OpenGamePack, the host makes its backend and sets it on the
// Application, PlayGame, the host unsets the backend.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/PluginInterface.h"
#include "toolkit/Language.h"

class ResMgr;
class ToolkitObserver;

// How the player wants this run. The host fills it before the start-up reads it: the program from its
// command line, the page with the defaults. This is where settings kept from one run to the next meet
// the run's own: they are read into it first, and the command line then wins for its run.
struct PlaySettings {
    int32_t nVolume = 100; // 0 to 100
    bool bMute = false;    // start muted (M toggles it in the game)
};

// The language to open the pack in: the first of rWanted (best first) that rHave holds, itself or by
// its base language (ChooseLanguage); kDefaultLanguage, not found, when rHave holds none of them.
LanguageChoice ChooseFirstLanguage(const std::vector<std::string>& rWanted,
                                   const std::vector<std::string>& rHave);
// The same against the languages of the pack in the folder rDir, with those of the base packs it stands
// on (found in rBases, as for OpenGamePack).
LanguageChoice ChoosePackLanguage(const std::string& rDir, const std::vector<std::string>& rWanted,
                                  const std::string& rBases = "");

// Opens the pack in the folder rDir in the language rLang, checked against every text, bitmap and sound
// the game uses. Null when it is broken, with one line in rError: "broken resource pack DIR: PROBLEM"
// (DIR as ShownPath shows it),
// and " (and N more; rMoreHint)" when it has more problems than the first (" (and N more)" without a
// hint). rMoreHint tells where the host lists them all. A pack with a "base NAME" line is opened over
// the pack NAME of the folder rBases (empty: of the folder that holds rDir).
std::unique_ptr<ResMgr> OpenGamePack(const std::string& rDir, const std::string& rLang, std::string& rError,
                                     const std::string& rMoreHint = "", const std::string& rBases = "");

// Sets the sound board to rSettings' volume and mute, and moves the pack's sounds to the backend (the
// pack keeps none: the game plays them only through the sound board). Without an audio device the game
// plays silent, which one line on stderr says; it never stops the game. The backend must be set.
void HandOverSounds(const PlaySettings& rSettings, ResMgr& rMgr);

// Plays the game on the Application's backend: sets pWatcher (may be null) as the toolkit's observer,
// hands over the sounds, starts the game with pStart (which takes pMgr), runs rStarted (the host's own first
// step, such as a script's first line) and turns the loop until the game window is gone or the backend
// stops. pWatcher is what follows the run as a whole (a script runner, loop statistics, a journal of the
// run): it sees the game from its first window on and is taken off once the loop has returned. Every
// top-level window still there is then destroyed, so that nothing made by the game outlives this (the
// program unloads the plug-in next).
// rEnded runs once the loop has returned, while the game's windows are still there (a journal notes
// the game window's last picture).
void PlayGame(const PlaySettings& rSettings, std::unique_ptr<ResMgr> pMgr, StartQuorvanFn pStart,
              ToolkitObserver* pWatcher = nullptr, const std::function<void()>& rStarted = {},
              const std::function<void()>& rEnded = {});
