/*
 * Ties a run's journal to the build and resource pack it belongs to, and steers it from the start
 * of the run to its end. For a playback ReadReplay comes first; Wrap then compares the identities
 * and hands the loop a recording's or playback's backend in place of the plain one. While the loop
 * runs, the turn and checksum callbacks lead to Shoot, which keeps its first failure in maError
 * and asks the loop to quit. Ended closes the journal while the game window still exists, and
 * Finish turns the stored results into one message.
 */
#include "host/Replay.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

#include "host/PluginLoader.h"
#include "host/WindowShot.h"
#include "toolkit/Application.h"
#include "toolkit/ResMgr.h"
#include "toolkit/Window.h"

namespace {

// 64-bit FNV-1a, fed piece by piece: each byte is xored in before the multiplication, and the
// unsigned product wraps modulo 2^64. Borders between calls leave no trace, so adding "ab" and
// then "c" gives the same hash as adding "abc".
class Digest {
public:
    void Add(const void* pData, size_t nBytes) {
        const auto* p = static_cast<const unsigned char*>(pData);
        for (size_t i = 0; i < nBytes; ++i) {
            mnHash ^= p[i];
            mnHash *= 0x100000001b3ull;
        }
    }
    template <class T>
    void AddValue(T n) {
        // Hashes the value as it lies in memory, so the width of T and the machine's byte order
        // are part of the result.
        Add(&n, sizeof n);
    }
    uint64_t Get() const { return mnHash; }

private:
    uint64_t mnHash = 0xcbf29ce484222325ull;
};

} // namespace

std::string BuildIdentity(const std::string& rVersion, const VersionStamp& rStamp) {
    // CheckJournalIdentity compares this text whole, so any change to its wording makes journals
    // recorded before the change refuse to play.
    return "quorvan " + rVersion + ", plug-in built " + rStamp.aBuildDate + " " + rStamp.aBuildTime +
           ", build " + rStamp.aBuildNo;
}

std::string PackIdentity(const ResMgr& rMgr) {
    Digest aDigest;
    // Each part's size goes in before it, so that no two packs give the same stream of bytes.
    for (const auto& [nId, rText] : rMgr.GetStrings()) {
        aDigest.AddValue(uint32_t(nId));
        aDigest.AddValue(uint64_t(rText.size()));
        aDigest.Add(rText.data(), rText.size());
    }
    for (const auto& [nId, rBitmap] : rMgr.GetBitmaps()) {
        // The kind is marked above the low 16 bits: id 5 enters as 0x5 for a text, 0x10005 for a
        // picture and 0x20005 for a sound.
        aDigest.AddValue(uint32_t(nId) | 0x10000u);
        aDigest.AddValue(rBitmap.GetSizePixel().Width());
        aDigest.AddValue(rBitmap.GetSizePixel().Height());
        aDigest.Add(rBitmap.GetPixels().data(), rBitmap.GetPixels().size() * sizeof(uint32_t));
    }
    for (const auto& [nId, rSound] : rMgr.GetSounds()) {
        aDigest.AddValue(uint32_t(nId) | 0x20000u);
        aDigest.AddValue(rSound.nRate);
        aDigest.AddValue(rSound.nChannels);
        const std::span<const int16_t> aSamples = rSound.Samples();
        aDigest.AddValue(uint64_t(aSamples.size()));
        aDigest.Add(aSamples.data(), aSamples.size() * sizeof(int16_t));
    }
    char aText[20];
    std::snprintf(aText, sizeof aText, "%016" PRIx64, aDigest.Get());
    return aText;
}

bool CheckJournalIdentity(const std::string& rPath, const JournalIdentity& rRecorded,
                          const JournalIdentity& rHere, std::string& rError) {
    // The build is compared first, so when both differ the message names the build alone.
    if (rRecorded.aBuild != rHere.aBuild) {
        rError =
            rPath + ": recorded by another build (" + rRecorded.aBuild + "; this is " + rHere.aBuild + ")";
        return false;
    }
    if (rRecorded.aPack != rHere.aPack) {
        rError = rPath + ": recorded with another resource pack (" + rRecorded.aPack + "; this one is " +
                 rHere.aPack + ")";
        return false;
    }
    return true;
}

bool WriteTurnShot(const Window& rWindow, const std::string& rDir, uint64_t nTurn, std::string& rError) {
    char aName[40];
    // Eight digits are a minimum: turn 42 gives turn-00000042.png, and a longer number is written
    // in full. Even 20 digits need just 30 bytes with the closing zero.
    std::snprintf(aName, sizeof aName, "turn-%08" PRIu64 ".png", nTurn);
    return WriteWindowShot(rWindow, rDir, aName, rError);
}

RunJournal::RunJournal() = default;
RunJournal::~RunJournal() = default;

bool RunJournal::ReadReplay(const std::string& rPath, std::string& rError) {
    maReplay = rPath;
    return ReadJournalIdentity(rPath, maRecorded, rError);
}

Backend* RunJournal::Wrap(Backend& rBackend, const std::string& rRecord, const JournalIdentity& rHere,
                          bool bHeadless, const std::string& aShotDir, uint32_t nShotEvery,
                          std::string& rError) {
    // Recording goes first: with rRecord set, a journal named to ReadReplay is not played.
    if (!rRecord.empty()) {
        mpRecording = Recording::Start(rBackend, rRecord, rHere, rError);
        if (!mpRecording)
            return nullptr;
        // QUORVAN_JOURNAL_SHOTS=DIR: the game window's picture at each checksum, for the tests that
        // compare a live game's pictures with its playback's.
        if (const char* pDir = std::getenv("QUORVAN_JOURNAL_SHOTS"); pDir && *pDir) {
            maChecksumShotDir = pDir;
            mpRecording->SetChecksumHandler(&RunJournal::OnChecksum, this);
        }
        return &mpRecording->GetBackend();
    }
    if (maReplay.empty())
        return &rBackend;
    if (!CheckJournalIdentity(maReplay, maRecorded, rHere, rError))
        return nullptr;
    mpPlayback = Playback::Open(rBackend, maReplay,
                                bHeadless ? PlaybackPace::AsFastAsPossible : PlaybackPace::Recorded, rError);
    if (!mpPlayback)
        return nullptr;
    maShotDir = aShotDir;
    mnShotEvery = nShotEvery;
    // Both handlers get this object as a raw pointer, so it must stay where it is for as long as
    // the loop can call them.
    if (bHeadless && (!maShotDir.empty() || mnShotEvery))
        mpPlayback->SetTurnHandler(&RunJournal::OnTurn, this);
    return &mpPlayback->GetBackend();
}

std::string RunJournal::GetPictureNote() const {
    return mpPlayback ? mpPlayback->GetPictureNote() : std::string();
}

uint64_t RunJournal::GetClockOrigin() const {
    return mpPlayback ? mpPlayback->GetStartClock() : 0;
}

void RunJournal::Shoot(uint64_t nTurn, const std::string& rDir) {
    const std::vector<Window*>& rTops = Application::GetTopLevelWindows();
    // With no window the turn is passed over without an error. After a first failure no further
    // shot is tried, so maError keeps the original cause.
    if (rTops.empty() || !maError.empty())
        return;
    std::string aError;
    if (!WriteTurnShot(*rTops.front(), rDir, nTurn, aError)) {
        maError = "shot: " + aError;
        Application::Quit();
    }
}

void RunJournal::OnTurn(uint64_t nTurn, bool bChecksum, void* pThis) {
    RunJournal& r = *static_cast<RunJournal*>(pThis);
    // One shot serves a turn that meets both conditions. With mnShotEvery 50 the turns 50, 100 and
    // so on match; testing it for 0 first keeps the remainder from dividing by zero.
    if ((bChecksum && !r.maShotDir.empty()) || (r.mnShotEvery && nTurn % r.mnShotEvery == 0))
        r.Shoot(nTurn, r.maShotDir.empty() ? "." : r.maShotDir);
}

void RunJournal::OnChecksum(uint64_t nTurn, void* pThis) {
    RunJournal& r = *static_cast<RunJournal*>(pThis);
    r.Shoot(nTurn, r.maChecksumShotDir);
}

bool RunJournal::WriteEndedCopy(const std::string& rPath, std::string& rError) {
    if (!mpRecording) {
        rError = "this game is not recorded";
        return false;
    }
    return mpRecording->WriteEndedCopy(rPath, rError);
}

void RunJournal::Ended() {
    std::string aError;
    // The recording's Finish stands before the test of maError, so the journal is ended even when
    // a shot has failed already; the earlier error is the one kept.
    if (mpRecording && !mpRecording->Finish(aError) && maError.empty())
        maError = "--record: " + aError;
    // A recording that ended when the program was told to stop noted its last checksum with the game
    // window alive: playback compares it here, before the windows go.
    if (mpPlayback && !mbPlaybackEnded) {
        mbPlaybackEnded = true;
        mbPlayed = mpPlayback->Finish(maPlaybackMessage);
    }
}

bool RunJournal::Finish(std::string& rMessage) {
    rMessage = maError;
    if (mpPlayback) {
        // Reads the journal's end here if Ended was not called; the flag keeps it from being read
        // twice.
        if (!mbPlaybackEnded) {
            mbPlaybackEnded = true;
            mbPlayed = mpPlayback->Finish(maPlaybackMessage);
        }
        // A failed shot stops the playback early, so its message goes before the playback's own.
        if (!mbPlayed && rMessage.empty())
            rMessage = maPlaybackMessage;
    }
    return rMessage.empty();
}
