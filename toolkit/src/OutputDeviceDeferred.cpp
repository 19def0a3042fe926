// Held-back drawing: an off-screen device keeps the rectangles and images of a frame that begins with a
// whole fill as a list, and a window keeps a copy from such a device as pending, until something reads
// or otherwise writes either. A frame that the next whole fill replaces before that costs no pixels.
//
// The states, on the loop's thread only:
// - an off-screen device that holds back (bDeferring) has stale pixels; its content is its HeldFrame,
//   which starts with a whole fill, drawn in order over whatever the pixels hold;
// - a window with a pending copy (aPending.pSrc) still lacks that copy; the source's pCopyTarget
//   names it (one window at a time). While the pending copy wants the source's current content, the
//   source takes no more drawing into its list; once the source starts its next frame, the frame the
//   copy wants moves into the copy (bStashed) and is drawn into the source's pixels, then copied, when
//   the copy is made. A stash exists only while its source holds back, so that the source's pixels are
//   free for it.
#include <algorithm>
#include <vector>

#include "OutputDeviceInternal.h"
#include "toolkit/Image.h"

namespace {

// The devices that hold back a frame, so that an image about to change can have them all drawn first.
std::vector<const OutputDevice::Internal*>& Deferring() {
    static auto* pDevices = new std::vector<const OutputDevice::Internal*>;
    return *pDevices;
}

} // namespace

void OutputDevice::Internal::SetDeferring(bool bDeferring) const {
    if (bDeferring == maHeld.bDeferring)
        return;
    maHeld.bDeferring = bDeferring;
    std::vector<const Internal*>& rAll = Deferring();
    if (bDeferring)
        rAll.push_back(this);
    else
        rAll.erase(std::remove(rAll.begin(), rAll.end(), this), rAll.end());
}

void OutputDevice::Internal::DrawAllPending() {
    std::vector<const Internal*>& rAll = Deferring();
    while (!rAll.empty())
        rAll.back()->Settle();
}

bool OutputDevice::Internal::DeferRect(const Rectangle& rRect) {
    if (!MayDefer())
        return false;
    const Size aSize = mrDev.maSize;
    const int64_t nLeft = std::min(rRect.Left(), rRect.Right());
    const int64_t nRight = std::max(rRect.Left(), rRect.Right());
    const int64_t nTop = std::min(rRect.Top(), rRect.Bottom());
    const int64_t nBottom = std::max(rRect.Top(), rRect.Bottom());
    if (!mrDev.maFillBrush.IsTransparent() && nLeft <= 0 && nTop <= 0 && nRight >= aSize.Width() - 1 &&
        nBottom >= aSize.Height() - 1) {
        // A new frame: what this device held back before no longer shows, unless a window's copy still
        // wants it; that copy takes it along.
        if (CurrentFrameWanted()) {
            if (maHeld.bDeferring) {
                PendingCopy& rCopy = maHeld.pCopyTarget->maHeld.aPending;
                rCopy.aStash.Swap(maHeld.aFrame);
                rCopy.bStashed = true;
            } else
                maHeld.pCopyTarget->MakePendingCopy();
        }
        maHeld.aFrame.Clear();
        maHeld.aFrame.AddRect(rRect, mrDev.maFillBrush, mrDev.maPen);
        SetDeferring(true);
        mrDev.ImplChanged();
        return true;
    }
    if (!maHeld.bDeferring || CurrentFrameWanted())
        return false;
    if (DrawRectNow(rRect, false)) {
        maHeld.aFrame.AddRect(rRect, mrDev.maFillBrush, mrDev.maPen);
        mrDev.ImplChanged();
    }
    return true;
}

bool OutputDevice::Internal::DeferImage(const Point& rPos, const Image& rImage) {
    if (!maHeld.bDeferring || !MayDefer() || CurrentFrameWanted())
        return false;
    maHeld.aFrame.AddImage(rPos, rImage);
    return true;
}

bool OutputDevice::Internal::DeferCopy(const Point& rDestPt, const Size& rDestSize, const Point& rSrcPt,
                                       const Size& rSrcSize, const Internal& rSrc) {
    // Only a window copies lazily, only unscaled and only from a device that holds back its frame.
    if (mbMayDefer || !mbTracking || !rSrc.maHeld.bDeferring || !rSrc.mbTracking || &rSrc == this ||
        maPixels.empty() || rDestSize.Width() <= 0 || rDestSize.Height() <= 0 || rDestSize != rSrcSize)
        return false;
    if (rSrc.maHeld.pCopyTarget && rSrc.maHeld.pCopyTarget != this)
        return false;
    // Nothing visible: the plain path finds that out and does nothing.
    CopyBox aBox;
    if (!UnscaledBox(rDestPt, rDestSize, rSrcPt, rSrc, aBox))
        return false;
    PendingCopy& rCopy = maHeld.aPending;
    if (rCopy.pSrc) {
        if (rCopy.pSrc == &rSrc && rCopy.aDestPt == rDestPt && rCopy.aDestSize == rDestSize &&
            rCopy.aSrcPt == rSrcPt && rCopy.aSrcSize == rSrcSize) {
            // The same pixels of this window, copied again: the earlier copy would never show.
            rCopy.bStashed = false;
            rCopy.aStash.Clear();
            mrDev.ImplChanged();
            return true;
        }
        MakePendingCopy();
        // Making it may have drawn the source's frame.
        if (!rSrc.maHeld.bDeferring)
            return false;
    }
    rCopy.pSrc = const_cast<Internal*>(&rSrc);
    rCopy.aDestPt = rDestPt;
    rCopy.aDestSize = rDestSize;
    rCopy.aSrcPt = rSrcPt;
    rCopy.aSrcSize = rSrcSize;
    rCopy.bStashed = false;
    rCopy.aStash.Clear();
    rSrc.maHeld.pCopyTarget = this;
    mrDev.ImplChanged();
    return true;
}

void OutputDevice::Internal::Settle() const {
    if (maHeld.aPending.pSrc)
        MakePendingCopy();
    if (maHeld.bDeferring) {
        if (maHeld.pCopyTarget && maHeld.pCopyTarget->maHeld.aPending.bStashed)
            maHeld.pCopyTarget->MakePendingCopy();
        DrawDeferred();
    }
}

void OutputDevice::Internal::SettleForWrite() {
    Settle();
    if (maHeld.pCopyTarget)
        maHeld.pCopyTarget->MakePendingCopy();
}

void OutputDevice::Internal::MakePendingCopy() const {
    PendingCopy& rCopy = maHeld.aPending;
    Internal& rSrc = *rCopy.pSrc;
    if (rCopy.bStashed)
        rSrc.Replay(rCopy.aStash); // the source's frame after it is still held back
    else if (rSrc.maHeld.bDeferring)
        rSrc.DrawDeferred();
    const Point aDestPt = rCopy.aDestPt, aSrcPt = rCopy.aSrcPt;
    const Size aDestSize = rCopy.aDestSize, aSrcSize = rCopy.aSrcSize;
    rCopy.pSrc = nullptr;
    rCopy.bStashed = false;
    rCopy.aStash.Clear();
    rSrc.maHeld.pCopyTarget = nullptr;
    // The window announced the change when the copy was asked for.
    const_cast<Internal*>(this)->DrawOutDevNow(aDestPt, aDestSize, aSrcPt, aSrcSize, rSrc);
}

void OutputDevice::Internal::DrawDeferred() const {
    SetDeferring(false);
    Replay(maHeld.aFrame);
    maHeld.aFrame.Clear();
}

void OutputDevice::Internal::Replay(const HeldFrame& rFrame) const {
    // The held-back frame is the content already: drawing it into the pixels changes what they hold,
    // not what the device shows.
    Internal& rThis = const_cast<Internal&>(*this);
    OutputDevice& rDev = rThis.mrDev;
    const Brush aFill = rDev.maFillBrush;
    const Pen aPen = rDev.maPen;
    rFrame.Replay(
        [&](const Rectangle& rRect, const Brush& rRectFill, const Pen& rRectPen) {
            rDev.maFillBrush = rRectFill;
            rDev.maPen = rRectPen;
            rThis.DrawRectNow(rRect, true);
        },
        [&](const Point& rPos, const Image& rImage) { rThis.DrawImageNow(rPos, rImage, true); });
    rDev.maFillBrush = aFill;
    rDev.maPen = aPen;
}
