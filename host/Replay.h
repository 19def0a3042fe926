#pragma once
// What the program adds to the loop's journal (toolkit/backend/journal/Journal.h): which build and pack
// a recording belongs to, and where its shots go.
#include <cstdint>
#include <memory>
#include <string>

#include "journal/Journal.h"

class Backend;
class ResMgr;
class Window;
struct VersionStamp;

// This program's and plug-in's build, as a journal names it: "quorvan VERSION, plug-in built DATE TIME,
// build N".
std::string BuildIdentity(const std::string& rVersion, const VersionStamp& rStamp);

// The pack as the game sees it, in the language it opened: a 64-bit FNV-1a digest (16 hex digits) over
// every text, picture and sound of rMgr by id. Two packs that give the game the same resources have the
// same identity, whatever their files are called or which base packs they stand on. Call before the
// sounds are handed over.
std::string PackIdentity(const ResMgr& rMgr);

// A journal made by another build or with another pack does not play: false with one line naming the
// journal and what differs.
bool CheckJournalIdentity(const std::string& rPath, const JournalIdentity& rRecorded,
                          const JournalIdentity& rHere, std::string& rError);

// The shot of turn nTurn: DIR/turn-NNNNNNNN.png (eight digits), the game window's picture as a script's
// shot writes it. False with one line when it cannot be written.
bool WriteTurnShot(const Window& rWindow, const std::string& rDir, uint64_t nTurn, std::string& rError);

// The journal of one run of the program: none, a recording (--record) or a playback (--replay). The
// program asks it, step by step, what the journal changes in the run.
class RunJournal {
public:
    RunJournal();
    ~RunJournal();

    // Before the pack is chosen: reads the identity of --replay's journal, whose language is the run's.
    // False with one line in rError.
    bool ReadReplay(const std::string& rPath, std::string& rError);
    bool IsReplay() const { return !maReplay.empty(); }
    const std::string& GetReplayLanguage() const { return maRecorded.aLanguage; }

    // Once the backend is made: wraps it in the recording or the playback and returns the backend for the
    // loop (rBackend itself when the run keeps no journal). rHere: this build and pack. aShotDir and
    // nShotEvery: a headless playback's shots (at each checksum when aShotDir is set, every nShotEvery
    // turns when that is not 0). Null with one line in rError.
    Backend* Wrap(Backend& rBackend, const std::string& rRecord, const JournalIdentity& rHere, bool bHeadless,
                  const std::string& aShotDir, uint32_t nShotEvery, std::string& rError);
    // After Wrap: empty, or the one line a playback says first, that the journal's text was drawn by
    // another rasteriser than this build's and its pictures are not compared (Playback::GetPictureNote).
    std::string GetPictureNote() const;
    // Where a headless playback's log counts its times from.
    uint64_t GetClockOrigin() const;
    // While recording, between turns: the journal so far, ended here, written to rPath (the recording
    // goes on). False with one line in rError, also when the run records nothing.
    bool WriteEndedCopy(const std::string& rPath, std::string& rError);
    // After the loop, while the game window is still there (PlayGame's rEnded): ends the recording, or
    // reads the end of the journal played (its last checksum, compared with the game window's).
    void Ended();
    // After the run: true when the journal was written whole, or played whole with every checksum
    // matched (or stopped by the player); false with one line in rMessage.
    bool Finish(std::string& rMessage);

private:
    static void OnTurn(uint64_t nTurn, bool bChecksum, void* pThis);
    static void OnChecksum(uint64_t nTurn, void* pThis);
    void Shoot(uint64_t nTurn, const std::string& rDir);

    std::string maReplay;
    JournalIdentity maRecorded;
    std::unique_ptr<Recording> mpRecording;
    std::unique_ptr<Playback> mpPlayback;
    std::string maShotDir;
    std::string maChecksumShotDir;
    uint32_t mnShotEvery = 0;
    std::string maError;          // the first failure of a shot or of the recording's end
    bool mbPlaybackEnded = false; // the end of the journal played was read
    bool mbPlayed = false;        // ... and it played whole, every checksum matched
    std::string maPlaybackMessage;
};
