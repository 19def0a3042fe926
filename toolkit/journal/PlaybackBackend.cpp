/*
 * Feeds the loop the recorded turns in place of live ones and stops as soon as the game goes
 * another way. WaitEvents fetches a turn through NextTurn, which compares the checksums it passes,
 * then waits if a pace is asked for, finds the events' windows and moves the clock on.
 * GetTimeOfDayMs takes its records from the same reader, so the game's calls must come in the
 * recorded order. The first Stop settles the outcome, and Finish, called after the loop while the
 * game window is alive, reports it. Playback owns the reader and the backend and passes calls on.
 */
#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "JournalBackends.h"
#include "media/FontRaster.h"
#include "toolkit/Application.h"
#include "toolkit/KeyEvent.h"
#include "toolkit/Window.h"

namespace {

// Padded to 16 digits like the journal's own checksums, so that a message can be matched with its
// line.
std::string Hex(uint64_t n) {
    char aText[24];
    std::snprintf(aText, sizeof aText, "%016" PRIx64, n);
    return aText;
}

// The fastest and slowest recorded pace: 8 times as fast, 8 times as slow.
constexpr int32_t kPaceShiftMax = 3;

} // namespace

PlaybackBackend::PlaybackBackend(Backend& rInner, JournalReader& rReader, PlaybackPace ePace,
                                 bool bComparePictures)
    : ForwardingBackend(rInner),
      mrReader(rReader),
      mePace(ePace),
      mbComparePictures(bComparePictures),
      mnClock(rReader.GetStartClock()) {
    // Pairs the recorded start with the real clock of this moment; turns are due relative to this
    // pair.
    mnPaceClock = mnClock;
    mnPaceReal = rInner.GetMonotonicMs();
}

// Gives the time since the recording began: with a start clock of 5000 and a clock now at 7000 it
// says 2000 ms.
std::string PlaybackBackend::Where() const {
    return mrReader.GetPath() + ": turn " + std::to_string(mnTurns) + " (" +
           std::to_string(mnClock - mrReader.GetStartClock()) + " ms)";
}

void PlaybackBackend::Stop(const std::string& rMessage, bool bFailed) {
    // The first reason stands. Later calls are often mere results of it and must not replace its
    // message.
    if (mbDone)
        return;
    mbDone = true;
    mbFailed = bFailed;
    maMessage = rMessage;
}

// A checksum belongs to one exact moment, so the number of turns is compared before the sums: sums
// of different turns would say nothing.
bool PlaybackBackend::CompareChecksum(const JournalRecord& rRecord) {
    if (rRecord.nValue != mnTurns) {
        Stop(Where() + ": the recording noted a checksum after turn " + std::to_string(rRecord.nValue) +
                 " here: playback went another way",
             true);
        return false;
    }
    const Window* pGame = GameWindow();
    if (!pGame) {
        Stop(Where() +
                 ": the recording noted a checksum of the game window here, playback has none: it "
                 "went another way",
             true);
        return false;
    }
    // The state first: it is compared in every playback, the picture only where the text is drawn as
    // it was recorded.
    if (const uint64_t nState = StateChecksum(); nState != rRecord.nState) {
        Stop(Where() + ": the game's state differs from the recording (checksum " + Hex(nState) +
                 ", recorded " + Hex(rRecord.nState) + ")",
             true);
        return false;
    }
    if (!mbComparePictures)
        return true;
    if (const uint64_t nSum = PictureChecksum(*pGame); nSum != rRecord.nPicture) {
        Stop(Where() + ": the game window's picture differs from the recording (checksum " + Hex(nSum) +
                 ", recorded " + Hex(rRecord.nPicture) + ")",
             true);
        return false;
    }
    return true;
}

// Loops because checksums may stand before the turn. rTurn is filled only on true; each false
// return has gone through Stop, here or in CompareChecksum.
bool PlaybackBackend::NextTurn(JournalRecord& rTurn) {
    while (true) {
        std::string aError;
        JournalRecord aRecord;
        if (!mrReader.Next(aRecord, aError)) {
            Stop(aError, true);
            return false;
        }
        switch (aRecord.eKind) {
        case JournalRecord::Kind::Turn:
            rTurn = std::move(aRecord);
            return true;
        case JournalRecord::Kind::Checksum:
            if (!CompareChecksum(aRecord))
                return false;
            // Set only after a match. It lets the turn handler run even when no turn follows.
            mbChecksumHere = true;
            break;
        case JournalRecord::Kind::End:
            mbEnded = true;
            if (aRecord.nValue != mnTurns)
                Stop(Where() + ": the recording ended after turn " + std::to_string(aRecord.nValue) +
                         ", playback waits for more: it went another way",
                     true);
            else
                Stop("", false);
            return false;
        // GetTimeOfDayMs consumes these records as the game asks, so one left over here was never
        // asked for.
        case JournalRecord::Kind::TimeOfDay:
            Stop(Where() + ": the recording read the time of day here, playback did not: it went another way",
                 true);
            return false;
        case JournalRecord::Kind::Eof:
            Stop(Where() + ": the recording stops here without its end mark (it was cut short)", true);
            return false;
        }
    }
}

// Consumes exactly one record, which has to be a time of day. After a stop it returns 0 and the
// game runs on until its next WaitEvents, which returns false.
int32_t PlaybackBackend::GetTimeOfDayMs() {
    if (mbDone)
        return 0;
    std::string aError;
    JournalRecord aRecord;
    if (!mrReader.Next(aRecord, aError)) {
        Stop(aError, true);
        return 0;
    }
    if (aRecord.eKind == JournalRecord::Kind::Eof) {
        Stop(Where() + ": the recording stops here without its end mark (it was cut short)", true);
        return 0;
    }
    if (aRecord.eKind != JournalRecord::Kind::TimeOfDay) {
        Stop(Where() + ": the game read the time of day where the recording did not: it went another way",
             true);
        return 0;
    }
    // Fits, because the reader accepts at most 86399999.
    return int32_t(aRecord.nValue);
}

bool PlaybackBackend::WaitForTurn(uint64_t nClock) {
    while (true) {
        const uint64_t nReal = mrInner.GetMonotonicMs();
        const uint64_t nAhead = nClock - mnPaceClock;
        // Due times count from the pace pair and not from the last turn, so one late turn does not
        // delay those after it. For 1000 ms ahead, shift 1 gives 500 real ms and shift -2 gives
        // 4000. While paused no turn comes due.
        const uint64_t nDue =
            mbPaused ? UINT64_MAX
                     : mnPaceReal + (mnPaceShift >= 0 ? nAhead >> mnPaceShift : nAhead << -mnPaceShift);
        if (nReal >= nDue)
            return true;
        std::vector<BackendEvent> aEvents;
        const bool bMore = mrInner.WaitEvents(nDue, aEvents);
        // These are the real window's events. They steer playback and are never passed to the
        // game, whose events come from the journal.
        for (const BackendEvent& r : aEvents) {
            if (r.eType == BackendEvent::Type::Close)
                return false;
            if (r.eType != BackendEvent::Type::Key)
                continue;
            const uint16_t nKey = r.nCode & KEY_CODE_MASK;
            const int32_t nShift = mnPaceShift;
            if (nKey == KEY_P)
                mbPaused = !mbPaused;
            else if (nKey == KEY_ADD)
                mnPaceShift = std::min(mnPaceShift + 1, kPaceShiftMax);
            else if (nKey == KEY_SUBTRACT)
                mnPaceShift = std::max(mnPaceShift - 1, -kPaceShiftMax);
            // At the limit of the pace the shift stays the same, and the pair is left alone. P
            // renews it both ways, so that the length of a pause is not counted as time to catch
            // up.
            if (nKey == KEY_P || nShift != mnPaceShift) {
                // The pace changes from here on: what is played so far keeps its time.
                mnPaceClock = mnClock;
                mnPaceReal = mrInner.GetMonotonicMs();
            }
        }
        if (!bMore)
            return false;
    }
}

// The loop's deadline is ignored: the journal says how long each turn lasted.
bool PlaybackBackend::WaitEvents(uint64_t /*nDeadline*/, std::vector<BackendEvent>& rEvents) {
    JournalRecord aTurn;
    mbChecksumHere = false;
    const bool bTurn = !mbDone && NextTurn(aTurn);
    // Runs before the wait and before the clock moves, so the handler still sees the window as it
    // was when the checksum was compared.
    if (mpTurnHandler && (bTurn || mbChecksumHere))
        mpTurnHandler(mnTurns, mbChecksumHere, mpTurnData);
    if (!bTurn)
        return false;
    if (mePace == PlaybackPace::Recorded && !WaitForTurn(mnClock + aTurn.nValue)) {
        Stop(Where() + ": stopped by the player", false);
        return false;
    }
    std::vector<BackendEvent> aEvents = std::move(aTurn.aEvents);
    for (size_t i = 0; i < aEvents.size(); ++i) {
        const uint64_t nWindow = aTurn.aWindows[i];
        aEvents[i].pWindow = TopLevelByNumber(nWindow);
        // Number 0 may have no window. Nothing has been handed to the loop or counted yet, so the
        // message adds one: after 41 turns it names turn 42.
        if (nWindow && !aEvents[i].pWindow) {
            Stop(mrReader.GetPath() + ":" + std::to_string(aTurn.nLine) + ": turn " +
                     std::to_string(mnTurns + 1) + ": an event for window " + std::to_string(nWindow) +
                     ", which playback does not have: it went another way",
                 true);
            return false;
        }
    }
    // Moved on only now, because WaitForTurn and the messages above need the clock of the last
    // turn played.
    mnClock += aTurn.nValue;
    ++mnTurns;
    rEvents.insert(rEvents.end(), aEvents.begin(), aEvents.end());
    // False where the recording holds an "x", so the loop is told to end at the same turn.
    return aTurn.bMore;
}

bool PlaybackBackend::Finish(std::string& rMessage) {
    // The loop ended: what the recording holds after the last turn must be its last checksum and end.
    JournalRecord aTurn;
    mbChecksumHere = false;
    // If WaitEvents already met the end or a difference, mbDone is set and nothing more is read.
    // NextTurn finding another turn means the game ended too early.
    if (!mbDone && NextTurn(aTurn))
        Stop(Where() + ": the game ended here, the recording goes on: it went another way", true);
    if (mpTurnHandler && mbChecksumHere)
        mpTurnHandler(mnTurns, true, mpTurnData);
    rMessage = maMessage;
    return !mbFailed;
}

// Reads the whole header, so a bad clock fails here too. rIdentity is changed only on success.
bool ReadJournalIdentity(const std::string& rPath, JournalIdentity& rIdentity, std::string& rError) {
    JournalReader aReader;
    if (!aReader.Open(rPath, rError))
        return false;
    rIdentity = aReader.GetIdentity();
    return true;
}

std::unique_ptr<Playback> Playback::Open(Backend& rInner, const std::string& rPath, PlaybackPace ePace,
                                         std::string& rError) {
    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<Playback> p(new Playback);
    p->mpReader = std::make_unique<JournalReader>();
    if (!p->mpReader->Open(rPath, rError))
        return nullptr;
    const std::string& rRecorded = p->mpReader->GetIdentity().aText;
    const std::string aHere = FontRaster::Identity();
    // The texts must be equal to the letter; any difference turns the picture comparison off for
    // the whole playback.
    const bool bComparePictures = rRecorded == aHere;
    if (!bComparePictures)
        p->maPictureNote = rPath + ": its text was drawn by " + rRecorded + ", this build draws it with " +
                           aHere + ": the game's state is checked, its pictures are not compared";
    // The backend keeps a reference to the reader, so the reader comes first. It is also declared
    // first in Playback and therefore destroyed last.
    p->mpBackend = std::make_unique<PlaybackBackend>(rInner, *p->mpReader, ePace, bComparePictures);
    return p;
}

// Defined here because the header only declares the reader and backend classes, and unique_ptr
// needs them complete to delete them.
Playback::~Playback() = default;

const JournalIdentity& Playback::GetIdentity() const {
    return mpReader->GetIdentity();
}

Backend& Playback::GetBackend() {
    return *mpBackend;
}

void Playback::SetTurnHandler(void (*pHandler)(uint64_t, bool, void*), void* pData) {
    mpBackend->SetTurnHandler(pHandler, pData);
}

bool Playback::Finish(std::string& rMessage) {
    return mpBackend->Finish(rMessage);
}

uint64_t Playback::GetTurns() const {
    return mpBackend->GetTurns();
}

uint64_t Playback::GetStartClock() const {
    return mpReader->GetStartClock();
}
