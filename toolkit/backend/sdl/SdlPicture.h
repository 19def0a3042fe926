#pragma once
// The one picture the SDL backend keeps of a window (SdlPresent.cpp): at the toolkit's size, unzoomed,
// as the display is to show it, with what changed in it since the present thread last took it. The loop
// composes the window into it row by row, only the rows the window says were written since the last
// picture (Window::TakeChangedRows), each row with a child over it in a small buffer that stays in the
// cache (the others are the window's own rows), compares that with the same row of the picture and
// copies in only the spans that differ; the present thread zooms from it the rectangles those spans make
// into the window's surface.
#include <cstdint>
#include <mutex>
#include <vector>

#include "backend/sdl/SdlChanges.h"
#include "toolkit/Size.h"

class Window;

class SdlPicture {
public:
    // Guarded by the lock given to Compose, which the present thread holds while it takes the changes
    // and zooms from the pixels.
    std::vector<uint32_t> maPixels;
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
    void Compose(const Window& rWindow, std::mutex& rLock, uint64_t nHandedNs);
    // The changes taken: none left (lock held).
    void TakeChanges() {
        maChanged.Clear();
        mbAllChanged = false;
    }

private:
    std::vector<uint32_t> maRow;     // one composed row, compared before it is copied in
    std::vector<uint64_t> maWritten; // a bit per row written in the window since the last picture
};
