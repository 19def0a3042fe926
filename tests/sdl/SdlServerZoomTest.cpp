// Who zooms the pictures. With RENDER on the display (as on every desktop) the X server keeps the
// picture unzoomed and zooms it onto the window itself: the process holds no zoomed copy, no shared
// image of the window's size (SDL's window surface is never made). With MIT-SHM too the server reads the
// picture from the one buffer the loop composes it in, shared with it; without (sdl.windows-noshm,
// QUORVAN_TEST_SHM=0) the changed parts are sent and nothing is shared; a server that may not map the
// buffer (another user's: sdl.windows-shm-refused; or one in another IPC namespace, which maps a segment
// of its own under the same id: sdl.windows-shm-elsewhere; both QUORVAN_TEST_SHM=refused) is sent the
// changed parts too, the program going on without a word but one line. Without RENDER
// (sdl.windows-norender, QUORVAN_TEST_RENDER=0) the window's surface shows the pictures as before.
// Either way the screen shows each picture exactly, at zoom 2, after small changes and after a resize
// that leaves black bars.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "SdlWindowFixture.h"
#include "src/WindowInternal.h"

namespace {

// The largest mapping of System V shared memory in this process, in bytes: where the display library
// keeps an image that the server reads from.
size_t LargestSharedImage() {
    std::ifstream aMaps("/proc/self/maps");
    size_t nLargest = 0;
    for (std::string aLine; std::getline(aMaps, aLine);) {
        if (aLine.find("/SYSV") == std::string::npos)
            continue;
        std::istringstream aIn(aLine);
        std::string aRange;
        aIn >> aRange;
        const size_t nDash = aRange.find('-');
        const size_t nFrom = std::stoul(aRange.substr(0, nDash), nullptr, 16);
        const size_t nTo = std::stoul(aRange.substr(nDash + 1), nullptr, 16);
        nLargest = std::max(nLargest, nTo - nFrom);
    }
    return nLargest;
}

// What this process has written so far, in bytes (files and sockets).
uint64_t WrittenBytes() {
    std::ifstream aIo("/proc/self/io");
    for (std::string aLine; std::getline(aIo, aLine);) {
        if (aLine.rfind("wchar:", 0) == 0)
            return std::stoull(aLine.substr(6));
    }
    return 0;
}

// Whether the test's display has the extension (QUORVAN_TEST_<NAME>=0 says it was started without).
bool With(const char* pVariable) {
    const char* pValue = std::getenv(pVariable);
    return !pValue || std::string(pValue) != "0";
}

// The display has MIT-SHM but may not map this process's memory (its server runs as another user).
bool SharingRefused() {
    const char* pValue = std::getenv("QUORVAN_TEST_SHM");
    return pValue && std::string(pValue) == "refused";
}

TEST_F(SdlWindowTest, TheServerZoomsThePicturesUnlessItLacksRender) {
    // A way that does not apply (no RENDER) goes without a word; one that shows the pictures all the
    // same (a server that will not map the shared picture) says so in one line.
    StderrCapture aLog;
    ASSERT_NO_FATAL_FAILURE(Open(0, "quorvan sdl server zoom"));
    ASSERT_EQ(mpBackend->GetScale(), 2);
    const std::string aId = WindowId();
    const size_t nZoomedBytes = size_t(kClientW) * 2 * size_t(kClientH) * 2 * sizeof(uint32_t);
    const size_t nPage = size_t(sysconf(_SC_PAGESIZE));
    const size_t nPictureBytes =
        (size_t(kClientW) * size_t(kClientH) * sizeof(uint32_t) + nPage - 1) / nPage * nPage;
    auto CheckMemory = [&](const char* pWhen) {
        if (With("QUORVAN_TEST_RENDER") && With("QUORVAN_TEST_SHM"))
            EXPECT_EQ(LargestSharedImage(), nPictureBytes)
                << pWhen << ": the picture, and nothing larger, is in shared memory";
        else if (With("QUORVAN_TEST_RENDER"))
            EXPECT_EQ(LargestSharedImage(), 0u) << pWhen << ": without MIT-SHM nothing is shared";
        else
            EXPECT_GE(LargestSharedImage(), nZoomedBytes)
                << pWhen << ": without RENDER the window's surface (a shared image) shows the pictures";
    };
    std::string aWhy;
    EXPECT_TRUE(ScreenShowsThePicture("sdl-server-first.png", aWhy)) << aWhy;
    CheckMemory("the first picture");

    // A few pixels change, one of them at each edge of the picture, then a block in the middle.
    const std::vector<Mark> kSteps[] = {
        {{Point(0, 0), 0xFFFFFF}, {Point(kClientW - 1, kClientH - 1), 0x00FF00}},
        {{Point(kClientW - 1, 0), 0x0000FF}, {Point(0, kClientH - 1), 0xFF0000}, {Point(320, 240), 0}},
    };
    int nStep = 0;
    for (const std::vector<Mark>& rMarks : kSteps) {
        mpWindow->maMarks = rMarks;
        mpWindow->Invalidate();
        ASSERT_TRUE(RunUntil([this] { return !WindowInternal::NeedsPresent(*mpWindow); }));
        EXPECT_TRUE(ScreenShowsThePicture("sdl-server-step" + std::to_string(++nStep) + ".png", aWhy))
            << "step " << nStep << ": " << aWhy;
    }

    // A block of 200 x 200 pixels changes. The server reads the shared picture, and the present sends
    // it only a few requests; without MIT-SHM it is sent the block's 160,000 bytes. Nothing else writes
    // meanwhile: the test writes its screenshots after.
    if (With("QUORVAN_TEST_RENDER")) {
        mpWindow->maMarks.clear();
        for (int32_t y = 100; y < 300; ++y)
            for (int32_t x = 200; x < 400; ++x)
                mpWindow->maMarks.push_back({Point(x, y), 0x123456});
        auto ShownNs = [this] {
            uint64_t nHanded = 0, nShown = 0;
            mpBackend->GetShown(WindowInternal::GetNative(*mpWindow), nHanded, nShown);
            return nShown;
        };
        const uint64_t nShownBefore = ShownNs();
        const uint64_t nWrittenBefore = WrittenBytes();
        mpWindow->Invalidate();
        ASSERT_TRUE(RunUntil([&] { return ShownNs() != nShownBefore; })) << "the block was not shown";
        const uint64_t nWritten = WrittenBytes() - nWrittenBefore;
        const uint64_t nBlockBytes = 200 * 200 * sizeof(uint32_t);
        if (With("QUORVAN_TEST_SHM") && !SharingRefused())
            EXPECT_LT(nWritten, nBlockBytes / 20) << "the changed pixels were sent to the server";
        else
            EXPECT_GE(nWritten, nBlockBytes) << "the changed pixels did not all go to the server";
        EXPECT_TRUE(ScreenShowsThePicture("sdl-server-block.png", aWhy)) << aWhy;
    }

    // Wider than zoom 2 needs: bars left and right (and below), black; then a change inside.
    Xdotool("windowsize " + aId + " 1400 1000");
    ASSERT_TRUE(RunUntil([&] { return QueryGeometry("-id " + aId).nWidth == 1400; }, 5000)) << "not resized";
    EXPECT_TRUE(ScreenShowsThePicture("sdl-server-bars.png", aWhy)) << aWhy;
    mpWindow->maMarks = {{Point(1, 1), 0xFFFFFF}, {Point(kClientW - 2, 100), 0xFFFF00}};
    mpWindow->Invalidate();
    ASSERT_TRUE(RunUntil([this] { return !WindowInternal::NeedsPresent(*mpWindow); }));
    EXPECT_TRUE(ScreenShowsThePicture("sdl-server-bars-changed.png", aWhy)) << aWhy;
    const XGeometry aGeo = QueryGeometry("-id " + aId);
    const Bitmap aShot = Screenshot("sdl-server-bars-edges.png");
    ASSERT_FALSE(aShot.IsEmpty());
    // The bars' outer pixels, right of and below the picture, are black too.
    EXPECT_EQ(aShot.GetPixel(aGeo.nX + aGeo.nWidth - 1, aGeo.nY + aGeo.nHeight / 2), 0x000000u);
    EXPECT_EQ(aShot.GetPixel(aGeo.nX + aGeo.nWidth / 2, aGeo.nY + aGeo.nHeight - 1), 0x000000u);
    CheckMemory("after the resize");

    const std::string aSaid = aLog.Take();
    if (SharingRefused()) {
        const std::string kFrom = "quorvan: the X server did not map the pictures' shared memory (";
        const std::string kTo = "): sending them\n";
        EXPECT_EQ(std::count(aSaid.begin(), aSaid.end(), '\n'), 1) << "one line, got: " << aSaid;
        EXPECT_EQ(aSaid.rfind(kFrom, 0), 0u) << "got: " << aSaid;
        EXPECT_TRUE(aSaid.size() > kTo.size() &&
                    aSaid.compare(aSaid.size() - kTo.size(), kTo.size(), kTo) == 0)
            << "got: " << aSaid;
    } else {
        EXPECT_EQ(aSaid, "") << "nothing to say where the pictures show as they should";
    }
}

} // namespace
