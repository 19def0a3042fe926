// Runs with a font configuration that knows no fonts: text must draw nothing, once say so, and not crash.
#include <algorithm>

#include "ToolkitTestSupport.h"

namespace {
class NoFontTest : public HeadlessTest {};
} // namespace

TEST_F(NoFontTest, TextDrawsNothingAndTheProblemIsReportedOnce) {
    Window aRef(nullptr);
    VirtualDevice aDev(aRef);
    aDev.SetOutputSizePixel(Size(100, 30));
    Font aFont = aDev.GetFont();
    aFont.SetFillColor(Color(0x808080));
    aDev.SetFont(aFont);
    ::testing::internal::CaptureStderr();
    aDev.DrawText(Point(0, 0), String("Score"));
    aDev.DrawText(Point(0, 10), String("Level"));
    const std::string aErr = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(aErr.begin(), aErr.end(), '\n'), 1) << "expected one line, got: " << aErr;
    EXPECT_NE(aErr.find("no font"), std::string::npos) << aErr;
    EXPECT_EQ(std::count(aDev.GetPixelData(), aDev.GetPixelData() + 3000, 0xFFFFFFu), 3000)
        << "nothing is drawn, not even the fill box";
    EXPECT_EQ(aDev.GetTextWidth(String("Score")), 0);
    EXPECT_EQ(aDev.GetTextHeight(), Font::DEFAULT_FONT_PIXELS);
    // A message box still works without text.
    MessBox aBox(nullptr, WB_OK, String("Quorvan"), String("Game over"));
    maBackend.QueueKey(KEY_RETURN);
    EXPECT_EQ(aBox.Execute(), RET_OK);
}
