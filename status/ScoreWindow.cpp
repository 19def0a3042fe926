/*
 * Holds the values of a status bar and draws them all again on each repaint. The setters store a
 * value and invalidate the window; those for hero, rockets and score also switch to the
 * non-filling background brush, and Paint switches back to grey when it is done. Show sets bErase,
 * which makes one Paint fill the window itself before drawing the texts, the score and the gauge.
 */
#include "status/ScoreWindow.h"

#include <string>

#include "toolkit/Brush.h"
#include "toolkit/Font.h"
#include "toolkit/Pen.h"
#include "toolkit/ResId.h"
#include "toolkit/String.h"

namespace {

// Erases to grey when the toolkit repaints the bar.
Brush ImplGreyBrush() {
    return Brush(Color(ScoreWindow::COL_GREY), BRUSH_SOLID);
}

// Does not fill: a repaint draws over the old content.
Brush ImplClearBrush() {
    return Brush(Color(COL_WHITE), BRUSH_NULL);
}

} // namespace

ScoreWindow::ScoreWindow(Window* pParent, uint32_t nStyle, ResMgr* pNewResMgr)
    : Window(pParent, nStyle), pResMgr(pNewResMgr) {
    SetBackgroundBrush(ImplGreyBrush());
}

ScoreWindow::~ScoreWindow() = default;

void ScoreWindow::SetHero(int32_t nNewHero) {
    nHero = nNewHero;
    // Set before Invalidate, so that the repaint asked for here does not first erase the bar to
    // grey.
    SetBackgroundBrush(ImplClearBrush());
    Invalidate(0);
}

void ScoreWindow::SetRockets(uint16_t nNewRockets) {
    nRockets = nNewRockets;
    SetBackgroundBrush(ImplClearBrush());
    Invalidate(0);
}

void ScoreWindow::SetScore(int32_t nNewScore) {
    nScore = nNewScore;
    SetBackgroundBrush(ImplClearBrush());
    Invalidate(0);
}

void ScoreWindow::SetLives(uint16_t nNewLives) {
    nLives = nNewLives;
    Invalidate(0);
}

void ScoreWindow::SetLevel(int32_t nNewLevel) {
    nLevel = nNewLevel;
    Invalidate(0);
}

void ScoreWindow::Show() {
    // Set before the window is shown, so that a paint caused by showing it already finds the flag.
    bErase = 1;
    Window::Show(TRUE, 0);
}

void ScoreWindow::Paint(const Rectangle&) {
    Font aFont(GetFont());
    aFont.SetColor(Color(COL_WHITE));
    aFont.SetFillColor(Color(COL_GREY));
    SetFont(aFont);

    Brush aFill(GetFillInBrush());
    aFill.SetColor(Color(COL_GREY));
    SetFillInBrush(aFill);

    if (bErase) {
        const Pen aOldPen(GetPen());
        Pen aNoPen(aOldPen);
        // Without a pen the grey rectangle gets no outline; the old pen is put back afterwards.
        aNoPen.SetStyle(PEN_NULL);
        SetPen(aNoPen);
        DrawRect(Rectangle(Point(0, 0), GetOutputSizePixel()));
        SetPen(aOldPen);
    }

    if (nHero != 0)
        DrawText(Point(0, 0), String(ResId(uint16_t(nHero), pResMgr)), 0, 0xFFFF);
    DrawText(Point(180, 0), String(ResId(7013, pResMgr)), 0, 0xFFFF);
    DrawText(Point(300, 0), String(ResId(7014, pResMgr)), 0, 0xFFFF);
    DrawText(Point(370, 0), String(nLives), 0, 0xFFFF);
    DrawText(Point(400, 0), String(ResId(7016, pResMgr)), 0, 0xFFFF);
    DrawText(Point(460, 0), String(nLevel), 0, 0xFFFF);
    DrawText(Point(500, 0), String(ResId(7015, pResMgr)), 0, 0xFFFF);

    std::string aScore = String(nScore).str();
    // A score of 1250 has four digits and becomes 0001250. One with seven or more is left whole;
    // without the test the unsigned subtraction would wrap for longer ones.
    if (aScore.size() < SCORE_DIGITS)
        aScore.insert(0, SCORE_DIGITS - aScore.size(), '0');
    DrawText(Point(560, 0), String(aScore), 0, 0xFFFF);

    for (int32_t i = 0; i < GAUGE_BOXES; ++i) {
        // With nRockets 3, boxes 0 to 2 get the free colour and boxes 3 and 4 the used one; a
        // value above 5 just shows every box free.
        const Color aColor(i < nRockets ? COL_GAUGE_FREE : COL_GAUGE_USED);
        Pen aPen(GetPen());
        aPen.SetColor(aColor);
        aPen.SetStyle(PEN_SOLID);
        SetPen(aPen);
        aFill.SetColor(aColor);
        SetFillInBrush(aFill);
        // Box 2 runs from x 266 to 272 and box 3 starts at 274, which leaves a narrow gap between
        // them.
        const int32_t nLeft = GAUGE_X + GAUGE_STEP * i;
        DrawRect(Rectangle(Point(nLeft, GAUGE_TOP), Point(nLeft + 6, GAUGE_BOTTOM)));
    }

    // Undoes the setters' brush change, so a later repaint that no setter asked for erases to grey
    // again.
    SetBackgroundBrush(ImplGreyBrush());
    bErase = 0;
}
