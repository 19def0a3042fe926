#include "backend/sdl/SdlPicture.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstring>

#include "toolkit/Window.h"

SdlPixels::~SdlPixels() {
    Free();
}

void SdlPixels::Free() {
    if (mnSharedId >= 0)
        shmdt(mpPixels);
    mnSharedId = -1;
    std::vector<uint32_t>().swap(maOwn);
    mpPixels = nullptr;
    mnCount = 0;
}

void SdlPixels::resize(size_t nCount) {
    Free();
    ++mnGeneration;
    if (nCount == 0)
        return;
    if (mbShared) {
        const int nId = shmget(IPC_PRIVATE, nCount * sizeof(uint32_t), IPC_CREAT | 0600);
        void* pAt = nId >= 0 ? shmat(nId, nullptr, 0) : reinterpret_cast<void*>(-1);
        // Marked for removal at once: it goes when the last one to map it lets go, even if the program
        // dies. The server can still map it (Linux lets a segment marked so be mapped while mapped).
        if (nId >= 0)
            shmctl(nId, IPC_RMID, nullptr);
        if (pAt != reinterpret_cast<void*>(-1)) {
            mpPixels = static_cast<uint32_t*>(pAt);
            mnSharedId = nId;
            mnCount = nCount;
            return;
        }
    }
    maOwn.assign(nCount, 0);
    mpPixels = maOwn.data();
    mnCount = nCount;
}

void SdlPicture::Compose(const Window& rWindow, std::mutex& rLock, uint64_t nHandedNs) {
    const Size aSize = rWindow.GetOutputSizePixel();
    if (aSize.Width() <= 0 || aSize.Height() <= 0)
        return;
    const size_t nWidth = size_t(aSize.Width());
    std::unique_lock<std::mutex> aLock(rLock, std::defer_lock);
    if (aSize != maSize) {
        // The buffers take memory only when the window's size changes.
        aLock.lock();
        maPixels.resize(nWidth * size_t(aSize.Height()));
        maSize = aSize;
        maChanged.Reset(aSize.Height());
        mbAllChanged = true;
        maRow.resize(nWidth);
        rWindow.TakeChangedRows(maWritten);
        rWindow.ComposeZoomed(reinterpret_cast<uint8_t*>(maPixels.data()), nWidth * sizeof(uint32_t), 1);
        mnHandedNs = nHandedNs;
        return;
    }
    // Only the rows written since the last picture can differ from it; the others are not even read.
    rWindow.TakeChangedRows(maWritten);
    SdlChanges::Span aSpans[SdlChanges::kMaxSpans];
    for (int32_t y = 0; y < aSize.Height(); ++y) {
        if (!((maWritten[size_t(y) >> 6] >> (y & 63)) & 1))
            continue;
        const uint32_t* pRow = rWindow.ComposeRow(y, maRow.data());
        uint32_t* pPicture = maPixels.data() + size_t(y) * nWidth;
        const size_t nSpans = SdlChanges::CompareRow(pPicture, pRow, aSize.Width(), aSpans);
        if (nSpans == 0)
            continue;
        if (!aLock.owns_lock())
            aLock.lock();
        for (size_t i = 0; i < nSpans; ++i)
            std::memcpy(pPicture + aSpans[i].nFrom, pRow + aSpans[i].nFrom,
                        size_t(aSpans[i].nTo - aSpans[i].nFrom) * sizeof(uint32_t));
        maChanged.Add(y, aSpans, nSpans);
    }
    if (!aLock.owns_lock())
        aLock.lock();
    mnHandedNs = nHandedNs;
}
