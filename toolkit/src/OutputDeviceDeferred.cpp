// Held-back drawing: an off-screen device keeps the rectangles and images of a frame that begins with a
// whole fill as a list, and a window keeps a copy from such a device as pending, until something reads
// or otherwise writes either. A frame that the next whole fill replaces before that costs no pixels.
//
// The states, on the loop's thread only:
// - an off-screen device that holds back (mbDeferring) has stale pixels; its content is maDeferred, which
//   starts with a whole fill, drawn in order over whatever the pixels hold;
// - a window with a pending copy (maPending.pSrc) still lacks that copy; the source's mpCopyTarget
//   names it (one window at a time). While the pending copy wants the source's current content, the
//   source takes no more drawing into its list; once the source starts its next frame, the frame the
//   copy wants moves into the copy (bStashed) and is drawn into the source's pixels, then copied, when
//   the copy is made. A stash exists only while its source holds back, so that the source's pixels are
//   free for it.
#include <algorithm>
#include <vector>

#include "toolkit/Image.h"
#include "toolkit/OutputDevice.h"

namespace {

// The devices that hold back a frame, so that an image about to change can have them all drawn first.
std::vector<OutputDevice*>& Deferring() {
    static std::vector<OutputDevice*>* pDevices = new std::vector<OutputDevice*>;
    return *pDevices;
}

} // namespace

void OutputDevice::ImplSetDeferring(bool bDeferring) const {
    if (bDeferring == mbDeferring)
        return;
    mbDeferring = bDeferring;
    std::vector<OutputDevice*>& rAll = Deferring();
    OutputDevice* pThis = const_cast<OutputDevice*>(this);
    if (bDeferring)
        rAll.push_back(pThis);
    else
        rAll.erase(std::remove(rAll.begin(), rAll.end(), pThis), rAll.end());
}

void OutputDevice::DrawAllPending() {
    std::vector<OutputDevice*>& rAll = Deferring();
    while (!rAll.empty())
        rAll.back()->ImplSettle();
}

bool OutputDevice::ImplDeferRect(const Rectangle& rRect) {
    if (!ImplMayDefer())
        return false;
    const int64_t nLeft = std::min(rRect.Left(), rRect.Right());
    const int64_t nRight = std::max(rRect.Left(), rRect.Right());
    const int64_t nTop = std::min(rRect.Top(), rRect.Bottom());
    const int64_t nBottom = std::max(rRect.Top(), rRect.Bottom());
    DeferredOp aOp;
    aOp.aRect = rRect;
    aOp.aFill = maFillBrush;
    aOp.aPen = maPen;
    if (!maFillBrush.IsTransparent() && nLeft <= 0 && nTop <= 0 && nRight >= maSize.Width() - 1 &&
        nBottom >= maSize.Height() - 1) {
        // A new frame: what this device held back before no longer shows, unless a window's copy still
        // wants it; that copy takes it along.
        if (ImplCurrentFrameWanted()) {
            if (mbDeferring) {
                PendingCopy& rCopy = mpCopyTarget->maPending;
                rCopy.aStash.swap(maDeferred);
                rCopy.bStashed = true;
            } else
                mpCopyTarget->ImplMakePendingCopy();
        }
        maDeferred.clear();
        maDeferred.push_back(aOp);
        ImplSetDeferring(true);
        ImplChanged();
        return true;
    }
    if (!mbDeferring || ImplCurrentFrameWanted())
        return false;
    if (ImplDrawRectNow(rRect, false)) {
        maDeferred.push_back(aOp);
        ImplChanged();
    }
    return true;
}

bool OutputDevice::ImplDeferCopy(const Point& rDestPt, const Size& rDestSize, const Point& rSrcPt,
                                 const Size& rSrcSize, const OutputDevice& rSrc) {
    // Only a window copies lazily, only unscaled and only from a device that holds back its frame.
    if (mbMayDefer || !mbTracking || !rSrc.mbDeferring || !rSrc.mbTracking || &rSrc == this ||
        maPixels.empty() || rDestSize.Width() <= 0 || rDestSize.Height() <= 0 || rDestSize != rSrcSize)
        return false;
    if (rSrc.mpCopyTarget && rSrc.mpCopyTarget != this)
        return false;
    // Nothing visible: the plain path finds that out and does nothing.
    CopyBox aBox;
    if (!ImplUnscaledBox(rDestPt, rDestSize, rSrcPt, rSrc, aBox))
        return false;
    PendingCopy& rCopy = maPending;
    if (rCopy.pSrc) {
        if (rCopy.pSrc == &rSrc && rCopy.aDestPt == rDestPt && rCopy.aDestSize == rDestSize &&
            rCopy.aSrcPt == rSrcPt && rCopy.aSrcSize == rSrcSize) {
            // The same pixels of this window, copied again: the earlier copy would never show.
            rCopy.bStashed = false;
            rCopy.aStash.clear();
            ImplChanged();
            return true;
        }
        ImplMakePendingCopy();
        // Making it may have drawn the source's frame.
        if (!rSrc.mbDeferring)
            return false;
    }
    rCopy.pSrc = const_cast<OutputDevice*>(&rSrc);
    rCopy.aDestPt = rDestPt;
    rCopy.aDestSize = rDestSize;
    rCopy.aSrcPt = rSrcPt;
    rCopy.aSrcSize = rSrcSize;
    rCopy.bStashed = false;
    rCopy.aStash.clear();
    rSrc.mpCopyTarget = this;
    ImplChanged();
    return true;
}

void OutputDevice::ImplSettle() const {
    if (maPending.pSrc)
        ImplMakePendingCopy();
    if (mbDeferring) {
        if (mpCopyTarget && mpCopyTarget->maPending.bStashed)
            mpCopyTarget->ImplMakePendingCopy();
        ImplDrawDeferred();
    }
}

void OutputDevice::ImplSettleForWrite() {
    ImplSettle();
    if (mpCopyTarget)
        mpCopyTarget->ImplMakePendingCopy();
}

void OutputDevice::ImplMakePendingCopy() const {
    PendingCopy& rCopy = maPending;
    OutputDevice& rSrc = *rCopy.pSrc;
    if (rCopy.bStashed)
        rSrc.ImplReplay(rCopy.aStash); // the source's frame after it is still held back
    else if (rSrc.mbDeferring)
        rSrc.ImplDrawDeferred();
    const Point aDestPt = rCopy.aDestPt, aSrcPt = rCopy.aSrcPt;
    const Size aDestSize = rCopy.aDestSize, aSrcSize = rCopy.aSrcSize;
    rCopy.pSrc = nullptr;
    rCopy.bStashed = false;
    rCopy.aStash.clear();
    rSrc.mpCopyTarget = nullptr;
    // The window announced the change when the copy was asked for.
    const_cast<OutputDevice*>(this)->ImplDrawOutDevNow(aDestPt, aDestSize, aSrcPt, aSrcSize, rSrc);
}

void OutputDevice::ImplDrawDeferred() const {
    ImplSetDeferring(false);
    ImplReplay(maDeferred);
    maDeferred.clear();
}

void OutputDevice::ImplReplay(const std::vector<DeferredOp>& rOps) const {
    OutputDevice& rThis = const_cast<OutputDevice&>(*this);
    const Brush aFill = maFillBrush;
    const Pen aPen = maPen;
    for (const DeferredOp& rOp : rOps) {
        if (rOp.eKind == DeferredOp::Kind::Image) {
            rThis.ImplDrawImageNow(rOp.aPos, *rOp.pImage, true);
            continue;
        }
        rThis.maFillBrush = rOp.aFill;
        rThis.maPen = rOp.aPen;
        rThis.ImplDrawRectNow(rOp.aRect, true);
    }
    rThis.maFillBrush = aFill;
    rThis.maPen = aPen;
}
