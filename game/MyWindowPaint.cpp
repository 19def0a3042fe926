// The frame cycle: the frame timer, the play frame with its level caption, and the two intro screens.
#include "game/FieldConstants.h"
#include "game/MyWindow.h"
#include "objects/Bombe.h"
#include "objects/Explosion.h"
#include "objects/Fighter.h"
#include "objects/Gegner.h"
#include "objects/Munition.h"
#include "objects/SoundIds.h"
#include "objects/Wall.h"
#include "status/ScoreWindow.h"
#include "toolkit/Brush.h"
#include "toolkit/Color.h"
#include "toolkit/Font.h"
#include "toolkit/Pen.h"
#include "toolkit/SoundBoard.h"
#include "toolkit/VirtualDevice.h"

namespace {
const Point kFormationOffset(0, 20); // enemies are drawn this much lower than they stand
const Point kCaptionPos(280, 200);
constexpr int32_t kCaptionTextSteps = 3; // caption frames that show text; the next one ends it
constexpr int32_t kSteerDeadZone = 32;   // from the ship's left edge
constexpr int32_t kIdleFramesBeforeAiming = 50;
constexpr uint32_t kCaptionColours[kCaptionTextSteps] = {0x800000, 0xFFFF00, 0x008000};
// The controller's highlight on the title screen: a frame around a pilot's portrait and name.
constexpr uint32_t kHighlightColour = 0xFFE632;
constexpr int32_t kHighlightLeft = 50;
constexpr int32_t kHighlightTop = 206; // of the first pilot; each next one is kHeroPitch lower
constexpr int32_t kHighlightHeight = 42;
constexpr int32_t kHeroPitch = 44;
constexpr int32_t kHeroNameX = 98;
constexpr int32_t kHighlightPad = 8; // right of the name
constexpr uint16_t kHighlightWidth = 2;
} // namespace

int32_t MyWindow::PaintTimer(Timer*) {
    Invalidate(0);
    return 0;
}

void MyWindow::Paint(const Rectangle&) {
    // The dialogs between levels are in charge; the next frame follows their final invalidation.
    if (bDialogRunning)
        return;

    const Size aSize = pVirtDev->GetOutputSizePixel();

    if (!bGameRunning) {
        if (nScreen >= 3)
            return;
        pScoreWin->Show(FALSE);
        bMouseSteer = false;
        if (nScreen == 1)
            ImplDrawTitleScreen();
        else if (nScreen == 2)
            ImplDrawIntroScreen();
        return;
    }

    if (bPaused) {
        pPauseWin->DrawText(Point(20, 20), ImplText(7025), 0, 0xFFFF);
        return;
    }

    aPaintTimer.Start();
    pVirtDev->SetFillColor(Color(COL_WHITE));
    pVirtDev->SetPen(Pen(Color(COL_BLACK), 0, PEN_NULL));
    pVirtDev->DrawRect(Rectangle(Point(0, 0), Point(aSize.Width(), aSize.Height())));

    if (bLevelCaption)
        ImplCaptionStep();
    else
        ImplObjectStep();

    // Rows above the status bar's lower edge stay as the status bar covers them.
    DrawOutDev(Point(0, kStatusBarHeight), aSize, Point(0, kStatusBarHeight), aSize, *pVirtDev);

    // Also runs in the frame that ended the caption.
    if (!bLevelCaption)
        Kollision();
    // The player looked away during the caption: play begins paused, as P would have paused it.
    if (!bLevelCaption && bAwayPending) {
        bAwayPending = false;
        ImplTogglePause();
    }
}

void MyWindow::ImplCaptionStep() {
    bMouseSteer = false;

    const Font aKeptFont = pVirtDev->GetFont();
    Font aFont = aKeptFont;
    if (nCaptionStep >= 0 && nCaptionStep < kCaptionTextSteps)
        aFont.SetColor(Color(kCaptionColours[nCaptionStep]));
    pVirtDev->SetFont(aFont);

    String aText = ImplText(7007);
    aText += " ";
    aText += String(nLevel);
    if (nCaptionStep < kCaptionTextSteps) {
        pVirtDev->DrawText(kCaptionPos, aText, 0, 0xFFFF);
        if (nCaptionStep >= 0)
            SoundBoard::Play(uint16_t(snd::CAPTION_STEP + nCaptionStep));
    }

    ++nCaptionStep;
    if (nCaptionStep > kCaptionTextSteps) {
        bLevelCaption = false;
        bLevelCleared = false;
        bFighterHit = false;
        aPaintTimer.SetTimeout(uint32_t(nFrameTimeout));
    }

    pVirtDev->SetFont(aKeptFont);
}

void MyWindow::ImplObjectStep() {
    const int32_t nFighterX = pFighter->aPos.X();
    if (bMouseSteer && nMouseX > nFighterX + kSteerDeadZone) {
        pFighter->Move(1);
        pFighter->Move(1);
        pGegner->bAiming = 0;
        nIdleFrames = 0;
    } else if (bMouseSteer && nMouseX < nFighterX) {
        pFighter->Move(-1);
        pFighter->Move(-1);
        pGegner->bAiming = 0;
        nIdleFrames = 0;
    }

    ++nIdleFrames;
    if (nIdleFrames > kIdleFramesBeforeAiming)
        pGegner->bAiming = 1;

    // Later objects are drawn over earlier ones.
    pWall->Paint(*pVirtDev);
    pGegner->DrawGegner(pVirtDev, &kFormationOffset);
    pFighter->Paint(*pVirtDev);
    pMunition->Paint(*pVirtDev);
    pBombe->Paint(*pVirtDev);
    pExplosion->Paint(*pVirtDev);
}

void MyWindow::ImplDrawTitleScreen() {
    const Font aKeptFont = GetFont();
    Font aFont = aKeptFont;

    SetFillColor(Color(COL_BLACK));
    DrawRect(Rectangle(Point(0, 0), Point(kFieldWidth, kFieldHeight)));

    DrawImage(Point(55, 78), pTitleImage, 0);
    DrawImage(Point(53, 207), pHeroImage, 0);
    DrawImage(Point(470, 400), pFighter->pImageStraight, 0);
    DrawImage(Point(460, 290), pMunition->pImage1, 0);
    DrawImage(Point(480, 320), pMunition->pImage1, 0);
    DrawImage(Point(470, 250), pMunition->pImage1, 0);

    aFont.SetColor(Color(COL_WHITE));
    aFont.SetFillColor(Color(COL_BLACK));
    SetFont(aFont);

    DrawText(Point(175, 170), ImplText(7026), 0, 0xFFFF);
    for (int32_t i = 0; i < 5; ++i)
        DrawText(Point(kHeroNameX, 208 + kHeroPitch * i), ImplText(uint16_t(7008 + i)), 0, 0xFFFF);

    if (nPadHero >= 0) {
        // Inside the gap between two pilots' rows.
        const int32_t nTop = kHighlightTop + kHeroPitch * nPadHero;
        const int32_t nRight = kHeroNameX + GetTextWidth(ImplText(uint16_t(7008 + nPadHero))) + kHighlightPad;
        const Pen aKeptPen = GetPen();
        const Brush aKeptBrush = GetFillInBrush();
        SetPen(Pen(Color(kHighlightColour), kHighlightWidth));
        SetFillInBrush(Brush(Color(COL_BLACK), BRUSH_NULL));
        DrawRect(Rectangle(Point(kHighlightLeft, nTop), Point(nRight, nTop + kHighlightHeight - 1)));
        SetPen(aKeptPen);
        SetFillInBrush(aKeptBrush);
    }

    SetFont(aKeptFont);
}

void MyWindow::ImplDrawIntroScreen() {
    SetFillColor(Color(COL_WHITE));
    DrawRect(Rectangle(Point(0, 0), Point(kFieldWidth, kFieldHeight)));
    DrawImage(Point(19, 147), pIntroImage, 0);
}
