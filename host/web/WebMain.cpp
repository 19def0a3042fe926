// The quorvan page's program: the game's start-up (host/StartUp.h) with what is the browser's around
// it. The resource pack is preloaded into the page's file system, the language is the first of the
// address's ?lang=xx and the browser's languages that the pack has, the game is linked into the page,
// the pack's sounds are rendered from their effect text first, and the page is told how the game is.
// Every game is recorded (host/web/WebReplay.h); a journal the player chose plays back instead, in the
// language it was recorded in, at its recorded pace.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "backend/BackendTable.h"
#include "game/PluginInterface.h"
#include "host/Replay.h"
#include "host/StartUp.h"
#include "host/web/WebLanguage.h"
#include "host/web/WebReplay.h"
#include "host/web/WebSounds.h"
#include "src/Backend.h"
#include "toolkit/Application.h"
#include "toolkit/ResMgr.h"
#include "toolkit/ResPack.h"

// The page side, in library_page.js.
extern "C" {
// The wanted languages, one per line, best first; to be freed with free.
char* qv_page_languages();
// Tells the page how the game is: "running", "failed" (with the reason) or "ended"; after a replay,
// "replayed" with "" when it played whole and every checksum matched, else the line saying where it
// stopped and why.
void qv_page_state(const char* pState, const char* pText);
}

namespace {

constexpr const char* kPackDir = "/pack";

// The start failed: one line on the console, and the page shows why.
int Fail(const std::string& rMessage) {
    std::fprintf(stderr, "quorvan: %s\n", rMessage.c_str());
    qv_page_state("failed", rMessage.c_str());
    return 1;
}

} // namespace

int main() {
    std::string aReplay;
    const bool bReplay = FindPageReplay(aReplay);
    RunJournal aJournal;
    std::string aError;
    std::string aLang;
    if (bReplay) {
        if (aReplay.empty())
            return Fail("there is no replay to watch: choose a journal with \"Watch a replay\"");
        // A replay plays in the language it was recorded in.
        if (!aJournal.ReadReplay(aReplay, aError))
            return Fail(aError);
        aLang = aJournal.GetReplayLanguage();
    } else {
        char* pWanted = qv_page_languages();
        aLang = PickLanguage(pWanted ? pWanted : "", respack::ListLanguages(kPackDir));
        std::free(pWanted);
    }

    // The pack's sounds come as effect text: rendered here, as the desktop's pack tool renders them.
    std::vector<std::string> aSoundErrors;
    MakePackSounds(kPackDir, aSoundErrors);
    for (const std::string& rError : aSoundErrors)
        std::fprintf(stderr, "quorvan: %s; that sound stays silent\n", rError.c_str());

    std::unique_ptr<ResMgr> pMgr = OpenGamePack(kPackDir, aLang, aError);
    if (!pMgr)
        return Fail(aError);
    const JournalIdentity aHere = PageIdentity(*pMgr, aLang);
    std::unique_ptr<Backend> pBackend = CreateBackend("web", BackendConfig(), aError);
    if (!pBackend)
        return Fail(aError);
    Backend* pLoopBackend =
        aJournal.Wrap(*pBackend, bReplay ? "" : kPageJournal, aHere, false, "", 0, aError);
    if (!pLoopBackend)
        return Fail(aError);
    // A note, not a fault: on the console's plain log, where faults go to its errors, and for the page,
    // which says how the replay was checked when it ends.
    if (const std::string aNote = aJournal.GetPictureNote(); !aNote.empty()) {
        std::printf("quorvan: %s\n", aNote.c_str());
        SetPageReplayNote(aNote);
    }
    SetDownloadJournal(bReplay ? nullptr : &aJournal);
    Application::SetBackend(pLoopBackend);
    qv_page_state("running", aLang.c_str());
    PlayGame(PlaySettings(), std::move(pMgr), &StartQuorvan, nullptr, {}, [&aJournal] { aJournal.Ended(); });
    SetDownloadJournal(nullptr);
    Application::SetBackend(nullptr);
    std::string aMessage;
    const bool bPlayed = aJournal.Finish(aMessage);
    if (!bPlayed)
        std::fprintf(stderr, "quorvan: %s\n", aMessage.c_str());
    if (bReplay)
        qv_page_state("replayed", bPlayed ? "" : aMessage.c_str());
    else
        qv_page_state("ended", "");
    return bPlayed ? 0 : 1;
}
