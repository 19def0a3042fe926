// Stand-in plug-ins for the host's tests, built in variants:
//   (default)                the fake game with both exports and a recognisable build stamp
//   FAKE_PLUGIN_NO_VERSION   lacks the export GetVersionInfo
//   FAKE_PLUGIN_PLANTED      announces on stderr as soon as it is loaded: it must never be
#include <cstdio>
#include <cstring>

#include "game/PluginInterface.h"
#include "tests/host/FakeGame.h"

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

#ifdef FAKE_PLUGIN_PLANTED
__attribute__((constructor)) static void AnnouncePlanted() {
    std::fputs("PLANTED PLUG-IN LOADED\n", stderr);
}
#endif

FAKE_EXPORT void StartQuorvan(Window* pParent, ResMgr* pResMgr) {
    new FakeGameWindow(pParent, pResMgr);
}

#ifndef FAKE_PLUGIN_NO_VERSION
FAKE_EXPORT VersionRecord* GetVersionInfo() {
    VersionRecord* pRecord = new VersionRecord;
    std::memset(pRecord, 0, sizeof *pRecord);
#ifdef FAKE_PLUGIN_PLANTED
    std::strcpy(pRecord->aBuildTime, "66:66:66");
    std::strcpy(pRecord->aBuildDate, "Planted");
#else
    std::strcpy(pRecord->aBuildTime, "01:02:03");
    std::strcpy(pRecord->aBuildDate, "Jan  2 2003");
#endif
    std::strcpy(pRecord->aUpdateNo, "77");
    pRecord->cMinorLetter = 'z';
    // A full field without its terminator: the host must stop at the field's end.
    std::memcpy(pRecord->aBuildNo, "12345", 5);
    return pRecord;
}
#endif
