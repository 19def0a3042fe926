// The quorvan page's program: opens the resource pack preloaded into the page's file system, picks the
// language (?lang=xx in the address, else the browser's), starts the game linked into the page and runs
// the toolkit's loop on the web backend until the game window is gone.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "backend/Backend.h"
#include "backend/BackendTable.h"
#include "game/PluginInterface.h"
#include "game/ResourceIds.h"
#include "host/web/WebLanguage.h"
#include "toolkit/Application.h"
#include "toolkit/ResMgr.h"
#include "toolkit/ResPack.h"
#include "toolkit/SoundBoard.h"

// The plug-in's entry point, linked into the page.
extern "C" void StartQuorvan(Window* pParent, ResMgr* pResMgr);
static_assert(std::is_same_v<decltype(&StartQuorvan), StartQuorvanFn>);

// The page side, in library_page.js.
extern "C" {
// The wanted languages, one per line, best first; to be freed with free.
char* qv_page_languages();
// Tells the page how the game is: "running", "failed" (with the reason) or "ended".
void qv_page_state(const char* pState, const char* pText);
}

namespace {

constexpr const char* kPackDir = "/pack";

} // namespace

int main() {
    char* pWanted = qv_page_languages();
    const std::string aLang = PickLanguage(pWanted ? pWanted : "", respack::ListLanguages(kPackDir));
    std::free(pWanted);

    std::vector<std::string> aErrors;
    std::unique_ptr<ResMgr> pMgr = ResMgr::OpenPack(kPackDir, aLang, GameResources(), aErrors);
    if (!pMgr) {
        const std::string aWhy = aErrors.empty() ? "cannot be opened" : aErrors.front();
        std::fprintf(stderr, "quorvan: broken resource pack %s: %s\n", kPackDir, aWhy.c_str());
        qv_page_state("failed", ("broken resource pack: " + aWhy).c_str());
        return 1;
    }
    std::string aError;
    std::unique_ptr<Backend> pBackend = CreateBackend("web", BackendConfig(), aError);
    if (!pBackend) {
        std::fprintf(stderr, "quorvan: %s\n", aError.c_str());
        qv_page_state("failed", aError.c_str());
        return 1;
    }
    Application::SetBackend(pBackend.get());
    if (!pMgr->GetSounds().empty() && !SoundBoard::SetSounds(pMgr->GetSounds(), aError))
        std::fprintf(stderr, "quorvan: no sound: %s; the game plays silent\n", aError.c_str());
    qv_page_state("running", aLang.c_str());
    StartQuorvan(nullptr, pMgr.release());
    Application::Execute();
    Application::SetBackend(nullptr);
    qv_page_state("ended", "");
    return 0;
}
