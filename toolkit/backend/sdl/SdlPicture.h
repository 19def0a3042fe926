#pragma once
// The one picture the SDL backend keeps of a window (SdlPresent.cpp): at the toolkit's size, unzoomed,
// as the display is to show it, with what changed in it since the present thread last took it. The loop
// composes the window into it row by row, only the rows the window says were written since the last
// picture (Window::TakeChangedRows), each row with a child over it in a small buffer that stays in the
// cache (the others are the window's own rows), compares that with the same row of the picture and
// copies in only the spans that differ; the present thread shows from it the rectangles those spans make
// (SdlPresenter.h).
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "backend/sdl/SdlChanges.h"
#include "toolkit/Size.h"

class Window;

// Where a picture's pixels live: in the process's own memory, or in a segment of System V shared
// memory that the X server can map too (SdlX11.h), so that it reads the changed parts from where they
// are composed instead of being sent them. Either way the process holds one buffer of the picture's
// size. Every new buffer (a new size) has a new generation, so that whoever mapped the old one knows.
class SdlPixels {
public:
    SdlPixels() = default;
    ~SdlPixels();
    SdlPixels(const SdlPixels&) = delete;
    SdlPixels& operator=(const SdlPixels&) = delete;

    // Whether the buffers from the next resize on are shared, where the system gives such memory (else
    // they are the process's own, as without).
    void SetShared(bool bShared) { mbShared = bShared; }
    // nCount pixels, all 0, in a new buffer (the old one goes).
    void resize(size_t nCount);
    uint32_t* data() { return mpPixels; }
    const uint32_t* data() const { return mpPixels; }
    size_t size() const { return mnCount; }
    uint32_t operator[](size_t i) const { return mpPixels[i]; }
    // The shared segment's id; -1 while the pixels are the process's own.
    int SharedId() const { return mnSharedId; }
    uint64_t Generation() const { return mnGeneration; }

private:
    void Free();

    std::vector<uint32_t> maOwn;
    uint32_t* mpPixels = nullptr;
    size_t mnCount = 0;
    int mnSharedId = -1;
    bool mbShared = false;
    uint64_t mnGeneration = 0;
};

// The lock of a window's picture: timed, so that the loop can give up a frame when the present thread
// holds the picture for longer than a display server takes to answer (SdlPresent.cpp).
using SdlPictureLock = std::timed_mutex;

class SdlPicture {
public:
    // Guarded by the lock given to Compose, which the present thread holds while it takes the changes
    // and zooms from the pixels (and, while the X server reads them from shared memory, until it has).
    SdlPixels maPixels;
    Size maSize;
    uint64_t mnHandedNs = 0;    // when the loop began composing the newest picture
    SdlChanges::Rows maChanged; // per row the columns changed and not taken yet
    bool mbAllChanged = false;  // the size changed: all of it is new, whatever maChanged says

    // Composes rWindow's picture into this one. Only what differs from the picture as it was is written,
    // and added to maChanged (to what an earlier picture left there untaken); a new size composes and
    // marks all of it. rLock is taken at the first difference and held to the end, so that the present
    // thread never takes half a picture, and only ever while pixels are copied in; it is not held on
    // return. Allocates only when the size changes. Loop thread, the only one that writes the picture:
    // reading it needs no lock there.
    void Compose(Window& rWindow, SdlPictureLock& rLock, uint64_t nHandedNs);
    // Writes the part rPart (in picture pixels) zoomed by nZoom (nearest pixel), the picture's top left
    // corner at (nX, nY), into the nOutW x nOutH pixels at pDest, whose rows lie nPitch bytes apart;
    // clipped to the output. Returns the output rectangle written, empty when the part lies outside.
    // Lock held (or on the loop's thread).
    SDL_Rect ZoomPart(const SDL_Rect& rPart, int32_t nX, int32_t nY, int32_t nZoom, uint8_t* pDest,
                      size_t nPitch, int32_t nOutW, int32_t nOutH) const;
    // The changes taken: none left (lock held).
    void TakeChanges() {
        maChanged.Clear();
        mbAllChanged = false;
    }

private:
    std::vector<uint32_t> maRow;     // one composed row, compared before it is copied in
    std::vector<uint64_t> maWritten; // a bit per row written in the window since the last picture
};
