#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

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
// A device may take short ways (a whole fill that refills only what was drawn since the last one, a
// copy that copies only what changed, a frame that is held back until someone looks at it), but what
// anyone reads is always exactly what plain drawing would have left (src/OutputDeviceInternal.h). An
// image is never drawn after it changed or went away: changing or deleting one first draws everything
// held back.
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

    // Direct pixel access, for tests and tools. Out of range reads give 0.
    uint32_t GetPixel(const Point& rPos) const;
    const uint32_t* GetPixelData() const;
    // For writing: the device forgets what it knew about its pixels. Writes through the pointer belong
    // before the next drawing on this device or from it; ask again for later ones.
    uint32_t* GetPixelData();

    // The class name of the most derived object (for example "MyWindow" or "VirtualDevice").
    std::string GetClassName() const;

    // The device's own state and the calls that only the toolkit and its backends make
    // (src/OutputDeviceInternal.h).
    class Internal;

protected:
    // Resizes the buffer; new content is white. Returns false when the size is negative.
    bool ImplSetSize(const Size& rSize);
    // Called after any drawing changed the pixels; a window uses it to schedule a present.
    virtual void ImplChanged() {}
    // Off-screen devices hold back frames (VirtualDevice); windows only hold back copies from them.
    void ImplAllowDeferring();

private:
    Internal& In() { return *mpInternal; }
    const Internal& In() const { return *mpInternal; }

    Size maSize;
    Pen maPen;
    Brush maFillBrush;
    Font maFont;
    Color maBackground = Color(COL_WHITE);
    bool mbHasBackground = true;
    std::unique_ptr<Internal> mpInternal;
};
