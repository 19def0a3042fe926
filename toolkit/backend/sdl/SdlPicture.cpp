#include "backend/sdl/SdlPicture.h"

#include <cstring>

#include "toolkit/Window.h"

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
