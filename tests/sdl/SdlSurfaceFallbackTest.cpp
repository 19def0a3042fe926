// A display whose pixels are 16 bits (the test's own Xvfb, run apart as sdl.windows-16bit; elsewhere
// the test is skipped): the window's surface cannot take the composed 32-bit pixels, so the backend
// says so in one line and shows the pictures through a renderer, which converts them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "SdlWindowFixture.h"
#include "src/WindowInternal.h"

namespace {

// Colour channels of two pixels within what 5 or 6 bits per channel can hold of them.
bool Near(uint32_t nA, uint32_t nB) {
    for (int nShift : {0, 8, 16}) {
        const int nDiff = int((nA >> nShift) & 0xFF) - int((nB >> nShift) & 0xFF);
        if (nDiff > 8 || nDiff < -8)
            return false;
    }
    return true;
}

TEST_F(SdlWindowTest, A16BitDisplayShowsThePicturesThroughARenderer) {
    const char* pDepth = std::getenv("QUORVAN_TEST_DEPTH");
    if (!pDepth || std::string(pDepth) != "16")
        GTEST_SKIP() << "runs on a 16-bit display only (sdl.windows-16bit)";
    // What the backend writes on stderr while the window opens and shows its pictures.
    std::fflush(stderr);
    FILE* pLog = std::tmpfile();
    ASSERT_NE(pLog, nullptr);
    const int nSaved = dup(fileno(stderr));
    dup2(fileno(pLog), fileno(stderr));
    Open(1, "quorvan sdl 16 bit");
    mpWindow->maMarks = {{Point(10, 10), 0xFFFFFF}};
    mpWindow->Invalidate();
    RunUntil([this] { return !WindowInternal::NeedsPresent(*mpWindow); });
    // A box over it goes the same way, and the way that cannot take the pictures is named once for
    // both windows.
    const char* const kBoxTitle = "quorvan sdl 16 bit box";
    ProbeBox aBox(mpWindow.get(), kBoxTitle);
    aBox.Show();
    const bool bBoxShown =
        RunUntil([&] { return !WindowInternal::NeedsPresent(aBox) && !IdOf(kBoxTitle).empty(); });
    Idle(300);
    std::fflush(stderr);
    dup2(nSaved, fileno(stderr));
    close(nSaved);
    std::string aLog;
    std::rewind(pLog);
    for (int c; (c = std::fgetc(pLog)) != EOF;)
        aLog += char(c);
    std::fclose(pLog);
    if (HasFatalFailure())
        return;
    EXPECT_NE(aLog.find("quorvan: the window's surface cannot take the pictures (SDL_PIXELFORMAT_RGB565 "
                        "pixels): presenting through a renderer\n"),
              std::string::npos)
        << "stderr: " << aLog;
    EXPECT_EQ(std::count(aLog.begin(), aLog.end(), '\n'), 1)
        << "one line for the window and its box, got: " << aLog;
    ASSERT_TRUE(bBoxShown) << "the box was not presented";

    const XGeometry aGeo = QueryGeometry("-id " + WindowId());
    const Bitmap aShot = Screenshot("sdl-16bit.png");
    ASSERT_FALSE(aShot.IsEmpty());
    const std::vector<uint32_t> aExpected = Expected();
    ASSERT_EQ(aExpected[size_t(10) * kClientW + 10], 0xFFFFFFu);
    // The window's picture where the box does not cover it.
    const XGeometry aBoxGeo = QueryGeometry("-id " + IdOf(kBoxTitle));
    int nBad = 0;
    std::string aFirst;
    for (int32_t y = 0; y < kClientH; ++y) {
        for (int32_t x = 0; x < kClientW; ++x) {
            const int32_t nX = aGeo.nX + x, nY = aGeo.nY + y;
            if (nX >= aBoxGeo.nX && nX < aBoxGeo.nX + aBoxGeo.nWidth && nY >= aBoxGeo.nY &&
                nY < aBoxGeo.nY + aBoxGeo.nHeight)
                continue;
            const uint32_t nWant = aExpected[size_t(y) * kClientW + x];
            const uint32_t nGot = aShot.GetPixel(aGeo.nX + x, aGeo.nY + y);
            if (!Near(nWant, nGot) && nBad++ == 0) {
                char aBuf[96];
                std::snprintf(aBuf, sizeof aBuf, "pixel (%d, %d): expected about %06X, got %06X", x, y, nWant,
                              nGot);
                aFirst = aBuf;
            }
        }
    }
    EXPECT_EQ(nBad, 0) << aFirst;

    // The box's own picture: its grey, in the middle of it.
    const uint32_t nBoxMiddle =
        aShot.GetPixel(aBoxGeo.nX + aBoxGeo.nWidth / 2, aBoxGeo.nY + aBoxGeo.nHeight / 2);
    EXPECT_TRUE(Near(nBoxMiddle, 0xE4E4E4))
        << "the box's middle shows " << std::hex << nBoxMiddle << ", expected about E4E4E4";
}

} // namespace
