#pragma once
// The drawing device's own state, and the calls on it that only the toolkit (windows, images) and its
// backends make. The game sees OutputDevice.h only.
//
// A device's drawing goes through here: each operation clips to the device, calls a pixel kernel
// (PixelSpans) and notes where it wrote (Mark): in the damage masks, the rows to show and the texts that
// stand. The masks give two steps of a frame short ways: filling the whole device with the colour it was
// last wholly filled with refills only what was drawn since, and copying the same rectangle to the same
// device as last time copies only what changed since (while nothing else wrote there). Any write the
// device cannot see sends the next fill and copy down the full path.
//
// An off-screen device that is filled wholly and then drawn on with rectangles and images keeps these
// as a HeldFrame instead of drawing them, and a window that copies from it keeps the copy as pending, so
// that a frame nobody looks at before the next one replaces it (at a short frame period, most of them)
// costs no pixels. Whatever reads the pixels (a present, a capture, a test), writes them otherwise or
// copies from the device first draws what is pending, in order (OutputDeviceDeferred.cpp).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "DamageMask.h"
#include "HeldFrame.h"
#include "TextShades.h"
#include "media/FontRaster.h"
#include "toolkit/OutputDevice.h"

class OutputDevice::Internal {
public:
    explicit Internal(OutputDevice& rDev);
    ~Internal();
    Internal(const Internal&) = delete;
    Internal& operator=(const Internal&) = delete;

    static Internal& Of(OutputDevice& rDev) { return rDev.In(); }
    static const Internal& Of(const OutputDevice& rDev) { return rDev.In(); }

    // The rows written since the last call, for whoever shows this device's pixels: ORs a bit for each
    // into pRows (row y here is row y + nOffY there; rows outside [0, nRows) are left out) and starts
    // counting afresh. A write that did not say where it wrote (direct pixel access, a resize) counts as
    // every row.
    void TakeWrittenRows(uint64_t* pRows, int32_t nOffY, int32_t nRows);
    // Whether whole fills and repeated copies may take the short ways, holding back drawing included (on
    // by default). Off, every fill and copy touches every pixel when it is made: the plain drawing that
    // tests compare against.
    void EnableDamageTracking(bool bEnable);
    // Draws whatever is held back, on every device: the next image change or deletion would do it too.
    static void DrawAllPending();
    // How many times drawing has written to the pixels so far (held-back drawing not yet): for tests.
    uint64_t GetWriteCount() const { return mnWrites; }

private:
    friend class OutputDevice;

    // A copy out of this device with the counter of the target right after it: the next copy with the
    // same figures to the same unwritten target needs only what this device's copy mask holds.
    struct CopyRecord {
        uint64_t nTarget = 0; // device id; 0: none
        uint64_t nTargetWrites = 0;
        int32_t aFigures[8] = {}; // destination point and size, source point and size
        Size aTargetSize, aSourceSize;
        bool operator==(const CopyRecord&) const = default;
    };
    // A copy into this window from a device that holds back its frame: the copy's figures, and the
    // source's frame as it was then once the source has started the next one (bStashed).
    struct PendingCopy {
        Internal* pSrc = nullptr; // none when null
        Point aDestPt, aSrcPt;
        Size aDestSize, aSrcSize;
        bool bStashed = false;
        HeldFrame aStash;
    };
    // The part of [nFrom, nFrom + nLen) that lies in [0, nLimit); false when nothing does.
    static bool ClipSpan(int64_t nFrom, int64_t nLen, int64_t nLimit, int32_t& rStart, int32_t& rEnd) {
        const int64_t nStart = std::max<int64_t>(nFrom, 0);
        const int64_t nEnd = std::min<int64_t>(nFrom + nLen, nLimit);
        if (nStart >= nEnd)
            return false;
        rStart = int32_t(nStart);
        rEnd = int32_t(nEnd);
        return true;
    }
    // The part of this device that an unscaled copy of rSize from rSrc shows, and the offset from here
    // to there.
    struct CopyBox {
        int32_t nX0 = 0, nX1 = 0, nY0 = 0, nY1 = 0, nOffX = 0, nOffY = 0;
    };

    // Draws what is held back here before the pixels are read, and before they are written as well as
    // whatever copy another window still has to make from them.
    void BeforeRead() const {
        if (maHeld.aPending.pSrc || maHeld.bDeferring)
            Settle();
    }
    void BeforeWrite() {
        if (maHeld.aPending.pSrc || maHeld.bDeferring || maHeld.pCopyTarget)
            SettleForWrite();
    }
    // Something wrote without saying where.
    void Forget() {
        maTexts.WroteAnywhere();
        mbUniform = false;
        maCopyOut.aRecord.nTarget = 0;
        ++mnWrites;
        maWritten.AddAll();
    }
    // The pixels [nX0, nX1) x [nY0, nY1) (within the device) were written by tracked drawing.
    void Mark(int32_t nX0, int32_t nX1, int32_t nY0, int32_t nY1);
    // Resizes the pixels (the overlap kept, the rest white) and every room with them.
    void SetSize(const Size& rSize);

    // The drawing operations, without holding back; the Draw*Now return whether ImplChanged is due.
    bool DrawRectNow(const Rectangle& rRect, bool bDraw);
    // 0 when the image does not show at all, 1 when it shows with nothing to paint, 2 when it paints
    // (and then, with bDraw, does).
    int DrawImageNow(const Point& rPos, const Image& rImage, bool bDraw);
    bool DrawTextNow(const Point& rPos, const std::string& rText);
    bool DrawOutDevNow(const Point& rDestPt, const Size& rDestSize, const Point& rSrcPt, const Size& rSrcSize,
                       const Internal& rSrc);
    void FillWhole(uint32_t nColor);
    bool UnscaledBox(const Point& rDestPt, const Size& rSize, const Point& rSrcPt, const Internal& rSrc,
                     CopyBox& rBox) const;
    // Copies with equal sizes: the visible box of this device from rSrc. rRecord describes the copy for
    // the source's bookkeeping.
    void CopyUnscaled(const Internal& rSrc, const CopyBox& rBox, const CopyRecord& rRecord);
    // Paints a rendered text with the top-left of its line box at aPos (rPos when drawn whole); true
    // when it wrote.
    bool PaintText(const Point& rPos, const Point& aPos, const TextLook& rLook, bool bWhole,
                   const FontRaster::TextRun& rRun);

    // Held-back drawing (OutputDeviceDeferred.cpp).
    void Settle() const;
    void SettleForWrite();
    // Makes the pending copy into this window (the source's held-back frame drawn first).
    void MakePendingCopy() const;
    // Draws the held-back frame of this device into its pixels and stops holding back.
    void DrawDeferred() const;
    void Replay(const HeldFrame& rFrame) const;
    void SetDeferring(bool bDeferring) const;
    bool MayDefer() const { return mbMayDefer && mbTracking && !maPixels.empty(); }
    // Whether a window waits for this device's current frame: then it cannot be added to.
    bool CurrentFrameWanted() const {
        return maHeld.pCopyTarget && !maHeld.pCopyTarget->maHeld.aPending.bStashed;
    }
    // Holds back DrawRect, DrawImage or the copy from rSrc when it can: true when it did.
    bool DeferRect(const Rectangle& rRect);
    bool DeferImage(const Point& rPos, const Image& rImage);
    bool DeferCopy(const Point& rDestPt, const Size& rDestSize, const Point& rSrcPt, const Size& rSrcSize,
                   const Internal& rSrc);

    // Pixels start on a cache line, so that rows of a width that is a multiple of 16 do too and runs of
    // whole chunks fill whole lines.
    template <typename T>
    struct LineAligned {
        using value_type = T;
        LineAligned() = default;
        template <typename U>
        LineAligned(const LineAligned<U>&) {}
        T* allocate(size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t(64))); }
        void deallocate(T* p, size_t) { ::operator delete(p, std::align_val_t(64)); }
        bool operator==(const LineAligned&) const { return true; }
    };
    using PixelBuffer = std::vector<uint32_t, LineAligned<uint32_t>>;

    OutputDevice& mrDev;
    PixelBuffer maPixels;
    const uint64_t mnId;     // never reused, so a deleted target is never taken for a new one
    uint64_t mnWrites = 0;   // counts every write to the pixels
    bool mbTracking = true;  // EnableDamageTracking
    bool mbMayDefer = false; // ImplAllowDeferring
    // Since the last whole fill, and while mbUniform: outside the chunks of maSinceFill, every pixel is
    // mnUniformColor.
    bool mbUniform = false;
    uint32_t mnUniformColor = 0;
    DamageMask maSinceFill;
    TextShades maTexts;
    // What the last copy out of here left in its target: outside the chunks of aSince, the target's
    // pixels are these. A cache: a copy out of a const device restarts it, and forgetting it only sends
    // the next copy the full way.
    struct CopyMemo {
        CopyRecord aRecord;
        DamageMask aSince;
    };
    mutable CopyMemo maCopyOut;
    // Drawing not yet made. Made whenever the pixels are read, so a const reader may have it made: the
    // content stays what it was.
    struct HeldBack {
        bool bDeferring = false; // the pixels are stale: the content is aFrame, drawn in order over them
        HeldFrame aFrame;        // starts with a whole fill
        Internal* pCopyTarget = nullptr; // the window with a pending copy from here
        PendingCopy aPending;            // the copy into this window still to be made
    };
    mutable HeldBack maHeld;
    WrittenRows maWritten;
};
