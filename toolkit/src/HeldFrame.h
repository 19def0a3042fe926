#pragma once
// A frame's drawing held back by an off-screen device: its rectangles and images in the order they were
// drawn, each rectangle with the brush and pen it was drawn with. The device draws it when the frame's
// pixels are wanted, or drops it when the next frame replaces it unseen.
#include <cstdint>
#include <vector>

#include "toolkit/Brush.h"
#include "toolkit/Pen.h"
#include "toolkit/Point.h"
#include "toolkit/Rectangle.h"

class Image;

class HeldFrame {
public:
    void AddRect(const Rectangle& rRect, const Brush& rFill, const Pen& rPen) {
        Op& rOp = maOps.emplace_back();
        rOp.eKind = Op::Kind::Rect;
        rOp.aRect = rRect;
        rOp.aFill = rFill;
        rOp.aPen = rPen;
    }
    // The image must stay as it is until the frame is drawn or dropped.
    void AddImage(const Point& rPos, const Image& rImage) {
        Op& rOp = maOps.emplace_back();
        rOp.eKind = Op::Kind::Image;
        rOp.aPos = rPos;
        rOp.pImage = &rImage;
    }
    void Clear() { maOps.clear(); }
    bool IsEmpty() const { return maOps.empty(); }
    size_t Count() const { return maOps.size(); }
    void Swap(HeldFrame& rOther) { maOps.swap(rOther.maOps); }

    // Calls rRect(rRect, rFill, rPen) and rImage(rPos, rImage) for the calls held, in order.
    template <typename R, typename I>
    void Replay(R&& rRect, I&& rImage) const {
        for (const Op& rOp : maOps) {
            if (rOp.eKind == Op::Kind::Image)
                rImage(rOp.aPos, *rOp.pImage);
            else
                rRect(rOp.aRect, rOp.aFill, rOp.aPen);
        }
    }

private:
    struct Op {
        enum class Kind : uint8_t { Rect, Image } eKind = Kind::Rect;
        Rectangle aRect; // Rect
        Point aPos;      // Image
        const Image* pImage = nullptr;
        Brush aFill;
        Pen aPen;
    };
    std::vector<Op> maOps;
};
