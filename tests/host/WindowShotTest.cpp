// A window's shot: the PNG holds exactly the window's composed picture, and a folder it cannot be
// written to is named, with the reason, in one printable line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "backend/headless/HeadlessBackend.h"
#include "host/WindowShot.h"
#include "media/PngCodec.h"
#include "tests/host/FakeGame.h"
#include "toolkit/Application.h"
#include "toolkit/ResMgr.h"

namespace fs = std::filesystem;

namespace {

// Paints a fake game window on the headless backend, writes its shot and compares the decoded PNG
// with the pixels the window composes itself, then tries a missing folder for the error text.
// SetUp sets the backend before it makes the window and runs one step so that there is a painted
// picture. TearDown goes the other way and deletes the window while the backend is still set.
class WindowShotTest : public ::testing::Test {
protected:
    void SetUp() override {
        char aTemplate[] = "/tmp/quorvan-windowshot-XXXXXX";
        ASSERT_NE(mkdtemp(aTemplate), nullptr);
        maRoot = fs::canonical(aTemplate);
        Application::SetBackend(&maBackend);
        mpWindow = new FakeGameWindow(nullptr, new ResMgr);
        mpWindow->Show(TRUE);
        maBackend.QueueWait(1); // its first paint
        maBackend.RunSteps();
    }
    void TearDown() override {
        delete mpWindow;
        Application::SetBackend(nullptr);
        fs::remove_all(maRoot);
    }

    HeadlessBackend maBackend;
    FakeGameWindow* mpWindow = nullptr;
    fs::path maRoot;
};

TEST_F(WindowShotTest, ThePngHoldsTheWindowsComposedPicture) {
    std::string aError;
    ASSERT_TRUE(WriteWindowShot(*mpWindow, maRoot.string(), "w.png", aError)) << aError;
    std::vector<uint32_t> aComposed;
    mpWindow->Compose(aComposed);
    ASSERT_FALSE(aComposed.empty());
    // Without this an unpainted window would pass as well, since the file and the picture would be
    // equally blank. The mask leaves out the top byte of the pixel.
    EXPECT_EQ(aComposed.back() & 0xFFFFFF, FakeGameWindow::kBackground) << "the window was painted";
    std::vector<char> aBytes;
    ASSERT_TRUE(png::ReadFile((maRoot / "w.png").string(), aBytes, aError)) << aError;
    Size aSize;
    std::vector<uint32_t> aRead;
    ASSERT_TRUE(png::DecodePixels(aBytes.data(), aBytes.size(), aSize, aRead, aError)) << aError;
    // The pixels are a flat list, so a picture of another width with the same count would slip
    // through without this.
    EXPECT_EQ(aSize, mpWindow->GetOutputSizePixel());
    EXPECT_EQ(aRead, aComposed);
    EXPECT_EQ(std::distance(fs::directory_iterator(maRoot), fs::directory_iterator()), 1);
}

TEST_F(WindowShotTest, AFolderThatIsNotThereIsNamedPrintableWithTheReason) {
    // A line break is legal in a file name here, but printed as it is it would split the error in
    // two.
    const std::string aDir = (maRoot / "no\nsuch").string();
    std::string aError;
    EXPECT_FALSE(WriteWindowShot(*mpWindow, aDir, "w.png", aError));
    // The doubled backslash puts the four characters \x0A in place of the line break, in both
    // places where the folder is named.
    const std::string aShown = maRoot.string() + "/no\\x0Asuch";
    EXPECT_EQ(aError, "cannot write " + aShown + "/w.png: cannot open the folder " + aShown +
                          ": No such file or directory");
}

} // namespace
