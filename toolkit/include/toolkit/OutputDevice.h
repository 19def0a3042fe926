#pragma once
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "Brush.h"
#include "Color.h"
#include "Font.h"
#include "Pen.h"
#include "Point.h"
#include "Rectangle.h"
#include "Size.h"
#include "String.h"
#include "Wallpaper.h"

class Image;

// Something to draw on: a window or a virtual device. It owns a 32-bit XRGB pixel buffer of its output
// size. Every drawing operation clips to the buffer before it writes a pixel; an empty rectangle or image
// draws nothing.
//
// A device remembers where it was drawn on, in 32-pixel column chunks per row, so that two steps of a
// frame need not touch every pixel: filling the whole device with the colour it was last wholly filled
// with refills only what was drawn since, and copying the same rectangle to the same device as last time
// copies only what changed since (while nothing else wrote there). The pixels are always exactly those
// of plain drawing; any write the device cannot see sends the next fill and copy down the full path.
//
// An off-screen device that is filled wholly and then drawn on with rectangles and images keeps these
// as a list instead of drawing them, and a window that copies from it keeps the copy as pending, so that
// a frame nobody looks at before the next one replaces it (at a short frame period, most of them) costs
// no pixels. Whatever reads the pixels (a present, a capture, a test), writes them otherwise or copies
// from the device first draws what is pending, in order, with the drawing above: what it sees is exactly
// what drawing at once would have left. An image is never drawn after it changed or went away: changing
// or deleting one first draws everything pending.
class OutputDevice {
public:
    OutputDevice();
    virtual ~OutputDevice();
    OutputDevice(const OutputDevice&) = delete;
    OutputDevice& operator=(const OutputDevice&) = delete;

    Size GetOutputSizePixel() const { return maSize; }

    // Fill of DrawRect: SetFillColor sets a solid fill-in brush of that colour; a fill-in brush of
    // style BRUSH_NULL fills nothing.
    void SetFillColor(const Color& rColor);
    void SetFillInBrush(const Brush& rBrush) { maFillBrush = rBrush; }
    const Brush& GetFillInBrush() const { return maFillBrush; }
    // Outline of DrawRect; style PEN_NULL draws none.
    void SetPen(const Pen& rPen) { maPen = rPen; }
    const Pen& GetPen() const { return maPen; }
    void SetFont(const Font& rFont) { maFont = rFont; }
    const Font& GetFont() const { return maFont; }

    // Background, used when the toolkit erases the device (a window before its Paint, a virtual device
    // on SetOutputSizePixel with erase). SetBackground() means none: never erased. A background brush of
    // style BRUSH_NULL also means none; BRUSH_SOLID erases to its colour.
    void SetBackground();
    void SetBackground(const Wallpaper& rWallpaper);
    void SetBackgroundBrush(const Brush& rBrush);
    bool HasBackground() const { return mbHasBackground; }
    const Color& GetBackgroundColor() const { return maBackground; }
    // Fills the whole device with its background; does nothing without one.
    void Erase();

    // Fills the inclusive rectangle with the fill-in brush and outlines it with the pen.
    void DrawRect(const Rectangle& rRect);
    // Draws the image with its top-left at rPos; pixels of its transparent colour stay unpainted.
    void DrawImage(const Point& rPos, const Image& rImage, uint16_t nStyle = 0);
    void DrawImage(const Point& rPos, const Image* pImage, uint16_t nStyle = 0); // null draws nothing
    // Draws nLen bytes of rText from byte nIndex (0, 0xFFFF: all of it) with the top-left of its line box
    // at rPos, in the current font.
    void DrawText(const Point& rPos, const String& rText, uint16_t nIndex = 0, uint16_t nLen = 0xFFFF);
    int32_t GetTextWidth(const String& rText) const;
    int32_t GetTextHeight() const; // height of one line of the current font
    // Copies the source rectangle (rSrcPt, rSrcSize) of rSrc to the target rectangle (rDestPt, rDestSize)
    // of this device, scaled by nearest neighbour when the sizes differ, clipped at every edge of both.
    void DrawOutDev(const Point& rDestPt, const Size& rDestSize, const Point& rSrcPt, const Size& rSrcSize,
                    const OutputDevice& rSrc);

    // Direct pixel access, for tests and for composing windows. Out of range reads give 0.
    uint32_t GetPixel(const Point& rPos) const;
    const uint32_t* GetPixelData() const {
        ImplBeforeRead();
        return maPixels.data();
    }
    // For writing: the device forgets what it knew about its pixels. Writes through the pointer belong
    // before the next drawing on this device or from it; ask again for later ones.
    uint32_t* GetPixelData() {
        ImplBeforeWrite();
        ImplForget();
        return maPixels.data();
    }

    // The rows written since the last call, for whoever shows this device's pixels: ORs a bit for each
    // into pRows (row y here is row y + nOffY there; rows outside [0, nRows) are left out) and starts
    // counting afresh. A write that did not say where it wrote (direct pixel access, a resize) counts as
    // every row. Const, like reading the pixels it is asked beside.
    void TakeWrittenRows(uint64_t* pRows, int32_t nOffY, int32_t nRows) const;

    // Whether whole fills and repeated copies may take the short ways described above, holding back
    // drawing included (on by default). Off, every fill and copy touches every pixel when it is made: the
    // plain drawing that tests compare against.
    void EnableDamageTracking(bool bEnable);

    // Draws whatever is held back, on every device: the next image change or deletion would do it too.
    static void DrawAllPending();
    // How many times drawing has written to the pixels so far (held-back drawing not yet): for tests.
    uint64_t GetWriteCount() const { return mnWrites; }

    // The class name of the most derived object (for example "MyWindow" or "VirtualDevice").
    std::string GetClassName() const;

protected:
    // Resizes the buffer; new content is white. Returns false when the size is negative.
    bool ImplSetSize(const Size& rSize);
    // Called after any drawing changed the pixels; a window uses it to schedule a present.
    virtual void ImplChanged() {}
    // Off-screen devices hold back frames (VirtualDevice); windows only hold back copies from them.
    void ImplAllowDeferring() { mbMayDefer = true; }

private:
    // A copy out of this device with the counter of the target right after it: the next copy with the
    // same figures to the same unwritten target needs only what this device's copy mask holds.
    struct CopyRecord {
        uint64_t nTarget = 0; // device id; 0: none
        uint64_t nTargetWrites = 0;
        int32_t aFigures[8] = {}; // destination point and size, source point and size
        Size aTargetSize, aSourceSize;
        bool operator==(const CopyRecord&) const = default;
    };

    // One held-back drawing call of a frame, with the brush and pen it was made with.
    struct DeferredOp {
        enum class Kind : uint8_t { Rect, Image } eKind = Kind::Rect;
        Rectangle aRect; // Rect
        Point aPos;      // Image
        const Image* pImage = nullptr;
        Brush aFill;
        Pen aPen;
    };
    // A copy into this window from a device that holds back its frame: the copy's figures, and the
    // source's frame as it was then once the source has started the next one (bStashed).
    struct PendingCopy {
        OutputDevice* pSrc = nullptr; // none when null
        Point aDestPt, aSrcPt;
        Size aDestSize, aSrcSize;
        bool bStashed = false;
        std::vector<DeferredOp> aStash;
    };

    // Draws what is held back here before the pixels are read, and before they are written as well as
    // whatever copy another window still has to make from them.
    void ImplBeforeRead() const {
        if (maPending.pSrc || mbDeferring)
            ImplSettle();
    }
    void ImplBeforeWrite() {
        if (maPending.pSrc || mbDeferring || mpCopyTarget)
            ImplSettleForWrite();
    }
    void ImplSettle() const;
    void ImplSettleForWrite();
    // Makes the pending copy into this window (the source's held-back frame drawn first).
    void ImplMakePendingCopy() const;
    // Draws the held-back frame of this device into its pixels and stops holding back.
    void ImplDrawDeferred() const;
    void ImplReplay(const std::vector<DeferredOp>& rOps) const;
    void ImplSetDeferring(bool bDeferring) const;
    bool ImplMayDefer() const { return mbMayDefer && mbTracking && !maPixels.empty(); }
    // Whether a window waits for this device's current frame: then it cannot be added to.
    bool ImplCurrentFrameWanted() const { return mpCopyTarget && !mpCopyTarget->maPending.bStashed; }
    // Holds back DrawRect when it can: true when it did.
    bool ImplDeferRect(const Rectangle& rRect);
    // Holds back the copy from rSrc when it can: true when it did.
    bool ImplDeferCopy(const Point& rDestPt, const Size& rDestSize, const Point& rSrcPt, const Size& rSrcSize,
                       const OutputDevice& rSrc);
    // DrawRect without holding back (bDraw) or only finding out whether it would draw anything.
    bool ImplDrawRectNow(const Rectangle& rRect, bool bDraw);
    // DrawImage's pixels: 0 when the image does not show at all, 1 when it shows with nothing to paint,
    // 2 when it paints (and then, with bDraw, does).
    int ImplDrawImageNow(const Point& rPos, const Image& rImage, bool bDraw);
    // The part of this device that an unscaled copy of rSize from rSrc shows, and the offset from here
    // to there; false when none.
    struct CopyBox {
        int32_t nX0 = 0, nX1 = 0, nY0 = 0, nY1 = 0, nOffX = 0, nOffY = 0;
    };
    bool ImplUnscaledBox(const Point& rDestPt, const Size& rSize, const Point& rSrcPt,
                         const OutputDevice& rSrc, CopyBox& rBox) const;
    // DrawOutDev's pixels; true when ImplChanged is due.
    bool ImplDrawOutDevNow(const Point& rDestPt, const Size& rDestSize, const Point& rSrcPt,
                           const Size& rSrcSize, const OutputDevice& rSrc);

    // The pixels [nX0, nX1) x [nY0, nY1) (within the device) were written by tracked drawing.
    void ImplMark(int32_t nX0, int32_t nX1, int32_t nY0, int32_t nY1);
    // Something wrote without saying where.
    void ImplForget() {
        ImplForgetTexts();
        mbUniform = false;
        maCopyOut.nTarget = 0;
        ++mnWrites;
        mbAllWritten = true;
    }
    // The pixel for each glyph coverage 0 to 255 of nColor over nFill, kept for the last pair asked.
    const uint32_t* ImplShades(uint32_t nFill, uint32_t nColor);
    // The pixels of rRun (rendered from rText in rFamily at nPixelHeight) in nColor over nFill, row by
    // row: an opaque text drawn again (a status line repainted every frame) is copied, not shaded anew.
    // The last kShadedRuns texts are kept.
    const uint32_t* ImplShadedRun(const std::string& rFamily, int32_t nPixelHeight, const std::string& rText,
                                  const uint8_t* pCoverage, int32_t nWidth, int32_t nHeight, uint32_t nFill,
                                  uint32_t nColor);
    // Fills the whole device with one colour.
    void ImplFillWhole(uint32_t nColor);
    // The opaque text drawn with these figures, if its pixels are still as it left them.
    bool ImplTextStands(const Point& rPos, const std::string& rText) const;
    void ImplNoteText(const Point& rPos, const std::string& rText, int32_t nX0, int32_t nX1, int32_t nY0,
                      int32_t nY1);
    void ImplForgetTextsIn(int32_t nX0, int32_t nX1, int32_t nY0, int32_t nY1);
    void ImplForgetTexts() {
        if (mnStandingTexts)
            ImplForgetTextsIn(INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX);
    }
    // Copies with equal sizes: the visible rectangle [nX0, nX1) x [nY0, nY1) of this device from rSrc,
    // offset by (nOffX, nOffY). rRecord describes the copy for the source's bookkeeping.
    void ImplCopyUnscaled(const OutputDevice& rSrc, int32_t nX0, int32_t nX1, int32_t nY0, int32_t nY1,
                          int32_t nOffX, int32_t nOffY, const CopyRecord& rRecord);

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

    Size maSize;
    PixelBuffer maPixels;
    // Per row mnMaskWords words of chunks written since the last whole fill, then mnMaskWords words of
    // chunks written since the last copy out. Copies out update the second half of a const source.
    mutable std::vector<uint64_t> maDamage;
    int32_t mnMaskWords = 0;
    // A bit per row for each half, set for a row that may have a chunk marked there: mnRowWords words
    // for the first half, then mnRowWords for the second.
    mutable std::vector<uint64_t> maRows;
    int32_t mnRowWords = 0;
    // mnRowWords words: a bit for each row written since TakeWrittenRows, unless mbAllWritten.
    mutable std::vector<uint64_t> maWrittenRows;
    mutable bool mbAllWritten = true;
    const uint64_t mnId;    // never reused, so a deleted target is never taken for a new one
    uint64_t mnWrites = 0;  // counts every write to the pixels
    bool mbTracking = true; // EnableDamageTracking
    bool mbUniform = false; // outside the first-half chunks, every pixel is mnUniformColor
    uint32_t mnUniformColor = 0;
    uint32_t maShades[256] = {};
    uint32_t mnShadesFill = 0, mnShadesColor = 0;
    bool mbShades = false;
    struct ShadedRun {
        std::string aFamily;
        std::string aText;
        int32_t nPixelHeight = 0, nWidth = 0, nHeight = 0;
        uint32_t nFill = 0, nColor = 0;
        uint64_t nUsed = 0; // when last asked for, on mnShadedClock
        std::vector<uint32_t> aPixels;
    };
    static constexpr size_t kShadedRuns = 8;
    // Opaque texts whose every pixel depends on the text alone (no glyph reaches out of its line box),
    // with the box they cover, while nothing else has written there since: the same text drawn there
    // again would change no pixel (a status line repainted every frame).
    struct StandingText {
        std::string aFamily, aText;
        int32_t nPixelHeight = 0;
        uint32_t nFill = 0, nColor = 0;
        Point aPos;
        int32_t nX0 = 0, nX1 = 0, nY0 = 0, nY1 = 0;
        bool bStands = false;
    };
    static constexpr size_t kStandingTexts = 12;
    std::vector<StandingText> maStandingTexts;
    int32_t mnStandingTexts = 0; // of maStandingTexts that stand
    std::vector<ShadedRun> maShadedRuns;
    uint64_t mnShadedClock = 0;
    mutable CopyRecord maCopyOut; // outside the second-half chunks, the target's pixels are these
    Pen maPen;
    Brush maFillBrush;
    Font maFont;
    Color maBackground = Color(COL_WHITE);
    bool mbHasBackground = true;
    bool mbMayDefer = false;          // ImplAllowDeferring
    mutable bool mbDeferring = false; // the pixels are stale: the content is maDeferred, drawn in order
    mutable std::vector<DeferredOp> maDeferred;   // starts with a whole fill
    mutable OutputDevice* mpCopyTarget = nullptr; // the window with a pending copy from here
    mutable PendingCopy maPending;
};
