// A plug-in that has its build stamp but not the entry that starts the game: the program must refuse it
// before calling anything in it.
#include <cstring>

#include "game/PluginInterface.h"

extern "C" __attribute__((visibility("default"))) VersionRecord* GetVersionInfo() {
    VersionRecord* pRecord = new VersionRecord{};
    std::strcpy(pRecord->aBuildTime, "00:00:00");
    std::strcpy(pRecord->aBuildDate, "Jan  1 2001");
    std::strcpy(pRecord->aUpdateNo, "1");
    pRecord->cMinorLetter = 'x';
    std::strcpy(pRecord->aBuildNo, "1");
    return pRecord;
}
