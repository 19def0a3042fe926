#pragma once
#include <cstdint>

#include "toolkit/Rectangle.h"
#include "toolkit/Window.h"

class ResMgr;

// The status bar: a child window above the play field showing, in white on grey, the hero's name, a
// five-box rocket gauge, the lives, the level and the score padded to seven digits. Setters store their
// value and ask for a repaint; drawing happens only in Paint.
class ScoreWindow : public Window {
public:
    static constexpr uint32_t COL_GREY = 0x808080;
    static constexpr uint32_t COL_GAUGE_FREE = 0x008000; // a rocket that may still be fired
    static constexpr uint32_t COL_GAUGE_USED = 0x800000;
    static constexpr int32_t GAUGE_X = 250;
    static constexpr int32_t GAUGE_STEP = 8;
    static constexpr int32_t GAUGE_TOP = 5;
    static constexpr int32_t GAUGE_BOTTOM = 12;
    static constexpr int32_t GAUGE_BOXES = 5;
    static constexpr size_t SCORE_DIGITS = 7;

    // A hidden child of pParent with the style bits nStyle; pResMgr supplies the texts and is not owned.
    ScoreWindow(Window* pParent, uint32_t nStyle, ResMgr* pResMgr);
    ~ScoreWindow() override;

    void SetHero(int32_t nNewHero);
    void SetRockets(uint16_t nNewRockets);
    void SetLives(uint16_t nNewLives);
    void SetScore(int32_t nNewScore);
    void SetLevel(int32_t nNewLevel);

    // Shows the window and makes the next Paint fill it grey first.
    void Show();
    // The base operation, still used to hide the bar. It is forwarded rather than brought in with a
    // using-declaration because its defaulted first argument would make Show() ambiguous.
    void Show(BOOL bVisible, uint16_t nFlags = 0) { Window::Show(bVisible, nFlags); }

    // Draws the whole bar; rRect is not used.
    void Paint(const Rectangle& rRect) override;

    int32_t nHero = -1;    // string id of the hero's name; 0 draws none
    uint16_t nRockets = 5; // rockets that may still be fired
    uint16_t nLives = 3;
    int32_t nScore = 0;
    int32_t nLevel = 0;
    ResMgr* pResMgr = nullptr; // not owned
    unsigned char bErase = 0;  // the next Paint first fills the whole window grey
};
