// The messages between levels: a cleared level, a lost life, game over and a new high score.
#include "game/FieldConstants.h"
#include "game/MyWindow.h"
#include "objects/Gegner.h"
#include "objects/SoundIds.h"
#include "status/ScoreWindow.h"
#include "toolkit/Brush.h"
#include "toolkit/Color.h"
#include "toolkit/MessBox.h"
#include "toolkit/SoundBoard.h"
#include "toolkit/Types.h"

namespace {
constexpr int32_t kStartBombThreshold = 200;
constexpr int32_t kStartStepY = 10;
} // namespace

void MyWindow::ImplShowDialog(const String& rText) {
    pDialog = new MessBox(this, WB_OK, ImplText(7001), rText);
    PlaceDialog(pDialog);
    const bool bWasRunning = bGameRunning;
    bGameRunning = false;
    SetBackgroundBrush(Brush(Color(COL_WHITE), BRUSH_SOLID));
    pDialog->Execute();
    SetBackgroundBrush(Brush(Color(COL_WHITE), BRUSH_NULL));
    bGameRunning = bWasRunning;
}

void MyWindow::ImplCloseDialog() {
    if (pDialog)
        delete pDialog;
    pDialog = nullptr;
    GrabFocus();
}

int32_t MyWindow::StartDlgTimer(Timer*) {
    // Keeps Paint from drawing, and so the collision pass from arming this timer again, until the end.
    bDialogRunning = true;
    aDlgTimer.Stop();

    if (!bFighterHit) {
        String aText = ImplText(7017);
        aText += String(nLevel);
        aText += ImplText(7018);
        SoundBoard::Play(snd::LEVEL_CLEARED);
        ImplShowDialog(aText);
        bGameRunning = true;
        ImplCloseDialog();
        ++nLevel;
    } else {
        // A hit ship counts as a lost life even when the formation is gone too.
        --nLives;
        pScoreWin->SetLives(uint16_t(nLives));

        String aText;
        if (nLives > 0) {
            aText = ImplText(7019);
            aText += String(nLives);
            aText += ImplText(7020);
            SoundBoard::Play(snd::SHIP_LOST);
        } else {
            aText = ImplText(7021);
            SoundBoard::Play(snd::GAME_OVER);
            bGameRunning = false;
            nLevel = 1;
            nLives = 3;
            pGegner->nBombThreshold = kStartBombThreshold;
            pGegner->nStepY = kStartStepY;
            nFrameTimeout = bSlowMode ? kSlowTimeout : kFastTimeout;
        }
        ImplShowDialog(aText);
        ImplCloseDialog();

        if (!bGameRunning) {
            nScreen = 1;
            if (nScore > nHighScore) {
                // Built while the high score still holds the value that was beaten.
                String aHighText = ImplText(7022);
                aHighText += String(nScore);
                aHighText += ImplText(7023);
                aHighText += String(nHighScore);
                aHighText += ImplText(7024);
                nHighScore = nScore;
                SoundBoard::Play(snd::HIGH_SCORE);
                ImplShowDialog(aHighText);
                ImplCloseDialog();
            }
            nScore = 0;
        }
    }

    InitLevel();
    Invalidate(0);
    bDialogRunning = false;
    return 0;
}
