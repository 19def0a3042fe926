#include "host/web/WebReplay.h"

#include <emscripten.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <system_error>

#include "game/PluginInterface.h"
#include "host/PluginLoader.h"
#include "host/Replay.h"

#ifndef QUORVAN_VERSION
#define QUORVAN_VERSION "unknown"
#endif

namespace fs = std::filesystem;

namespace {

RunJournal* gpDownloadJournal = nullptr;

// Writes the journal the page kept for watching (replay.js) into kReplayDir; without one asked for,
// makes no folder.
EM_JS(void, qv_replay_place, (), {
    var kept = Module.quorvanReplayKept;
    if (!kept)
        return;
    FS.mkdir('/replay');
    if (kept.name)
        FS.writeFile('/replay/' + kept.name, kept.bytes);
    Module.quorvanReplayKept = null;
});

EM_JS(void, qv_replay_note, (const char* pNote), {
    if (Module.quorvanReplay)
        Module.quorvanReplay.note = UTF8ToString(pNote);
});

std::string RecordField(const char* p, size_t nWidth) {
    return std::string(p, strnlen(p, nWidth));
}

} // namespace

bool FindPageReplay(std::string& rName) {
    std::error_code aEc;
    fs::create_directories(fs::path(kPageJournal).parent_path(), aEc);
    qv_replay_place();
    rName.clear();
    if (!fs::is_directory(kReplayDir, aEc))
        return false;
    for (fs::directory_iterator it(kReplayDir, aEc), aEnd; !aEc && it != aEnd; it.increment(aEc)) {
        if (it->is_regular_file(aEc)) {
            rName = it->path().filename().string();
            break;
        }
    }
    if (chdir(kReplayDir) != 0)
        rName.clear();
    return true;
}

JournalIdentity PageIdentity(const ResMgr& rMgr, const std::string& rLang) {
    // The page links the game: its stamp is the record the desktop's program reads from the plug-in.
    VersionRecord* pRecord = GetVersionInfo();
    VersionStamp aStamp;
    aStamp.aBuildTime = RecordField(pRecord->aBuildTime, sizeof pRecord->aBuildTime);
    aStamp.aBuildDate = RecordField(pRecord->aBuildDate, sizeof pRecord->aBuildDate);
    aStamp.aBuildNo = RecordField(pRecord->aBuildNo, sizeof pRecord->aBuildNo);
    delete pRecord;
    return {BuildIdentity(QUORVAN_VERSION, aStamp), PackIdentity(rMgr), rLang, ""};
}

void SetPageReplayNote(const std::string& rNote) {
    qv_replay_note(rNote.c_str());
}

void SetDownloadJournal(RunJournal* pJournal) {
    gpDownloadJournal = pJournal;
}

// Called by the page (replay.js) while the loop waits: writes the journal so far, ended here, to
// kPageDownload. Returns "" when it is there, else the reason (valid until the next call).
extern "C" EMSCRIPTEN_KEEPALIVE const char* qv_replay_write_download() {
    static std::string aError;
    aError.clear();
    if (!gpDownloadJournal)
        aError = "this game is not recorded";
    else if (!gpDownloadJournal->WriteEndedCopy(kPageDownload, aError) && aError.empty())
        aError = "the journal could not be written";
    return aError.c_str();
}
