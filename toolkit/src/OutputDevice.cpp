// The drawing contract: every operation clips to the device, then hands the pixels it covers to a kernel
// (PixelSpans) and notes where it wrote (Mark). Texts are in OutputDeviceText.cpp, copies between
// devices in OutputDeviceCopy.cpp, held-back drawing in OutputDeviceDeferred.cpp.
#include "toolkit/OutputDevice.h"

#include <cxxabi.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <typeinfo>

#include "OutputDeviceInternal.h"
#include "PixelSpans.h"
#include "toolkit/Image.h"

namespace {

uint64_t NewDeviceId() {
    static std::atomic<uint64_t> gnNext{1};
    return gnNext.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

OutputDevice::OutputDevice() : mpInternal(std::make_unique<Internal>(*this)) {}
OutputDevice::~OutputDevice() = default;

OutputDevice::Internal::Internal(OutputDevice& rDev) : mrDev(rDev), mnId(NewDeviceId()) {}

OutputDevice::Internal::~Internal() {
    // A window's pending copy from here is made while the pixels and the frame still exist.
    if (maHeld.pCopyTarget)
        maHeld.pCopyTarget->MakePendingCopy();
    if (maHeld.aPending.pSrc)
        maHeld.aPending.pSrc->maHeld.pCopyTarget = nullptr;
    SetDeferring(false);
}

void OutputDevice::ImplAllowDeferring() {
    In().mbMayDefer = true;
}

void OutputDevice::Internal::EnableDamageTracking(bool bEnable) {
    BeforeWrite();
    mbTracking = bEnable;
    Forget();
}

void OutputDevice::SetFillColor(const Color& rColor) {
    maFillBrush = Brush(rColor, BRUSH_SOLID);
}

void OutputDevice::SetBackground() {
    mbHasBackground = false;
}

void OutputDevice::SetBackground(const Wallpaper& rWallpaper) {
    mbHasBackground = true;
    maBackground = rWallpaper.GetColor();
}

void OutputDevice::SetBackgroundBrush(const Brush& rBrush) {
    mbHasBackground = !rBrush.IsTransparent();
    maBackground = rBrush.GetColor();
}

void OutputDevice::Erase() {
    Internal& r = In();
    if (!mbHasBackground || r.maPixels.empty())
        return;
    r.BeforeWrite();
    r.FillWhole(maBackground.GetColor());
    ImplChanged();
}

bool OutputDevice::ImplSetSize(const Size& rSize) {
    if (rSize.Width() < 0 || rSize.Height() < 0)
        return false;
    if (rSize == maSize)
        return true;
    In().SetSize(rSize);
    ImplChanged();
    return true;
}

void OutputDevice::Internal::SetSize(const Size& rSize) {
    BeforeWrite();
    // The overlap keeps its pixels; what is new is white.
    const Size aOld = mrDev.maSize;
    PixelBuffer aNew(size_t(rSize.Width()) * size_t(rSize.Height()), COL_WHITE);
    const int32_t nCopyW = std::min(rSize.Width(), aOld.Width());
    const int32_t nCopyH = std::min(rSize.Height(), aOld.Height());
    for (int32_t y = 0; y < nCopyH; ++y)
        std::memcpy(&aNew[size_t(y) * rSize.Width()], &maPixels[size_t(y) * aOld.Width()],
                    size_t(nCopyW) * sizeof(uint32_t));
    maPixels.swap(aNew);
    mrDev.maSize = rSize;
    maSinceFill.Resize(rSize.Width(), rSize.Height());
    maCopyOut.aSince.Resize(rSize.Width(), rSize.Height());
    maWritten.Resize(rSize.Height());
    Forget();
}

void OutputDevice::Internal::Mark(int32_t nX0, int32_t nX1, int32_t nY0, int32_t nY1) {
    ++mnWrites;
    maTexts.WroteIn(nX0, nX1, nY0, nY1);
    if (nX0 >= nX1 || nY0 >= nY1)
        return;
    maWritten.Add(nY0, nY1);
    // With neither short way open, the marks are of no use: the next whole fill and the next copy out
    // go the full way and set them afresh (a window that is only copied to stays here).
    if (!mbUniform && maCopyOut.aRecord.nTarget == 0)
        return;
    DamageMask::MarkBoth(maSinceFill, maCopyOut.aSince, nX0, nX1, nY0, nY1);
}

void OutputDevice::Internal::FillWhole(uint32_t nColor) {
    ++mnWrites;
    maTexts.WroteAnywhere();
    const int32_t nW = mrDev.maSize.Width(), nH = mrDev.maSize.Height();
    uint32_t* pPix = maPixels.data();
    if (mbTracking && mbUniform && mnUniformColor == nColor) {
        // Only what was drawn since the last whole fill differs from it; it is now to be copied out too.
        maWritten.Add(maSinceFill.Rows());
        maSinceFill.MoveTo(maCopyOut.aSince, [&](int32_t y, int32_t nX0, int32_t nX1) {
            PixelSpans::Fill(pPix + size_t(y) * nW + nX0, nX1 - nX0, nColor);
        });
        return;
    }
    PixelSpans::FillRows(pPix, nW, nH, nW, nColor);
    maWritten.AddAll();
    maSinceFill.Clear();
    maCopyOut.aSince.MarkAll();
    mbUniform = true;
    mnUniformColor = nColor;
}

void OutputDevice::DrawRect(const Rectangle& rRect) {
    Internal& r = In();
    if (rRect.IsEmpty() || r.DeferRect(rRect))
        return;
    r.BeforeWrite();
    if (r.DrawRectNow(rRect, true))
        ImplChanged();
}

bool OutputDevice::Internal::DrawRectNow(const Rectangle& rRect, bool bDraw) {
    const int64_t nLeft = std::min(rRect.Left(), rRect.Right());
    const int64_t nRight = std::max(rRect.Left(), rRect.Right());
    const int64_t nTop = std::min(rRect.Top(), rRect.Bottom());
    const int64_t nBottom = std::max(rRect.Top(), rRect.Bottom());
    const int32_t nW = mrDev.maSize.Width(), nH = mrDev.maSize.Height();
    bool bDrawn = false;

    // Fills the inclusive span [x0, x1] x [y0, y1], clipped to the device.
    auto aFill = [&](int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t nColor) {
        int32_t nX0, nX1, nY0, nY1;
        if (!ClipSpan(x0, x1 - x0 + 1, nW, nX0, nX1) || !ClipSpan(y0, y1 - y0 + 1, nH, nY0, nY1))
            return;
        bDrawn = true;
        if (!bDraw)
            return;
        if (nX0 == 0 && nY0 == 0 && nX1 == nW && nY1 == nH)
            FillWhole(nColor);
        else {
            PixelSpans::FillRows(maPixels.data() + size_t(nY0) * nW + nX0, nX1 - nX0, nY1 - nY0, nW, nColor);
            Mark(nX0, nX1, nY0, nY1);
        }
    };

    const Brush& rFill = mrDev.maFillBrush;
    const Pen& rPen = mrDev.maPen;
    if (!rFill.IsTransparent())
        aFill(nLeft, nTop, nRight, nBottom, rFill.GetColor().GetColor());
    if (rPen.GetStyle() != PEN_NULL) {
        const int64_t nPenW = std::max<int64_t>(1, rPen.GetWidth());
        const uint32_t nColor = rPen.GetColor().GetColor();
        const int64_t nInTop = std::min(nBottom, nTop + nPenW - 1);
        const int64_t nInBottom = std::max(nTop, nBottom - nPenW + 1);
        aFill(nLeft, nTop, nRight, nInTop, nColor);
        aFill(nLeft, nInBottom, nRight, nBottom, nColor);
        aFill(nLeft, nTop, std::min(nRight, nLeft + nPenW - 1), nBottom, nColor);
        aFill(std::max(nLeft, nRight - nPenW + 1), nTop, nRight, nBottom, nColor);
    }
    return bDrawn;
}

void OutputDevice::DrawImage(const Point& rPos, const Image* pImage, uint16_t nStyle) {
    if (pImage)
        DrawImage(rPos, *pImage, nStyle);
}

void OutputDevice::DrawImage(const Point& rPos, const Image& rImage, uint16_t /*nStyle*/) {
    Internal& r = In();
    // What does not paint changes nothing, held back or not.
    const int nPaints = r.DrawImageNow(rPos, rImage, false);
    if (nPaints == 2 && !r.DeferImage(rPos, rImage)) {
        r.BeforeWrite();
        r.DrawImageNow(rPos, rImage, true);
    }
    if (nPaints != 0)
        ImplChanged();
}

int OutputDevice::Internal::DrawImageNow(const Point& rPos, const Image& rImage, bool bDraw) {
    const Bitmap& rBmp = rImage.GetBitmap();
    if (rBmp.IsEmpty())
        return 0;
    // Only the box of the image's painted pixels is visited, and of each row only its painted span.
    const Size aSize = mrDev.maSize;
    const int32_t nSrcW = rBmp.GetSizePixel().Width();
    const int64_t nLeft = int64_t(rPos.X()) + rImage.GetOpaqueLeft();
    const int64_t nTop = int64_t(rPos.Y()) + rImage.GetOpaqueTop();
    int32_t nX0, nX1, nY0, nY1;
    if (!ClipSpan(nLeft, rImage.GetOpaqueRight() - rImage.GetOpaqueLeft(), aSize.Width(), nX0, nX1) ||
        !ClipSpan(nTop, rImage.GetOpaqueBottom() - rImage.GetOpaqueTop(), aSize.Height(), nY0, nY1)) {
        // Clipped away or wholly transparent: nothing changes, but a visible image still counts as drawn.
        int32_t nA, nB, nC, nD;
        return ClipSpan(rPos.X(), nSrcW, aSize.Width(), nA, nB) &&
                       ClipSpan(rPos.Y(), rBmp.GetSizePixel().Height(), aSize.Height(), nC, nD)
                   ? 1
                   : 0;
    }
    if (!bDraw)
        return 2;
    const int32_t nFirstRow = nY0 - rPos.Y();
    PixelSpans::ImageRows aRows;
    aRows.pDest = maPixels.data() + size_t(nY0) * aSize.Width();
    aRows.nDestStride = size_t(aSize.Width());
    aRows.pSrc = rBmp.GetPixels().data() + size_t(nFirstRow) * nSrcW;
    aRows.nSrcStride = size_t(nSrcW);
    aRows.pSpans = rImage.GetOpaqueSpans() + 2 * size_t(nFirstRow);
    aRows.nRows = nY1 - nY0;
    aRows.nImageX = rPos.X();
    aRows.nFrom = nX0;
    aRows.nTo = nX1;
    aRows.nKey = rImage.GetTransparentColor().GetColor();
    PixelSpans::DrawImageRows(aRows);
    Mark(nX0, nX1, nY0, nY1);
    return 2;
}

void OutputDevice::Internal::TakeWrittenRows(uint64_t* pRows, int32_t nOffY, int32_t nRows) {
    BeforeRead();
    maWritten.Take(pRows, nOffY, nRows);
}

uint32_t OutputDevice::GetPixel(const Point& rPos) const {
    const Internal& r = In();
    r.BeforeRead();
    if (rPos.X() < 0 || rPos.Y() < 0 || rPos.X() >= maSize.Width() || rPos.Y() >= maSize.Height())
        return 0;
    return r.maPixels[size_t(rPos.Y()) * maSize.Width() + rPos.X()];
}

const uint32_t* OutputDevice::GetPixelData() const {
    const Internal& r = In();
    r.BeforeRead();
    return r.maPixels.data();
}

uint32_t* OutputDevice::GetPixelData() {
    Internal& r = In();
    r.BeforeWrite();
    r.Forget();
    return r.maPixels.data();
}

std::string OutputDevice::GetClassName() const {
    const char* pMangled = typeid(*this).name();
    int nStatus = 0;
    char* pDemangled = abi::__cxa_demangle(pMangled, nullptr, nullptr, &nStatus);
    std::string aName = (nStatus == 0 && pDemangled) ? pDemangled : pMangled;
    std::free(pDemangled);
    return aName;
}
