// A held-back frame on its own: its calls come back in the order they were made, each rectangle with
// the brush and pen it was made with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/HeldFrame.h"
#include "toolkit/Image.h"

namespace {

// What a replay called, one line a call.
std::vector<std::string> Replayed(const HeldFrame& rFrame, const std::vector<const Image*>& rImages) {
    // Replay hands each held call to one of the two callbacks. Both push into the same vector, so
    // the lines keep the order in which rectangles and images were mixed.
    std::vector<std::string> aCalls;
    rFrame.Replay(
        [&](const Rectangle& rRect, const Brush& rFill, const Pen& rPen) {
            aCalls.push_back("rect " + std::to_string(rRect.Left()) + "," + std::to_string(rRect.Top()) +
                             " fill " + std::to_string(rFill.GetColor().GetColor()) + " pen " +
                             std::to_string(int(rPen.GetStyle())) + "/" + std::to_string(rPen.GetWidth()));
        },
        [&](const Point& rPos, const Image& rImage) {
            // An image is named by its place in rImages, found by address and not by content. An
            // image that is not in the list gives i == rImages.size(), so with two images a
            // stranger shows up as "image 2" and fails the comparison.
            size_t i = 0;
            while (i < rImages.size() && rImages[i] != &rImage)
                ++i;
            aCalls.push_back("image " + std::to_string(i) + " at " + std::to_string(rPos.X()) + "," +
                             std::to_string(rPos.Y()));
        });
    return aCalls;
}

} // namespace

TEST(HeldFrameTest, ReplaysItsCallsInOrderWithTheirBrushAndPen) {
    // Both images are empty and would look alike. Only their addresses tell them apart, so the
    // replay has to hand back these very objects.
    const Image aShip, aBomb;
    HeldFrame aFrame;
    EXPECT_TRUE(aFrame.IsEmpty());
    Brush aFill(Color(0x000010), BRUSH_SOLID);
    Pen aPen(Color(0xFFFFFF), 2, PEN_SOLID);
    aFrame.AddRect(Rectangle(0, 0, 639, 479), aFill, Pen(Color(0), 0, PEN_NULL));
    aFrame.AddImage(Point(5, 6), aShip);
    aFrame.AddRect(Rectangle(3, 4, 9, 9), aFill, aPen);
    // The expected "fill 16" in the third call is the old 0x000010. The new 0x202020 must appear
    // nowhere in the replay.
    aFill = Brush(Color(0x202020), BRUSH_SOLID); // changed after the call: the call keeps its brush
    aFrame.AddImage(Point(-7, 8), aBomb);
    aFrame.AddImage(Point(5, 6), aShip);
    EXPECT_EQ(aFrame.Count(), 5u);
    EXPECT_EQ(Replayed(aFrame, {&aShip, &aBomb}),
              (std::vector<std::string>{
                  "rect 0,0 fill 16 pen " + std::to_string(int(PEN_NULL)) + "/0",
                  "image 0 at 5,6",
                  "rect 3,4 fill 16 pen " + std::to_string(int(PEN_SOLID)) + "/2",
                  "image 1 at -7,8",
                  "image 0 at 5,6",
              }));
}

TEST(HeldFrameTest, SwapAndClear) {
    const Image aShip;
    HeldFrame aHeld, aStash;
    aHeld.AddImage(Point(1, 2), aShip);
    // The stash starts empty, so after the swap the held frame must be empty and the stash must
    // hold the one call.
    aHeld.Swap(aStash);
    EXPECT_TRUE(aHeld.IsEmpty());
    EXPECT_EQ(Replayed(aStash, {&aShip}), std::vector<std::string>{"image 0 at 1,2"});
    aStash.Clear();
    EXPECT_TRUE(aStash.IsEmpty());
    EXPECT_TRUE(Replayed(aStash, {}).empty());
}
