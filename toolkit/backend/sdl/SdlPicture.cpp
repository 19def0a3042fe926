/*
 * Keeps a window's composed picture in memory, records which parts of it changed, and writes
 * zoomed parts of it to an output buffer. Compose fills SdlPixels, whose buffer is private or
 * shared memory, and notes differing spans in maChanged. ZoomPart later reads the same pixels for
 * the rectangles to be shown. The lock passed to Compose guards pixels, size and change records
 * together, so a reader sees a finished picture.
 */
#include "backend/sdl/SdlPicture.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstring>

#include "src/WindowInternal.h"
#include "toolkit/Window.h"

SdlPixels::~SdlPixels() {
    Free();
}

// mnSharedId tells who owns mpPixels: a segment to detach when it is 0 or more, otherwise maOwn.
// The swap gives the vector's memory back, which clear() would not do.
void SdlPixels::Free() {
    if (mnSharedId >= 0)
        shmdt(mpPixels);
    mnSharedId = -1;
    std::vector<uint32_t>().swap(maOwn);
    mpPixels = nullptr;
    mnCount = 0;
}

// The old buffer goes before the new one is made, so pointers from data() end here. The generation
// rises even for a count of 0.
void SdlPixels::resize(size_t nCount) {
    Free();
    ++mnGeneration;
    if (nCount == 0)
        return;
    if (mbShared) {
        // A new segment starts out zeroed by the system, matching the zeros that maOwn is filled
        // with below.
        const int nId = shmget(IPC_PRIVATE, nCount * sizeof(uint32_t), IPC_CREAT | 0600);
        void* pAt = nId >= 0 ? shmat(nId, nullptr, 0) : reinterpret_cast<void*>(-1);
        // Marked for removal at once: it goes when the last one to map it lets go, even if the program
        // dies. The server can still map it (Linux lets a segment marked so be mapped while mapped).
        if (nId >= 0)
            shmctl(nId, IPC_RMID, nullptr);
        // If either making or mapping the segment failed, control falls through to the process's
        // own memory and SharedId() stays -1.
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

void SdlPicture::Compose(Window& rWindow, SdlPictureLock& rLock, uint64_t nHandedNs) {
    const Size aSize = rWindow.GetOutputSizePixel();
    if (aSize.Width() <= 0 || aSize.Height() <= 0)
        return;
    const size_t nWidth = size_t(aSize.Width());
    std::unique_lock<SdlPictureLock> aLock(rLock, std::defer_lock);
    if (aSize != maSize) {
        // The buffers take memory only when the window's size changes.
        aLock.lock();
        maPixels.resize(nWidth * size_t(aSize.Height()));
        maSize = aSize;
        maChanged.Reset(aSize.Height());
        mbAllChanged = true;
        maRow.resize(nWidth);
        // The row marks are taken here too, though unused: the whole picture is composed next, and
        // marks left behind would make the following call compare those rows again.
        WindowInternal::TakeChangedRows(rWindow, maWritten);
        WindowInternal::ComposeZoomed(rWindow, reinterpret_cast<uint8_t*>(maPixels.data()),
                                      nWidth * sizeof(uint32_t), 1);
        mnHandedNs = nHandedNs;
        return;
    }
    // Only the rows written since the last picture can differ from it; the others are not even read.
    WindowInternal::TakeChangedRows(rWindow, maWritten);
    SdlChanges::Span aSpans[SdlChanges::kMaxSpans];
    for (int32_t y = 0; y < aSize.Height(); ++y) {
        // One bit per row, 64 to a word: row 70 is bit 6 of word 1.
        if (!((maWritten[size_t(y) >> 6] >> (y & 63)) & 1))
            continue;
        const uint32_t* pRow = WindowInternal::ComposeRow(rWindow, y, maRow.data());
        uint32_t* pPicture = maPixels.data() + size_t(y) * nWidth;
        // The comparison runs without the lock, as only this thread writes the picture; the lock
        // is needed from the first copy on.
        const size_t nSpans = SdlChanges::CompareRow(pPicture, pRow, aSize.Width(), aSpans);
        if (nSpans == 0)
            continue;
        if (!aLock.owns_lock())
            aLock.lock();
        // nTo is exclusive: a span from 10 to 14 copies four pixels.
        for (size_t i = 0; i < nSpans; ++i)
            std::memcpy(pPicture + aSpans[i].nFrom, pRow + aSpans[i].nFrom,
                        size_t(aSpans[i].nTo - aSpans[i].nFrom) * sizeof(uint32_t));
        maChanged.Add(y, aSpans, nSpans);
    }
    // Even with no row changed the lock is needed, because mnHandedNs is shared as well.
    if (!aLock.owns_lock())
        aLock.lock();
    mnHandedNs = nHandedNs;
}

SDL_Rect SdlPicture::ZoomPart(const SDL_Rect& rPart, int32_t nX, int32_t nY, int32_t nZoom, uint8_t* pDest,
                              size_t nPitch, int32_t nOutW, int32_t nOutH) const {
    const int32_t nX0 = nX + rPart.x * nZoom, nY0 = nY + rPart.y * nZoom;
    const int32_t nX1 = nX0 + rPart.w * nZoom, nY1 = nY0 + rPart.h * nZoom;
    const int32_t nLeft = std::max(nX0, 0), nTop = std::max(nY0, 0);
    const int32_t nRight = std::min(nX1, nOutW), nBottom = std::min(nY1, nOutH);
    if (nLeft >= nRight || nTop >= nBottom)
        return SDL_Rect{0, 0, 0, 0};
    // Only clipping at the left or right rules out the quick loops, which write complete squares
    // from pOut on; clipping at top and bottom is handled by the row loop.
    const bool bWhole = nLeft == nX0 && nRight == nX1;
    const size_t nBytes = size_t(nRight - nLeft) * sizeof(uint32_t);
    const size_t nWidth = size_t(maSize.Width());
    for (int32_t nRow = nTop; nRow < nBottom;) {
        // The first square may be cut at the top. With nY = -4, zoom 3 and a part starting at row
        // 0, output row 0 belongs to picture row 1 and nRowsEnd is 2, so just two of its three
        // rows are written.
        const int32_t nSrcY = (nRow - nY) / nZoom;
        const int32_t nRowsEnd = std::min(nBottom, nY + (nSrcY + 1) * nZoom);
        const uint32_t* pSrc = maPixels.data() + size_t(nSrcY) * nWidth;
        uint8_t* pRow = pDest + size_t(nRow) * nPitch + size_t(nLeft) * sizeof(uint32_t);
        uint32_t* pOut = reinterpret_cast<uint32_t*>(pRow);
        if (nZoom == 1) {
            std::memcpy(pOut, pSrc + (nLeft - nX), nBytes);
        } else if (bWhole && nZoom == 2) {
            for (int32_t x = 0; x < rPart.w; ++x)
                pOut[2 * x] = pOut[2 * x + 1] = pSrc[rPart.x + x];
        } else if (bWhole) {
            for (int32_t x = 0; x < rPart.w; ++x)
                std::fill(pOut + size_t(x) * size_t(nZoom), pOut + size_t(x + 1) * size_t(nZoom),
                          pSrc[rPart.x + x]);
        } else {
            // Each output column is mapped back to its picture column, so a square cut at the left
            // works: with nX = -1 and zoom 3, columns 0 and 1 read pixel 0 and column 2 reads
            // pixel 1.
            for (int32_t x = nLeft; x < nRight; ++x)
                pOut[x - nLeft] = pSrc[(x - nX) / nZoom];
        }
        // The other rows of the square are copies of the first.
        for (int32_t nCopy = nRow + 1; nCopy < nRowsEnd; ++nCopy)
            std::memcpy(pRow + size_t(nCopy - nRow) * nPitch, pRow, nBytes);
        nRow = nRowsEnd;
    }
    return SDL_Rect{nLeft, nTop, nRight - nLeft, nBottom - nTop};
}
