// A whole game played from a game controller alone: SDL's virtual controller drives the real game
// window through the SDL backend, on the test's own Xvfb (1024 x 768, no window manager), with the
// shipped resource pack. The pilot is picked with the D-pad and A, the box closed and play started with
// A; the ship is steered with the D-pad and the stick, fires with A and the trigger, pauses with Start;
// the controller is unplugged (the game pauses) and plugged in again; then the ship stands still until
// the bombs have taken every life, and A closes each box up to the title screen. A screenshot of the
// title screen with the highlight is kept as pad-title.png.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ScreenTools.h"
#include "backend/sdl/SdlBackend.h"
#include "backend/sdl/SdlPads.h"
#include "game/MyWindow.h"
#include "game/ResourceIds.h"
#include "objects/Fighter.h"
#include "objects/Gegner.h"
#include "objects/Munition.h"
#include "src/WindowInternal.h"
#include "toolkit/Application.h"
#include "toolkit/MessBox.h"
#include "toolkit/ResMgr.h"
#include "toolkit/Timer.h"
#include "toolkit/ToolkitObserver.h"

namespace {

std::string Hex(uint32_t nColor) {
    char aBuf[16];
    std::snprintf(aBuf, sizeof(aBuf), "%06X", nColor);
    return aBuf;
}

// A virtual controller with every button and axis of SDL's controller layout.
class VirtualPad {
public:
    void Plug() {
        SDL_VirtualJoystickDesc aDesc;
        SDL_zero(aDesc);
        aDesc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        aDesc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        aDesc.naxes = SDL_CONTROLLER_AXIS_MAX;
        aDesc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        aDesc.name = "Quorvan test controller";
        const int nIndex = SDL_JoystickAttachVirtualEx(&aDesc);
        ASSERT_GE(nIndex, 0) << "cannot attach a virtual controller: " << SDL_GetError();
        mpJoystick = SDL_JoystickOpen(nIndex);
        ASSERT_NE(mpJoystick, nullptr) << SDL_GetError();
        ASSERT_TRUE(SDL_IsGameController(nIndex)) << "the virtual joystick has no controller mapping";
        mnId = SDL_JoystickInstanceID(mpJoystick);
        SetAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, SDL_JOYSTICK_AXIS_MIN); // released
        SetAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_JOYSTICK_AXIS_MIN);
    }
    void Unplug() {
        SDL_JoystickClose(mpJoystick);
        mpJoystick = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == mnId)
                SDL_JoystickDetachVirtual(i);
    }
    ~VirtualPad() {
        if (mpJoystick)
            Unplug();
    }
    void SetButton(SDL_GameControllerButton eButton, bool bDown) {
        SDL_JoystickSetVirtualButton(mpJoystick, eButton, bDown ? 1 : 0);
    }
    void SetAxis(SDL_GameControllerAxis eAxis, int16_t nValue) {
        SDL_JoystickSetVirtualAxis(mpJoystick, eAxis, nValue);
    }

private:
    SDL_Joystick* mpJoystick = nullptr;
    SDL_JoystickID mnId = -1;
};

// The texts of the message boxes, in the order they ran.
class BoxCounter : public ToolkitObserver {
public:
    void OnBoxExecute(const MessBox& rBox) override { maTexts.push_back(rBox.GetMessText().str()); }
    std::vector<std::string> maTexts;
};

// The keys the toolkit handed on, each with when (SDL's ticks), for a failure to say what came.
class KeyLog : public ToolkitObserver {
public:
    void OnKeyHandled(uint16_t nCode, uint64_t) override {
        maKeys += " " + std::to_string(nCode) + "@" + std::to_string(SDL_GetTicks64());
    }
    void OnBoxExecute(const MessBox&) override { maKeys += " box@" + std::to_string(SDL_GetTicks64()); }
    std::string Describe() const { return "keys handled (code@ms):" + (maKeys.empty() ? " none" : maKeys); }
    std::string maKeys;
};

class SdlPadGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        SdlBackend::Options aOptions;
        aOptions.nScale = 1;
        std::string aError;
        mpBackend = SdlBackend::Create(aOptions, aError);
        ASSERT_TRUE(mpBackend) << "expected a backend on DISPLAY, got: " << aError;
        Application::SetBackend(mpBackend.get());
        // No window manager gives the window the focus; the game's keyboard focus is the toolkit's.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        std::vector<std::string> aErrors;
        std::unique_ptr<ResMgr> pMgr = ResMgr::OpenPack(QUORVAN_PACK_DIR, "en", GameResources(), aErrors);
        ASSERT_NE(pMgr, nullptr) << (aErrors.empty() ? std::string("no error") : aErrors[0]);
        mpWin = new MyWindow(nullptr, pMgr.release());
        ASSERT_TRUE(RunUntil([this] { return !WindowInternal::NeedsPresent(*mpWin); })) << "never presented";
    }
    void TearDown() override {
        maPad.reset();
        delete mpWin;
        Application::SetBackend(nullptr);
        mpBackend.reset();
    }

    // Runs the loop (and every message box's modal run inside it) until rDone holds, checking every
    // 10 ms from a timer; false when nGuardMs ran out first or the loop was told to quit. rEach runs at
    // each check, inside the loop. A box's modal run holds the loop until it ends, so the wait can only
    // return once no box runs: when rDone holds or the guard runs out with a box still open, the checks go
    // on for what is left of the guard, and then the box is ended, as a failure that names it, so that a
    // step that leaves a box open fails there instead of waiting for the test's time limit.
    bool RunUntil(const std::function<bool()>& rDone, uint32_t nGuardMs = 20000,
                  const std::function<void()>& rEach = {}) {
        struct Ticker {
            std::function<bool()> aDone;
            std::function<void()> aEach;
            uint32_t nLeft = 0;
            bool bDone = false, bOut = false;
            Timer aTimer;
            static int32_t Tick(void* pInst, void*) {
                Ticker& r = *static_cast<Ticker*>(pInst);
                if (!r.bDone && !r.bOut) {
                    if (r.aDone())
                        r.bDone = true;
                    else if (r.nLeft < 10)
                        r.bOut = true;
                }
                if (r.nLeft >= 10)
                    r.nLeft -= 10;
                if (!r.bDone && !r.bOut) {
                    if (r.aEach)
                        r.aEach();
                } else if (MessBox* pBox = MessBox::GetExecuting()) {
                    if (r.bOut || r.nLeft < 10) {
                        ADD_FAILURE() << "a message box was still open at the end of the wait: \""
                                      << pBox->GetMessText().str() << "\"; it is ended here";
                        pBox->EndDialog(RET_CANCEL);
                    } else if (r.aEach) {
                        r.aEach();
                    }
                } else {
                    return 0;
                }
                r.aTimer.Start();
                return 0;
            }
        } aTicker;
        aTicker.aDone = rDone;
        aTicker.aEach = rEach;
        aTicker.nLeft = nGuardMs;
        aTicker.aTimer.SetTimeout(10);
        aTicker.aTimer.SetTimeoutHdl(Link(&aTicker, &Ticker::Tick));
        aTicker.aTimer.Start();
        while (!aTicker.bDone && !aTicker.bOut && !Application::IsQuitting())
            Application::Yield(true);
        return aTicker.bDone;
    }
    // Lets nMs pass in the loop.
    void RunFor(uint32_t nMs) {
        uint32_t n = 0;
        RunUntil([&] { return (n += 10) > nMs; }, nMs + 1000);
    }
    // Presses and releases a button, each held for a moment as a finger would.
    void Tap(SDL_GameControllerButton eButton) {
        maPad->SetButton(eButton, true);
        RunFor(60);
        maPad->SetButton(eButton, false);
        RunFor(60);
    }

    std::unique_ptr<SdlBackend> mpBackend;
    MyWindow* mpWin = nullptr;
    std::unique_ptr<VirtualPad> maPad = std::make_unique<VirtualPad>();
};

TEST_F(SdlPadGameTest, AWholeGameFromTheControllerAlone) {
    ASSERT_NO_FATAL_FAILURE(maPad->Plug());
    RunFor(100);

    // Title screen: the D-pad brings the highlight and moves it down to the second pilot.
    Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    ASSERT_TRUE(RunUntil([&] { return mpWin->nPadHero == 0; }, 2000))
        << "the first D-pad key shows the highlight";
    Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    ASSERT_TRUE(RunUntil([&] { return mpWin->nPadHero == 1; }, 2000));
    RunUntil([&] { return !WindowInternal::NeedsPresent(*mpWin); }, 2000);
    RunFor(100);
    const XGeometry aGeo = QueryGeometry("-name 'Quorvan'");
    const Bitmap aTitle = Screenshot("pad-title.png");
    ASSERT_GT(aGeo.nWidth, 0);
    EXPECT_EQ(Hex(aTitle.GetPixel(aGeo.nX + 50, aGeo.nY + 206 + 44)), "FFE632") << "the highlight on pilot 2";
    EXPECT_EQ(Hex(aTitle.GetPixel(aGeo.nX + 50, aGeo.nY + 206)), "000000") << "none on pilot 1";

    // A picks the pilot; A closes the pilot's box; A starts play.
    maPad->SetButton(SDL_CONTROLLER_BUTTON_A, true);
    bool bBoxSeen = false;
    ASSERT_TRUE(RunUntil([&] { return mpWin->nScreen == 2 && !MessBox::GetExecuting(); }, 5000,
                         [&] {
                             if (MessBox::GetExecuting() && !bBoxSeen) {
                                 bBoxSeen = true;
                                 maPad->SetButton(SDL_CONTROLLER_BUTTON_A, false);
                             } else if (bBoxSeen) {
                                 // A second press closes the box.
                                 static int n = 0;
                                 maPad->SetButton(SDL_CONTROLLER_BUTTON_A, (++n / 6) % 2 == 1);
                             }
                         }))
        << "A should pick the pilot and then close the pilot's box";
    EXPECT_TRUE(bBoxSeen);
    maPad->SetButton(SDL_CONTROLLER_BUTTON_A, false);
    RunFor(60);
    EXPECT_EQ(mpWin->nHero, 7009);
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(RunUntil([&] { return mpWin->bGameRunning; }, 2000)) << "A starts play on the second screen";
    ASSERT_TRUE(RunUntil([&] { return !mpWin->bLevelCaption; }, 6000));

    // The D-pad held: a step at once, then repeats at the keyboard's pace, never faster.
    const struct {
        const char* pHow;
        std::function<void(bool)> aHold;
        int nDir;
    } aSteers[] = {
        {"D-pad left", [&](bool b) { maPad->SetButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT, b); }, -1},
        {"stick right", [&](bool b) { maPad->SetAxis(SDL_CONTROLLER_AXIS_LEFTX, b ? 30000 : 0); }, 1},
        {"stick a little right, inside the dead zone",
         [&](bool b) { maPad->SetAxis(SDL_CONTROLLER_AXIS_LEFTX, b ? 7000 : 0); }, 0},
    };
    for (const auto& c : aSteers) {
        const int32_t nFrom = mpWin->pFighter->aPos.X();
        const uint64_t nStart = SDL_GetTicks64();
        c.aHold(true);
        RunFor(600);
        c.aHold(false);
        const uint64_t nHeldMs = SDL_GetTicks64() - nStart;
        RunFor(50);
        const int32_t nSteps = (mpWin->pFighter->aPos.X() - nFrom) / 10;
        if (c.nDir == 0) {
            EXPECT_EQ(nSteps, 0) << c.pHow;
            continue;
        }
        // The first step at once, one after the repeat delay, then one per interval; a step more for the
        // events on their way when the hold ended.
        const int64_t nMost =
            2 + int64_t(nHeldMs - PadRepeat::kRepeatDelayMs) / int64_t(PadRepeat::kRepeatIntervalMs) + 1;
        EXPECT_GE(nSteps * c.nDir, 3) << c.pHow << ": expected repeats while held";
        EXPECT_LE(nSteps * c.nDir, nMost)
            << c.pHow << ": held " << nHeldMs << " ms, faster than a held key's pace";
    }

    // A and the trigger fire.
    const uint32_t nRockets = mpWin->pMunition->Count();
    Tap(SDL_CONTROLLER_BUTTON_A);
    EXPECT_TRUE(RunUntil([&] { return mpWin->pMunition->Count() == nRockets + 1; }, 1000)) << "A fires";
    maPad->SetAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, SDL_JOYSTICK_AXIS_MAX);
    RunFor(60);
    maPad->SetAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, SDL_JOYSTICK_AXIS_MIN);
    EXPECT_TRUE(RunUntil([&] { return mpWin->pMunition->Count() == nRockets + 2; }, 1000))
        << "the trigger fires";

    // Start pauses and resumes.
    Tap(SDL_CONTROLLER_BUTTON_START);
    EXPECT_TRUE(RunUntil([&] { return mpWin->bPaused; }, 1000)) << "Start pauses";
    Tap(SDL_CONTROLLER_BUTTON_START);
    EXPECT_TRUE(RunUntil([&] { return !mpWin->bPaused; }, 1000)) << "Start resumes";

    // Unplugged during play: the game pauses. Plugged in again, Start resumes.
    maPad->Unplug();
    EXPECT_TRUE(RunUntil([&] { return mpWin->bPaused; }, 2000)) << "unplugging pauses";
    ASSERT_NO_FATAL_FAILURE(maPad->Plug());
    RunFor(100);
    Tap(SDL_CONTROLLER_BUTTON_START);
    EXPECT_TRUE(RunUntil([&] { return !mpWin->bPaused; }, 1000)) << "the controller plugged in again works";

    // Standing still until every life is gone; A answers each box, up to the title screen. The
    // formation bombs more often than on level 1, so that the test does not take minutes.
    mpWin->pGegner->nBombThreshold = 4000;
    BoxCounter aBoxes;
    Application::SetObserver(&aBoxes);
    int nHeld = 0;
    EXPECT_TRUE(RunUntil(
        [&] { return !mpWin->bGameRunning && mpWin->nScreen == 1 && !MessBox::GetExecuting(); }, 180000,
        [&] {
            // In a box, A goes down and up every 60 ms until the box is gone: one box may follow
            // another at once.
            const bool bBox = MessBox::GetExecuting() != nullptr;
            nHeld = bBox ? nHeld + 1 : 0;
            maPad->SetButton(SDL_CONTROLLER_BUTTON_A, bBox && (nHeld / 6) % 2 == 1);
        }))
        << "the game should end and come back to the title screen, with only the controller";
    Application::SetObserver(nullptr);
    ASSERT_GE(aBoxes.maTexts.size(), 3u) << "two lost ships and game over";
    EXPECT_EQ(aBoxes.maTexts[2], "Game over.") << "the third box";
    EXPECT_EQ(mpWin->nLives, 3) << "a new game is ready";
}

// A direction held on a controller that is unplugged: the game pauses, and the held direction goes with
// the controller. The ship, which can be steered while paused, stands still, and still stands once play
// goes on from a controller plugged in again.
TEST_F(SdlPadGameTest, ADirectionHeldWhileTheControllerIsUnpluggedStopsWithIt) {
    KeyLog aKeys;
    Application::SetObserver(&aKeys);
    struct Unobserve {
        ~Unobserve() { Application::SetObserver(nullptr); }
    } aUnobserve;
    ASSERT_NO_FATAL_FAILURE(maPad->Plug());
    RunFor(100);
    // The first pilot: the D-pad shows the highlight, A picks, A closes the box once it takes fire
    // keys, A starts play.
    Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    ASSERT_TRUE(RunUntil([&] { return mpWin->nPadHero == 0; }, 2000))
        << "the D-pad shows the highlight; " << aKeys.Describe();
    // The box's modal run holds the loop: A is let go and pressed again from inside it, once the box
    // takes fire keys.
    maPad->SetButton(SDL_CONTROLLER_BUTTON_A, true);
    const uint64_t nAPressedAt = SDL_GetTicks64();
    uint64_t nBoxAt = 0;
    ASSERT_TRUE(RunUntil([&] { return nBoxAt > 0 && mpWin->nScreen == 2 && !MessBox::GetExecuting(); }, 5000,
                         [&] {
                             if (!MessBox::GetExecuting())
                                 return;
                             const uint64_t nNow = SDL_GetTicks64();
                             if (nBoxAt == 0)
                                 nBoxAt = nNow;
                             maPad->SetButton(SDL_CONTROLLER_BUTTON_A,
                                              nNow > nBoxAt + MessBox::kSpaceDelayMs + 100);
                         }))
        << (nBoxAt == 0 ? "A should pick the pilot" : "A should close the pilot's box") << "; A pressed at "
        << nAPressedAt << " ms; screen " << mpWin->nScreen << "; " << aKeys.Describe();
    maPad->SetButton(SDL_CONTROLLER_BUTTON_A, false);
    RunFor(60);
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(RunUntil([&] { return mpWin->bGameRunning; }, 2000)) << "A starts play";
    ASSERT_TRUE(RunUntil([&] { return !mpWin->bLevelCaption; }, 6000)) << "the level caption runs out";

    // Held left: the ship steps and repeats.
    const int32_t nFrom = mpWin->pFighter->aPos.X();
    maPad->SetButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    ASSERT_TRUE(RunUntil([&] { return mpWin->pFighter->aPos.X() <= nFrom - 30; }, 2000))
        << "held left should repeat: the ship moved " << (nFrom - mpWin->pFighter->aPos.X()) / 10 << " steps";
    // Unplugged while held: the pause, and no step more from the controller that is gone, though a held
    // direction would repeat several times in the while waited.
    maPad->Unplug();
    ASSERT_TRUE(RunUntil([&] { return mpWin->bPaused; }, 2000)) << "unplugging pauses";
    RunFor(50); // the steps already on their way when it went
    const int32_t nAtUnplug = mpWin->pFighter->aPos.X();
    RunFor(int32_t(PadRepeat::kRepeatDelayMs + 6 * PadRepeat::kRepeatIntervalMs));
    EXPECT_EQ(mpWin->pFighter->aPos.X(), nAtUnplug)
        << "the ship moved " << (nAtUnplug - mpWin->pFighter->aPos.X()) / 10
        << " steps after the controller holding left was unplugged";
    // Plugged in again and play resumed with Start: nothing is held.
    ASSERT_NO_FATAL_FAILURE(maPad->Plug());
    RunFor(100);
    Tap(SDL_CONTROLLER_BUTTON_START);
    ASSERT_TRUE(RunUntil([&] { return !mpWin->bPaused; }, 1000)) << "Start resumes";
    RunFor(int32_t(PadRepeat::kRepeatDelayMs + 6 * PadRepeat::kRepeatIntervalMs));
    EXPECT_EQ(mpWin->pFighter->aPos.X(), nAtUnplug) << "play went on with left still held";
}

} // namespace
