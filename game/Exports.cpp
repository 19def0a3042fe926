// The plug-in's only exported symbols. Everything else in the library is hidden.
#include <cstring>
#include <type_traits>

#include "game/MyWindow.h"
#include "game/PluginInterface.h"

#define QUORVAN_EXPORT extern "C" __attribute__((visibility("default")))

// Opens the game window; it shows itself and destroys itself when the player closes it.
QUORVAN_EXPORT void StartQuorvan(Window* pParent, ResMgr* pResMgr) {
    MyWindow* pWin = new MyWindow(pParent, pResMgr);
    pWin->Show(TRUE);
}

// A new build stamp record; the bytes behind each terminator are zero.
QUORVAN_EXPORT VersionRecord* GetVersionInfo() {
    VersionRecord* pRecord = new VersionRecord{};
    std::strcpy(pRecord->aBuildTime, "19:16:54");
    std::strcpy(pRecord->aBuildDate, "Mar  9 2000");
    std::strcpy(pRecord->aUpdateNo, "569");
    pRecord->cMinorLetter = 'a';
    std::strcpy(pRecord->aBuildNo, "4955");
    return pRecord;
}

// The entry points have the types the host calls them by.
static_assert(std::is_same_v<decltype(&StartQuorvan), StartQuorvanFn>);
static_assert(std::is_same_v<decltype(&GetVersionInfo), GetVersionInfoFn>);
