// Real windows: no X error ends the program. A request the server refuses (the keyboard asked for a
// window it does not show, as in a race with a window manager) is noted once on stderr, and the window
// goes on taking input.
#include "SdlWindowFixture.h"
#include "XOtherWindow.h"
#include "backend/sdl/SdlXErrors.h"
#include "src/WindowInternal.h"
#include "toolkit/KeyEvent.h"

namespace {

TEST_F(SdlWindowTest, ARefusedRequestIsNotedOnceAndTheProgramGoesOn) {
    ASSERT_NO_FATAL_FAILURE(Open(1, "quorvan sdl x error"));
    Xdotool("windowfocus --sync " + WindowId());
    const unsigned long nBefore = SdlXErrorCount();
    ::testing::internal::CaptureStderr();
    // Any of the program's windows leads to its display connection.
    SDL_Window* pAny = SDL_GetKeyboardFocus() ? SDL_GetKeyboardFocus() : SDL_GetWindowFromID(1);
    ASSERT_NE(pAny, nullptr) << "no SDL window";
    XRefuseFocusOn(pAny);
    XRefuseFocusOn(pAny);
    Idle(50);
    const std::string aErr = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(SdlXErrorCount() - nBefore, 2u) << "the handler took both errors";
    const std::string aLine =
        "quorvan: the X server refused a request (X_SetInputFocus: BadMatch (invalid parameter attributes)); "
        "going on\n";
    // Once for the two: once per kind of request for the program's life.
    EXPECT_EQ(aErr, aLine);
    mpWindow->maKeys.clear();
    Xdotool("key a");
    EXPECT_TRUE(RunUntil([&] { return !mpWindow->maKeys.empty(); }, 3000)) << "no key after the errors";
    EXPECT_EQ(mpWindow->maKeys, std::vector<uint16_t>{KEY_A});
}

} // namespace

namespace {

// A box that counts the close requests it gets.
class CountingBox : public ProbeBox {
public:
    using ProbeBox::ProbeBox;
    BOOL Close() override {
        ++mnCloses;
        return FALSE;
    }
    int mnCloses = 0;
};

// The X server hands a new connection the ids an ended one had: a window of the second backend may
// have the id of one of the first's that has gone (destroyed, its end heard). That window is a new
// one, and is not closed as gone.
TEST_F(SdlWindowTest, AWindowWithTheIdOfOneThatHasGoneIsNotClosed) {
    std::string aIds[2];
    for (int nRound = 0; nRound < 2; ++nRound) {
        SCOPED_TRACE(nRound == 0 ? "the first backend" : "the second backend");
        ASSERT_NO_FATAL_FAILURE(Open(1, "quorvan sdl ids again"));
        const char* const kBoxTitle = "quorvan sdl ids again box";
        {
            CountingBox aBox(mpWindow.get(), kBoxTitle);
            aBox.Show();
            ASSERT_TRUE(
                RunUntil([&] { return !WindowInternal::NeedsPresent(aBox) && !IdOf(kBoxTitle).empty(); }));
            aIds[nRound] = IdOf(kBoxTitle);
            Idle(300);
            EXPECT_EQ(aBox.mnCloses, 0)
                << "box " << aIds[nRound] << " was closed; the first backend's was " << aIds[0];
        }
        // The box's end is heard.
        Idle(300);
        EXPECT_EQ(mpWindow->mnCloses, 0) << "the window was closed";
        mpChild.reset();
        mpWindow.reset();
        Application::SetBackend(nullptr);
        mpBackend.reset();
    }
}

} // namespace
