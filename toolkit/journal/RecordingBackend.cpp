/*
 * Records a session as a journal while passing the real backend's answers on to the caller. Each
 * WaitEvents call becomes one turn holding the elapsed time, the new events and the numbers of
 * their windows, and checksums of window state and picture go in between turns. The turn count and
 * the clock kept by RecordingBackend place each entry in time. Recording ties the file, the writer
 * and the backend together: Start writes the header, Finish ends and closes the journal, and
 * WriteEndedCopy makes a finished copy while the recording goes on.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "JournalBackends.h"
#include "media/FontRaster.h"
#include "toolkit/Application.h"
#include "toolkit/Window.h"

uint64_t PictureChecksum(const Window& rWindow) {
    std::vector<uint32_t> aPixels;
    rWindow.Compose(aPixels);
    uint64_t nHash = 0xcbf29ce484222325ull;
    for (uint32_t nPixel : aPixels) {
        // Stops before the top byte, so 0xFF112233 and 0x00112233 give the same sum.
        for (int nShift = 0; nShift < 24; nShift += 8) {
            nHash ^= (nPixel >> nShift) & 0xFF;
            nHash *= 0x100000001b3ull;
        }
    }
    return nHash;
}

namespace {

void HashValue(uint64_t& rHash, uint32_t nValue) {
    // Byte by byte from the lowest, so that every machine sums the same bytes.
    for (int nShift = 0; nShift < 32; nShift += 8) {
        rHash ^= (nValue >> nShift) & 0xFF;
        rHash *= 0x100000001b3ull;
    }
}

} // namespace

// Window count and each window's value count are summed ahead of the values, so that the same
// numbers divided differently do not match: {1},{2,3} sums 2,1,1,2,2,3 while {1,2},{3} sums
// 2,2,1,2,1,3.
uint64_t StateChecksum() {
    uint64_t nHash = 0xcbf29ce484222325ull;
    const std::vector<Window*>& rTops = Application::GetTopLevelWindows();
    HashValue(nHash, uint32_t(rTops.size()));
    std::vector<int32_t> aState;
    for (const Window* pTop : rTops) {
        aState.clear();
        pTop->GetJournalState(aState);
        HashValue(nHash, uint32_t(aState.size()));
        for (int32_t n : aState)
            HashValue(nHash, uint32_t(n));
    }
    return nHash;
}

Window* GameWindow() {
    const std::vector<Window*>& rTops = Application::GetTopLevelWindows();
    return rTops.empty() ? nullptr : rTops.front();
}

std::vector<uint64_t> EventWindowNumbers(const std::vector<BackendEvent>& rEvents) {
    std::vector<uint64_t> aNumbers;
    const std::vector<Window*>& rTops = Application::GetTopLevelWindows();
    for (const BackendEvent& r : rEvents) {
        // Compared, never followed: an event may name a window that is gone already.
        const auto it = std::find(rTops.begin(), rTops.end(), r.pWindow);
        // Numbers start at 1 so that 0 can mean no listed window: with two windows open, an event
        // for the second gets 2. TopLevelByNumber is the inverse, and holds only while the list is
        // unchanged.
        aNumbers.push_back(it == rTops.end() ? 0 : uint64_t(it - rTops.begin()) + 1);
    }
    return aNumbers;
}

Window* TopLevelByNumber(uint64_t nNumber) {
    const std::vector<Window*>& rTops = Application::GetTopLevelWindows();
    return nNumber >= 1 && nNumber <= rTops.size() ? rTops[nNumber - 1] : nullptr;
}

// mnClock has to be declared ahead of mnLastChecksum and mnLastFlush in the class, as members are
// initialised in declaration order and both copy it.
RecordingBackend::RecordingBackend(Backend& rInner, JournalWriter& rWriter)
    : ForwardingBackend(rInner),
      mrWriter(rWriter),
      mnClock(rInner.GetMonotonicMs()),
      mnLastChecksum(mnClock),
      mnLastFlush(mnClock) {}

int32_t RecordingBackend::GetTimeOfDayMs() {
    const int32_t nMs = mrInner.GetTimeOfDayMs();
    mrWriter.TimeOfDay(nMs);
    return nMs;
}

bool RecordingBackend::WaitEvents(uint64_t nDeadline, std::vector<BackendEvent>& rEvents) {
    // Runs before the wait, so the sums show the state after the caller has handled the previous
    // turn. Nothing is summed before the first turn.
    if (mnTurns > 0 && mnClock - mnLastChecksum >= kChecksumEveryMs) {
        NoteChecksum(mrWriter);
        mnLastChecksum = mnClock;
    }
    // What was written reaches the file at least once a second, and before any wait that may be long,
    // so that a program that is killed leaves a journal of all but its last second.
    const uint64_t nReal = mrInner.GetMonotonicMs();
    // With the last flush at 5000 and the time now 5400, a deadline of 6500 flushes at once, as it
    // lies past 6400.
    if (nReal - mnLastFlush >= 1000 || nDeadline > nReal + 1000) {
        mrWriter.Flush();
        mnLastFlush = nReal;
    }
    // The caller's vector may already hold events; just those added by this wait belong to the
    // turn.
    const size_t nBefore = rEvents.size();
    const bool bMore = mrInner.WaitEvents(nDeadline, rEvents);
    // Never lets the clock step back: at 500, an inner reading of 498 stays 500 and the turn lasts
    // 0 ms.
    const uint64_t nNow = std::max(mrInner.GetMonotonicMs(), mnClock);
    const std::vector<BackendEvent> aNew(rEvents.begin() + long(nBefore), rEvents.end());
    mrWriter.Turn(nNow - mnClock, aNew, EventWindowNumbers(aNew), bMore);
    mnClock = nNow;
    ++mnTurns;
    return bMore;
}

void RecordingBackend::NoteChecksum(JournalWriter& rWriter) {
    const Window* pGame = GameWindow();
    if (!pGame)
        return;
    rWriter.Checksum(mnTurns, StateChecksum(), PictureChecksum(*pGame));
    // Skipped for a copy's writer, so a handler that calls WriteEndedCopy is not called again from
    // within it.
    if (mpChecksumHandler && &rWriter == &mrWriter)
        mpChecksumHandler(mnTurns, mpChecksumData);
}

void RecordingBackend::End(JournalWriter& rWriter) {
    NoteChecksum(rWriter);
    rWriter.End(mnTurns);
}

namespace {

// Opens rPath for writing a journal: a regular file, made or replaced, never through a link and never a
// FIFO or device. Null with the reason in rError (rWhat names the caller's part: "--record FILE").
std::FILE* OpenJournalFile(const std::string& rPath, const std::string& rWhat, std::string& rError) {
    // O_NONBLOCK keeps the open from hanging on a FIFO without a reader; it is taken off again
    // once fstat on the open descriptor has shown a regular file.
    const int nFd =
        open(rPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
    if (nFd < 0) {
        rError = rWhat + ": cannot write the journal: " + std::strerror(errno);
        return nullptr;
    }
    struct stat aStat;
    if (fstat(nFd, &aStat) != 0 || !S_ISREG(aStat.st_mode)) {
        close(nFd);
        rError = rWhat + ": not a regular file";
        return nullptr;
    }
    fcntl(nFd, F_SETFL, fcntl(nFd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* pFile = fdopen(nFd, "w");
    if (!pFile) {
        close(nFd);
        rError = rWhat + ": cannot write the journal: " + std::strerror(errno);
    }
    return pFile;
}

} // namespace

std::unique_ptr<Recording> Recording::Start(Backend& rInner, const std::string& rPath,
                                            const JournalIdentity& rIdentity, std::string& rError) {
    std::FILE* pFile = OpenJournalFile(rPath, "--record " + rPath, rError);
    if (!pFile)
        return nullptr;
    std::unique_ptr<Recording> p(new Recording);
    p->maPath = rPath;
    p->mpWriter = std::make_unique<JournalWriter>(pFile);
    // The backend keeps a reference to the writer, so the writer is made first.
    p->mpBackend = std::make_unique<RecordingBackend>(rInner, *p->mpWriter);
    // The pictures the journal sums hold text drawn by this build's rasteriser.
    JournalIdentity aIdentity = rIdentity;
    aIdentity.aText = FontRaster::Identity();
    p->mpWriter->Header(aIdentity, p->mpBackend->GetMonotonicMs());
    // Puts the header in the file before the first turn.
    p->mpWriter->Flush();
    return p;
}

Recording::~Recording() = default;

Backend& Recording::GetBackend() {
    return *mpBackend;
}

void Recording::SetChecksumHandler(void (*pHandler)(uint64_t, void*), void* pData) {
    mpBackend->SetChecksumHandler(pHandler, pData);
}

bool Recording::Finish(std::string& rError) {
    mpBackend->End(*mpWriter);
    return mpWriter->Close(rError);
}

bool Recording::WriteEndedCopy(const std::string& rPath, std::string& rError) {
    // The copy is read back through the file's path, so buffered entries have to be written out
    // first.
    mpWriter->Flush();
    std::FILE* pIn = std::fopen(maPath.c_str(), "rb");
    if (!pIn) {
        rError = maPath + ": cannot read the journal: " + std::strerror(errno);
        return false;
    }
    std::FILE* pOut = OpenJournalFile(rPath, rPath, rError);
    if (!pOut) {
        std::fclose(pIn);
        return false;
    }
    char aBuffer[16384];
    size_t n;
    bool bCopied = true;
    // After a failed write the loop reads on to the end but writes nothing more.
    while ((n = std::fread(aBuffer, 1, sizeof aBuffer, pIn)) > 0)
        bCopied = bCopied && std::fwrite(aBuffer, 1, n, pOut) == n;
    bCopied = bCopied && !std::ferror(pIn);
    std::fclose(pIn);
    JournalWriter aCopy(pOut);
    // The closing checksum and end entry go to the copy alone, after the copied bytes; the running
    // journal stays open for further turns.
    mpBackend->End(aCopy);
    if (!aCopy.Close(rError))
        return false;
    if (!bCopied)
        rError = rPath + ": the journal could not be copied whole";
    return bCopied;
}
