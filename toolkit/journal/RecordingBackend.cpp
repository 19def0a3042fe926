#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "JournalBackends.h"
#include "toolkit/Application.h"
#include "toolkit/Window.h"

uint64_t PictureChecksum(const Window& rWindow) {
    std::vector<uint32_t> aPixels;
    rWindow.Compose(aPixels);
    uint64_t nHash = 0xcbf29ce484222325ull;
    for (uint32_t nPixel : aPixels) {
        for (int nShift = 0; nShift < 24; nShift += 8) {
            nHash ^= (nPixel >> nShift) & 0xFF;
            nHash *= 0x100000001b3ull;
        }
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
        aNumbers.push_back(it == rTops.end() ? 0 : uint64_t(it - rTops.begin()) + 1);
    }
    return aNumbers;
}

Window* TopLevelByNumber(uint64_t nNumber) {
    const std::vector<Window*>& rTops = Application::GetTopLevelWindows();
    return nNumber >= 1 && nNumber <= rTops.size() ? rTops[nNumber - 1] : nullptr;
}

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
    if (mnTurns > 0 && mnClock - mnLastChecksum >= kChecksumEveryMs) {
        NoteChecksum();
        mnLastChecksum = mnClock;
    }
    // What was written reaches the file at least once a second, and before any wait that may be long,
    // so that a program that is killed leaves a journal of all but its last second.
    const uint64_t nReal = mrInner.GetMonotonicMs();
    if (nReal - mnLastFlush >= 1000 || nDeadline > nReal + 1000) {
        mrWriter.Flush();
        mnLastFlush = nReal;
    }
    const size_t nBefore = rEvents.size();
    const bool bMore = mrInner.WaitEvents(nDeadline, rEvents);
    const uint64_t nNow = std::max(mrInner.GetMonotonicMs(), mnClock);
    const std::vector<BackendEvent> aNew(rEvents.begin() + long(nBefore), rEvents.end());
    mrWriter.Turn(nNow - mnClock, aNew, EventWindowNumbers(aNew), bMore);
    mnClock = nNow;
    ++mnTurns;
    return bMore;
}

void RecordingBackend::NoteChecksum() {
    const Window* pGame = GameWindow();
    if (!pGame)
        return;
    mrWriter.Checksum(mnTurns, PictureChecksum(*pGame));
    if (mpChecksumHandler)
        mpChecksumHandler(mnTurns, mpChecksumData);
}

void RecordingBackend::End() {
    NoteChecksum();
    mrWriter.End(mnTurns);
}

std::unique_ptr<Recording> Recording::Start(Backend& rInner, const std::string& rPath,
                                            const JournalIdentity& rIdentity, std::string& rError) {
    // Never through a link, never into a FIFO or device: a regular file, made or replaced.
    const int nFd =
        open(rPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
    if (nFd < 0) {
        rError = "--record " + rPath + ": cannot write the journal: " + std::strerror(errno);
        return nullptr;
    }
    struct stat aStat;
    if (fstat(nFd, &aStat) != 0 || !S_ISREG(aStat.st_mode)) {
        close(nFd);
        rError = "--record " + rPath + ": not a regular file";
        return nullptr;
    }
    fcntl(nFd, F_SETFL, fcntl(nFd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* pFile = fdopen(nFd, "w");
    if (!pFile) {
        close(nFd);
        rError = "--record " + rPath + ": cannot write the journal: " + std::strerror(errno);
        return nullptr;
    }
    std::unique_ptr<Recording> p(new Recording);
    p->mpWriter = std::make_unique<JournalWriter>(pFile);
    p->mpBackend = std::make_unique<RecordingBackend>(rInner, *p->mpWriter);
    p->mpWriter->Header(rIdentity, p->mpBackend->GetMonotonicMs());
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
    mpBackend->End();
    return mpWriter->Close(rError);
}
