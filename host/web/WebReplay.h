#pragma once
// The page's replays: every game the page plays is recorded into its file system, and the page can
// play a journal back instead (one the player chose, written to kReplayDir before the program starts).
#include <string>

class RunJournal;
class ResMgr;
struct JournalIdentity;

// Where the page keeps the journal of the game it plays, and the copy it offers as a download.
constexpr const char* kPageJournal = "/journal/game.journal";
constexpr const char* kPageDownload = "/journal/download.journal";
// The folder the page writes a journal to watch into (it exists only when one was asked for).
constexpr const char* kReplayDir = "/replay";

// Makes the folder of kPageJournal, and says whether the page asked for a replay; if so, rName is the
// journal's file name in kReplayDir (empty when the folder holds none) and the current folder is kReplayDir,
// so that messages name the file as the player knows it.
bool FindPageReplay(std::string& rName);

// This page's build and the pack as loaded (before its sounds are handed over), in language rLang.
JournalIdentity PageIdentity(const ResMgr& rMgr, const std::string& rLang);

// The journal the page offers as a download while rJournal records; null when the page records none.
void SetDownloadJournal(RunJournal* pJournal);

// Keeps rNote (the line saying that a replay's pictures are not compared) for the page's word at the
// replay's end.
void SetPageReplayNote(const std::string& rNote);
