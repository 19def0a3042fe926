// The quorvan program: reads its options, opens the resource pack, loads the game plug-in from its own
// installation and runs the game, in a window or headless from a script.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "backend/BackendTable.h"
#include "game/ResourceIds.h"
#include "host/EndWatch.h"
#include "host/LoopStats.h"
#include "host/Options.h"
#include "host/PluginLoader.h"
#include "host/Replay.h"
#include "host/Script.h"
#include "host/ScriptRunner.h"
#include "host/Settings.h"
#include "host/StartUp.h"
#include "src/Backend.h"
#include "toolkit/Application.h"
#include "toolkit/EdgeRules.h"
#include "toolkit/Language.h"
#include "toolkit/ResMgr.h"
#include "toolkit/VolumeScale.h"

#ifndef QUORVAN_VERSION
#define QUORVAN_VERSION "unknown"
#endif

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// Every message ends here or in a pack problem line: what came from outside in it (a folder from the
// command line, a word or file name from a pack) is shown with PrintableText, so that no byte of it
// can cut the line short or act on the terminal. Its parts from outside are cut already (ShownValue,
// ShownPath); a reason from elsewhere (a pack's problem line) is held to kShownLineBytes with the rest.
int Fail(const std::string& rMessage, int nStatus = kExitFailure) {
    std::fprintf(stderr, "quorvan: %s\n", PrintableText(rMessage, kShownLineBytes).c_str());
    return nStatus;
}

int UsageError(const std::string& rMessage) {
    return Fail(rMessage + " (try --help)", kExitUsage);
}

// Opens /dev/null on any of the descriptors 0 to 2 that is closed, so that no file the program opens
// later takes its place (a shot must never receive the log). Returns whether standard output was open.
bool FillClosedStandardDescriptors() {
    bool bStdoutOpen = true;
    for (int nFd = 0; nFd <= 2; ++nFd) {
        if (fcntl(nFd, F_GETFD) != -1 || errno != EBADF)
            continue;
        if (nFd == 1)
            bStdoutOpen = false;
        const int nNull = open("/dev/null", nFd == 0 ? O_RDONLY : O_WRONLY);
        if (nNull >= 0 && nNull != nFd) {
            dup2(nNull, nFd);
            close(nNull);
        }
    }
    return bStdoutOpen;
}

int StdoutFailed(const Options& rOptions, int nErr) {
    return Fail(std::string(rOptions.eMode == Options::Mode::Headless
                                ? "cannot write the log to standard output: "
                                : "cannot write to standard output: ") +
                std::strerror(nErr));
}

bool HasEnv(const char* pName) {
    const char* pValue = std::getenv(pName);
    return pValue && *pValue;
}

bool LoadPlugin(PluginLoader& rLoader, std::string& rError) {
    std::string aPath;
    return PluginLoader::GetDefaultPath(aPath, rError) && rLoader.Load(aPath, rError);
}

int PrintVersion() {
    PluginLoader aLoader;
    std::string aError;
    if (!LoadPlugin(aLoader, aError))
        return Fail(aError);
    VersionStamp aStamp;
    if (!aLoader.GetVersion(aStamp, aError))
        return Fail(aError);
    std::printf("quorvan %s\n", QUORVAN_VERSION);
    std::printf("plug-in %s: built %s %s, update %s, minor version %s, build %s\n", aLoader.GetPath().c_str(),
                PrintableText(aStamp.aBuildDate).c_str(), PrintableText(aStamp.aBuildTime).c_str(),
                PrintableText(aStamp.aUpdateNo).c_str(),
                PrintableText(std::string(1, aStamp.cMinorLetter)).c_str(),
                PrintableText(aStamp.aBuildNo).c_str());
    return 0;
}

// Picks the pack folder and the language by ChooseLanguage: the one asked for (--lang, else the locale),
// else its base language, else English. An explicit --lang that the pack has neither in nor in its base
// is refused; a locale language the pack lacks gives English.
// rBases: the folder of the installed packs, where a pack's "base NAME" line finds NAME.
int ChooseResources(const Options& rOptions, std::string& rDir, std::string& rLang, std::string& rBases) {
    std::string aError;
    std::string aDefault;
    if (!PluginLoader::GetDefaultPackDir(aDefault, aError) && rOptions.aResources.empty())
        return Fail(aError);
    rBases = aDefault.empty() ? std::string() : std::filesystem::path(aDefault).parent_path().string();
    rDir = rOptions.aResources.empty() ? aDefault : rOptions.aResources;
    const bool bExplicit = !rOptions.aLang.empty();
    const std::string aWanted = bExplicit ? rOptions.aLang : EnvironmentLanguage();
    const LanguageChoice aChoice = ChoosePackLanguage(rDir, {aWanted}, rBases);
    rLang = aChoice.aLang;
    if (bExplicit && !aChoice.bFound) {
        // A pack folder that is not there, or cannot be listed, is reported when the pack is opened, in
        // the asked language.
        std::error_code aErr;
        DIR* pDir = std::filesystem::is_directory(rDir, aErr) ? opendir(rDir.c_str()) : nullptr;
        if (pDir)
            closedir(pDir);
        if (!pDir) {
            rLang = aWanted;
            return 0;
        }
        const std::string aBase = BaseLanguage(aWanted);
        return UsageError("--lang " + ShownValue(aWanted) + ": the resource pack " + ShownPath(rDir) +
                          " has no strings." + ShownValue(aWanted) + ".txt" +
                          (aBase != aWanted ? " or strings." + aBase + ".txt" : std::string()));
    }
    return 0;
}

int CheckResources(const std::string& rDir, const std::string& rLang, const std::string& rBases) {
    std::vector<std::string> aErrors;
    std::vector<std::string> aWarnings;
    std::unique_ptr<ResMgr> pMgr =
        ResMgr::OpenPack(rDir, rLang, GameResources(), aErrors, &aWarnings, rBases);
    // The pack's lines name its folder, which may be as long as the command line allows.
    for (const std::string& r : aWarnings)
        std::printf("%s\n", PrintableText(r, kShownLineBytes).c_str());
    if (!pMgr) {
        for (const std::string& r : aErrors)
            std::printf("%s\n", PrintableText(r, kShownLineBytes).c_str());
        if (aErrors.empty())
            std::printf("%s: the pack cannot be opened\n", ShownPath(rDir).c_str());
        return Fail("resource pack " + ShownPath(rDir) + " (" + rLang +
                    "): " + std::to_string(std::max<size_t>(aErrors.size(), 1)) + " problem(s)");
    }
    std::printf("quorvan: resource pack %s (%s) is OK: %zu texts, %zu bitmaps%s\n", ShownPath(rDir).c_str(),
                rLang.c_str(), pMgr->GetStrings().size(), pMgr->GetBitmaps().size(),
                aWarnings.empty() ? "" : (", " + std::to_string(aWarnings.size()) + " warning(s)").c_str());
    return 0;
}

// Makes the folder of --out with its parents; 0, or Fail's status with the reason.
int MakeOutFolder(const std::string& rDir) {
    std::error_code aErr;
    std::filesystem::create_directories(rDir, aErr);
    if (aErr || !std::filesystem::is_directory(rDir))
        return Fail("--out " + ShownPath(rDir) + ": cannot make the output folder" +
                    (aErr ? ": " + aErr.message() : ""));
    return 0;
}

// Checks the script and its output folder before anything runs: a bad line is a usage error.
int PrepareScript(const Options& rOptions, Script& rScript, std::string& rOutDir) {
    std::string aError;
    if (!LoadScript(rOptions.aScript, rScript, aError)) {
        std::fprintf(stderr, "%s\n", aError.c_str()); // a ScriptMessage: shown escaped already
        return kExitUsage;
    }
    rOutDir = rOptions.aOutDir.empty() ? "." : rOptions.aOutDir;
    bool bShots = false;
    for (const ScriptCommand& r : rScript.aCommands)
        bShots = bShots || r.eKind == ScriptCommand::Kind::Shot;
    if (!bShots)
        return 0;
    if (const int nFailed = MakeOutFolder(rOutDir))
        return nFailed;
    for (const ScriptCommand& r : rScript.aCommands) {
        std::string aPath, aWhy;
        if (r.eKind == ScriptCommand::Kind::Shot && !ResolveShotPath(rOutDir, r.aName, aPath, aWhy)) {
            const std::string aMessage = "shot name '" + PrintableText(r.aName) + "' " + aWhy;
            std::fprintf(stderr, "%s\n", ScriptMessage(rScript.aFile, r.nLine, aMessage).c_str());
            return kExitUsage;
        }
    }
    return 0;
}

// The player's choices for this run, from the command line.
PlaySettings GetPlaySettings(const Options& rOptions) {
    PlaySettings aSettings;
    aSettings.nVolume = AmplitudeOfVolume(rOptions.nVolume);
    aSettings.bMute = rOptions.bMute;
    return aSettings;
}

// The folder of a headless replay's shots, made when asked for: --out DIR (a shot at each of the
// journal's checksums), or the current folder for --shot-every alone.
int PrepareReplayShots(const Options& rOptions, std::string& rOutDir) {
    rOutDir = rOptions.aOutDir;
    return rOutDir.empty() ? 0 : MakeOutFolder(rOutDir);
}

int Run(const Options& rCommandLine, const KeptSettings& rKept) {
    // Made first, so that it outlives the backend and the plug-in: their teardown is what it bounds.
    EndWatch aEndWatch;
    std::string aDir, aLang, aBases, aError;
    // A replay plays in the language it was recorded in.
    RunJournal aJournal;
    Options rOptions = rCommandLine;
    if (!rCommandLine.aReplay.empty()) {
        if (!aJournal.ReadReplay(rCommandLine.aReplay, aError))
            return Fail(aError);
        rOptions.aLang = aJournal.GetReplayLanguage();
    }
    if (int nStatus = ChooseResources(rOptions, aDir, aLang, aBases))
        return nStatus;
    if (rOptions.eMode == Options::Mode::CheckResources)
        return CheckResources(aDir, aLang, aBases);

    Script aScript;
    std::string aOutDir;
    if (rOptions.eMode == Options::Mode::Headless) {
        if (int nStatus = aJournal.IsReplay() ? PrepareReplayShots(rOptions, aOutDir)
                                              : PrepareScript(rOptions, aScript, aOutDir))
            return nStatus;
    }

    PluginLoader aLoader;
    if (!LoadPlugin(aLoader, aError))
        return Fail(aError);
    // The pack is read before the window system is opened, on the program's only thread: opening the
    // display may start a session bus helper (fork and exec), and a child forked while another thread
    // held a lock (of the allocator, of stdio) can wait for it forever, and the program with it.
    std::unique_ptr<ResMgr> pMgr = OpenGamePack(aDir, aLang, aError, "see --check-resources", aBases);
    if (!pMgr)
        return Fail(aError);
    JournalIdentity aHere;
    if (!rOptions.aRecord.empty() || aJournal.IsReplay()) {
        VersionStamp aStamp;
        if (!aLoader.GetVersion(aStamp, aError))
            return Fail(aError);
        aHere = {BuildIdentity(QUORVAN_VERSION, aStamp), PackIdentity(*pMgr), aLang, ""};
    }

    // A script runs on the headless backend; a game to play, in a window of the sdl backend.
    const bool bHeadless = rOptions.eMode == Options::Mode::Headless;
    BackendConfig aConfig;
    aConfig.nStartTimeOfDayMs = rOptions.nClockMs;
    aConfig.nScale = int32_t(rOptions.nScale);
    aConfig.bFullscreen = rOptions.bFullscreen;
    // The windows' icon lies in the data folder beside the packs; a tree laid out without it has none.
    std::error_code aIconErr;
    if (const std::filesystem::path aIcon = std::filesystem::path(aBases).parent_path() / "icon.png";
        !aBases.empty() && std::filesystem::is_regular_file(aIcon, aIconErr))
        aConfig.aIconPath = aIcon.string();
    std::unique_ptr<Backend> pBackend = CreateBackend(bHeadless ? "headless" : "sdl", aConfig, aError);
    if (!pBackend && bHeadless)
        return Fail(aError);
    if (!pBackend)
        return Fail("cannot open a window: " + aError + "; without a display, run --headless --script FILE");

    Backend* pLoopBackend =
        aJournal.Wrap(*pBackend, rOptions.aRecord, aHere, bHeadless, aOutDir, rOptions.nShotEvery, aError);
    if (!pLoopBackend)
        return Fail(aError);
    if (const std::string aNote = aJournal.GetPictureNote(); !aNote.empty())
        std::fprintf(stderr, "quorvan: %s\n", aNote.c_str());
    const auto EndJournal = [&aJournal] {
        aJournal.Ended();
    };

    int nStatus = 0;
    if (bHeadless) {
        // A headless replay logs as a script run does, with a script of no lines.
        ScriptSteps* pScripted = ScriptRunner::GetScriptSteps(*pBackend);
        if (!pScripted)
            return Fail(std::string("the ") + pBackend->GetName() + " backend cannot run scripts");
        ScriptRunner aRunner(*pScripted, aScript, aOutDir, rOptions.bTrace, stdout);
        aRunner.SetSoundLog(rOptions.bSoundLog);
        aRunner.SetClockOrigin(aJournal.GetClockOrigin());
        Application::SetBackend(pLoopBackend);
        PlayGame(
            GetPlaySettings(rOptions), std::move(pMgr), aLoader.GetStart(), &aRunner,
            [&aRunner] { aRunner.Begin(); }, EndJournal);
        nStatus = aRunner.Finish();
        Application::SetBackend(nullptr);
        if (!aJournal.Finish(aError) && nStatus == 0)
            nStatus = Fail(aError);
        return nStatus;
    }
    Application::SetBackend(pLoopBackend);
    // QUORVAN_STATS=FILE: loop statistics for performance measurements (host/LoopStats.h).
    LoopStats aStats;
    const bool bStats = HasEnv("QUORVAN_STATS");
    if (bStats && !aStats.Open(std::getenv("QUORVAN_STATS"), aError)) {
        Application::SetBackend(nullptr);
        return Fail(aError);
    }
    // The statistics as soon as the loop has returned, before the windows go: closing them talks to the
    // display server, which may have stopped answering; from then on the teardown is bounded (a
    // journal is finished after it, as it records to the end).
    PlayGame(GetPlaySettings(rOptions), std::move(pMgr), aLoader.GetStart(), bStats ? &aStats : nullptr, {},
             [&] {
                 EndJournal();
                 WriteKeptSettings(rKept, rCommandLine, pBackend->WasFullscreen());
                 if (bStats && !aStats.Write(aError))
                     nStatus = Fail(aError);
                 aEndWatch.Arm(nStatus);
             });
    Application::SetBackend(nullptr);
    if (!aJournal.Finish(aError) && nStatus == 0)
        nStatus = Fail(aError);
    return nStatus;
}

} // namespace

int main(int argc, char** argv) {
    const bool bStdoutOpen = FillClosedStandardDescriptors();
    std::vector<std::string> aArgs(argv + (argc > 0 ? 1 : 0), argv + argc);
    Options aOptions;
    std::string aError;
    if (!ParseOptions(aArgs, aOptions, aError))
        return UsageError(aError);
    // A game in a window starts from the settings kept by the last one, under the command line.
    const KeptSettings aKept = ReadKeptSettings(aArgs, aOptions);
    const bool bWritesStdout = aOptions.eMode != Options::Mode::Play;
    if (bWritesStdout && !bStdoutOpen)
        return StdoutFailed(aOptions, EBADF);
    int nStatus = 0;
    try {
        switch (aOptions.eMode) {
        case Options::Mode::Help:
            std::fputs(GetHelpText().c_str(), stdout);
            break;
        case Options::Mode::Version:
            nStatus = PrintVersion();
            break;
        default:
            nStatus = Run(aOptions, aKept);
            break;
        }
    } catch (const std::exception& rEx) {
        return Fail(std::string("stopped: ") + rEx.what());
    }
    // What went to standard output must have got there: a full disk or a closed pipe is a failure. The
    // headless log is checked line by line and has said so already.
    errno = 0;
    if ((std::fflush(stdout) != 0 || std::ferror(stdout)) && nStatus == 0)
        return StdoutFailed(aOptions, errno ? errno : EIO);
    return nStatus;
}
