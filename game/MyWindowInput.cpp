// Keyboard and mouse input of the game window.
#include <algorithm>

#include "game/FieldConstants.h"
#include "game/MyWindow.h"
#include "objects/Fighter.h"
#include "objects/Gegner.h"
#include "objects/Munition.h"
#include "objects/SoundIds.h"
#include "status/ScoreWindow.h"
#include "toolkit/Color.h"
#include "toolkit/MessBox.h"
#include "toolkit/SoundBoard.h"
#include "toolkit/Types.h"
#include "toolkit/VolumeScale.h"
#include "toolkit/Wallpaper.h"

namespace {
constexpr int32_t kHeroes = 5;
constexpr uint16_t kFirstHero = 7008;        // hero names 7008 to 7012
constexpr uint16_t kFirstDescription = 7002; // their descriptions 7002 to 7006
// The hero boxes, 34 x 34 squares left of the names; bounds inclusive.
constexpr int32_t kHeroBoxLeft = 57;
constexpr int32_t kHeroBoxRight = 90;
constexpr int32_t kHeroBoxTop = 211;
constexpr int32_t kHeroBoxHeight = 34;
constexpr int32_t kHeroBoxPitch = 44;
constexpr int32_t kLastHeroBox = kHeroes - 1;
constexpr uint16_t KEY_VOLUME_DOWN = KEY_0 + 9;
constexpr uint16_t KEY_VOLUME_UP = KEY_0;

// During play a controller's key stands for the keyboard key that does the same.
uint16_t PlayKeyOfPad(uint16_t nKey) {
    switch (nKey) {
    case KEY_PAD_LEFT:
        return KEY_LEFT;
    case KEY_PAD_RIGHT:
        return KEY_RIGHT;
    case KEY_PAD_A:
    case KEY_PAD_TRIGGER:
        return KEY_SPACE;
    case KEY_PAD_START:
        return KEY_P;
    default:
        return nKey;
    }
}

// On the intro screens the keyboard stands for the controller: the arrows move the highlight over the
// pilots, Return (or Space, on the title screen) picks, Return starts play. Space does not start: it is
// the fire key, and a player who presses it to read the pilot's box meant nothing more.
uint16_t IntroPadKeyOf(uint16_t nKey, int32_t nScreen) {
    switch (nKey) {
    case KEY_UP:
        return KEY_PAD_UP;
    case KEY_DOWN:
        return KEY_PAD_DOWN;
    case KEY_RETURN:
        return KEY_PAD_A;
    case KEY_SPACE:
        return nScreen == 1 ? KEY_PAD_A : nKey;
    default:
        return nKey;
    }
}
} // namespace

int32_t MyWindow::ImplFindHeroBox(const Point& rPos) {
    if (rPos.X() < kHeroBoxLeft || rPos.X() > kHeroBoxRight)
        return -1;
    for (int32_t i = 0; i < kHeroes; ++i) {
        const int32_t nTop = kHeroBoxTop + kHeroBoxPitch * i;
        if (rPos.Y() >= nTop && rPos.Y() <= nTop + kHeroBoxHeight - 1)
            return i;
    }
    return -1;
}

void MyWindow::KeyInput(const KeyEvent& rEvent) {
    const uint16_t nKey = rEvent.GetCode() & KEY_CODE_MASK;
    const bool bGoneKey = nKey == KEY_AWAY || nKey == KEY_PAD_REMOVED;
    // Any other key comes from a player at the keyboard.
    if (!bGoneKey)
        bAwayPending = false;

    // M turns the sound off and on again, 9 and 0 make it quieter and louder by a step of its scale, at
    // any moment: they are no game keys.
    if ((rEvent.GetCode() & ~KEY_CODE_MASK) == 0) {
        switch (rEvent.GetCode()) {
        case KEY_M:
            SoundBoard::SetMuted(!SoundBoard::IsMuted());
            return;
        case KEY_VOLUME_DOWN:
        case KEY_VOLUME_UP: {
            const int32_t nVolume = VolumeOfAmplitude(SoundBoard::GetVolume());
            SoundBoard::SetVolume(
                AmplitudeOfVolume(SteppedVolume(nVolume, rEvent.GetCode() == KEY_VOLUME_UP)));
            return;
        }
        default:
            break;
        }
    }

    if (!bGameRunning && (rEvent.GetCode() & ~KEY_CODE_MASK) == 0 &&
        ImplIntroPadInput(IntroPadKeyOf(nKey, nScreen), rEvent.IsRepeat()))
        return;

    // From the end of a level (or the window's birth) until the next caption has run out, no game key
    // acts. A player who looks away meanwhile is not forgotten: the pause waits for play to begin.
    if (bLevelCleared || bFighterHit) {
        if (bGoneKey && bGameRunning)
            bAwayPending = true;
        FloatingWindow::KeyInput(rEvent);
        return;
    }

    bMouseSteer = false;

    switch (PlayKeyOfPad(nKey)) {
    case KEY_PAD_REMOVED:
    case KEY_AWAY:
        // The player lost the controller or looked away: the game waits for them, as after P.
        if (bGameRunning && !bPaused)
            ImplTogglePause();
        break;
    case KEY_L:
        if (nLevel <= 1) {
            if (bSlowMode) {
                bSlowMode = false;
                nFrameTimeout = kFastTimeout;
            } else {
                bSlowMode = true;
                nFrameTimeout = kSlowTimeout;
            }
            aPaintTimer.SetTimeout(uint32_t(nFrameTimeout));
        }
        break;
    case KEY_P:
        if (bGameRunning)
            ImplTogglePause();
        break;
    case KEY_LEFT:
        pFighter->Move(-1);
        nIdleFrames = 0;
        pGegner->bAiming = 0;
        break;
    case KEY_RIGHT:
        pFighter->Move(1);
        nIdleFrames = 0;
        pGegner->bAiming = 0;
        break;
    case KEY_SPACE:
        pMunition->Start(pFighter->aPos);
        break;
    case KEY_ADD:
        if (nLevel <= 1) {
            ++nFrameTimeout;
            aPaintTimer.SetTimeout(uint32_t(nFrameTimeout));
        }
        break;
    case KEY_SUBTRACT:
        if (nLevel <= 1) {
            --nFrameTimeout;
            if (nFrameTimeout <= 0)
                nFrameTimeout = 1;
            aPaintTimer.SetTimeout(uint32_t(nFrameTimeout));
            aPaintTimer.Start();
        }
        break;
    default:
        FloatingWindow::KeyInput(rEvent);
        break;
    }
}

void MyWindow::ImplTogglePause() {
    if (bPaused) {
        SoundBoard::Play(snd::RESUME);
        aPaintTimer.Start();
        bPaused = false;
        SetBackground();
        pPauseWin->Show(FALSE);
    } else {
        SoundBoard::Play(snd::PAUSE);
        aPaintTimer.Stop();
        bPaused = true;
        // While paused, a repaint erases the play field to white and draws only the pause text.
        SetBackground(Wallpaper(Color(COL_WHITE)));
        pPauseWin->Show(TRUE);
        pPauseWin->DrawText(Point(20, 20), ImplText(7025), 0, 0xFFFF);
    }
}

void MyWindow::MouseButtonDown(const MouseEvent& rEvent) {
    bAwayPending = false;
    if (bGameRunning) {
        if (!bLevelCaption && !bPaused)
            pMunition->Start(pFighter->aPos);
        return;
    }

    nHero = 0;

    if (nScreen == 1) {
        const int32_t nBox = ImplFindHeroBox(rEvent.GetPosPixel());
        if (nBox >= 0)
            ImplPickHero(nBox);
    } else if (nScreen == 2) {
        // A click anywhere on the second intro screen starts play.
        ImplStartPlay();
    }
}

void MyWindow::ImplPickHero(int32_t nBox) {
    nHero = kFirstHero + nBox;
    SetPointer(aSavedPointer);
    SoundBoard::Play(snd::PILOT_PICKED);

    MessBox* pBox = new MessBox(this, WB_OK, ImplText(7001), ImplText(uint16_t(kFirstDescription + nBox)));
    PlaceDialog(pBox);
    pBox->Execute();
    delete pBox;

    ++nScreen;
    pScoreWin->SetHero(nHero);
    Invalidate(0);
}

void MyWindow::ImplStartPlay() {
    SoundBoard::Play(snd::START);
    bGameRunning = true;
    nScreen = 3;
    pScoreWin->Show();
    InitLevel();
    Invalidate(0);
    aPaintTimer.Start();
}

bool MyWindow::ImplIntroPadInput(uint16_t nKey, bool bRepeat) {
    if (nKey < KEY_PAD_UP || nKey > KEY_PAD_TRIGGER)
        return false;
    // A key held since it closed the pilot's box (or picked) picks and starts nothing.
    if (bRepeat && nKey == KEY_PAD_A)
        return true;
    if (nScreen == 1) {
        // The first key only shows the highlight, on the first pilot, so that A never picks unseen.
        if (nPadHero < 0)
            nPadHero = 0;
        else if (nKey == KEY_PAD_UP)
            nPadHero = std::max(0, nPadHero - 1);
        else if (nKey == KEY_PAD_DOWN)
            nPadHero = std::min(kLastHeroBox, nPadHero + 1);
        else if (nKey == KEY_PAD_A) {
            ImplPickHero(nPadHero);
            return true;
        }
        Invalidate(0);
        return true;
    }
    if (nScreen == 2) {
        if (nKey == KEY_PAD_A) {
            nHero = 0; // as the click does
            ImplStartPlay();
        }
        return true;
    }
    return false;
}

void MyWindow::MouseMove(const MouseEvent& rEvent) {
    const Point& rPos = rEvent.GetPosPixel();
    if (bGameRunning) {
        nMouseX = rPos.X();
        bMouseSteer = true;
        return;
    }
    if (nScreen != 1)
        return;

    if (ImplFindHeroBox(rPos) >= 0) {
        if (GetPointer().GetStyle() != POINTER_HAND)
            SetPointer(Pointer(POINTER_HAND));
    } else if (GetPointer() != aSavedPointer) {
        SetPointer(aSavedPointer);
    }
}
