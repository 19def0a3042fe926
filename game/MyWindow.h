#pragma once
#include <cstdint>
#include <vector>

#include "game/FieldConstants.h"
#include "toolkit/FloatingWindow.h"
#include "toolkit/KeyEvent.h"
#include "toolkit/MouseEvent.h"
#include "toolkit/Pointer.h"
#include "toolkit/Rectangle.h"
#include "toolkit/String.h"
#include "toolkit/Timer.h"

class Bombe;
class Explosion;
class Fighter;
class Gegner;
class Image;
class MessBox;
class Munition;
class ResMgr;
class ScoreWindow;
class VirtualDevice;
class Wall;

// The game window. It owns everything the game is made of: the resource manager it is given, the intro
// pictures, the play-field objects, the status bar and the pause panel, the off-screen device and the
// two timers. The frame timer drives play one frame per tick (Paint); the dialog timer runs the messages
// between levels (StartDlgTimer). The window lives until the player closes it (Close deletes it).
//
// The data members are the game's shared state, read and written by every part of the window; they are
// public so that tests can set up and inspect a game directly.
class MyWindow : public FloatingWindow {
public:
    // Builds the window and every object it owns, sized so that the client area is kFieldWidth x
    // kFieldHeight, and shows it. Takes ownership of pResMgr.
    MyWindow(Window* pParent, ResMgr* pResMgr);
    // Undoes the constructor in reverse order: stops both timers, deletes everything the window owns,
    // the resource manager last.
    ~MyWindow() override;

    // Mouse movement: steers the ship during play, changes the pointer over the hero boxes of the title
    // screen.
    void MouseMove(const MouseEvent& rEvent) override;
    // Any button: fires during play; picks a hero on the title screen; starts play on the second intro
    // screen.
    void MouseButtonDown(const MouseEvent& rEvent) override;
    // Steering, firing, pause and the speed keys of level 1; other keys go to the base class. A game
    // controller's keys act as their keyboard counterparts during play (the D-pad as the arrows, A and
    // the trigger as space, Start as P; unplugging pauses) and as the clicks on the intro screens (the
    // D-pad moves a highlight over the pilots, A picks the highlighted one, then A starts).
    void KeyInput(const KeyEvent& rEvent) override;
    // One play frame, an intro screen, the pause text, or nothing while the dialogs run.
    void Paint(const Rectangle& rRect) override;
    // Hides and deletes the window; always accepts.
    BOOL Close() override;
    // The game's state for a replay's checks: the figures, the flags and every list's records, and the
    // generated level kept for a replay after a lost life.
    void GetJournalState(std::vector<int32_t>& rState) const override;

    // Frame timer handler: asks for the next Paint.
    int32_t PaintTimer(Timer* pTimer);
    // Dialog timer handler: the messages after a level has ended, then the set-up of the next level.
    int32_t StartDlgTimer(Timer* pTimer);
    static int32_t LinkStubPaintTimer(void* pThis, void* pCaller);
    static int32_t LinkStubStartDlgTimer(void* pThis, void* pCaller);

    // Moves a message box so that it is centred over the game window. A null box is left alone.
    void PlaceDialog(MessBox* pBox);
    // The collision pass of one play frame, run at the end of Paint once the level caption is over.
    void Kollision();
    // Puts the play field into the starting state of level nLevel and starts its caption.
    void InitLevel();
    // Fills the empty formation with a generated layout and records it in levelpuf.
    void RandomLevel();

    // The source of random draws for level generation, 0 to 32767. Replaceable so that tests can feed
    // chosen draws; the game uses the standard generator reduced to 15 bits.
    using RandomDraw = int32_t (*)();
    static RandomDraw pfnRandomDraw;
    static int32_t DrawRandom15();

    ResMgr* pResMgr = nullptr;
    bool bGameRunning = false;
    bool bLevelCaption = false;
    bool bLevelCleared = true;
    bool bFighterHit = false;
    bool bSlowMode = true;
    bool bPaused = false;
    bool bBonusGiven = false;
    bool bDialogRunning = false;
    int32_t nCaptionStep = 0;
    int32_t nScreen = 1;
    Pointer aSavedPointer;
    int32_t nLevel = 1;
    int32_t nScore = 0;
    int32_t nHighScore = 0;
    int32_t nHero = 0;
    int32_t nLives = 3;
    int32_t nFrameTimeout = kSlowTimeout;
    int32_t nIdleFrames = 0;
    Image* pIntroImage = nullptr;
    Image* pHeroImage = nullptr;
    Image* pTitleImage = nullptr;
    Gegner* pGegner = nullptr;
    Fighter* pFighter = nullptr;
    Munition* pMunition = nullptr;
    Explosion* pExplosion = nullptr;
    Bombe* pBombe = nullptr;
    Wall* pWall = nullptr;
    Timer aPaintTimer;
    Timer aDlgTimer;
    ScoreWindow* pScoreWin = nullptr;
    VirtualDevice* pVirtDev = nullptr;
    Window* pPauseWin = nullptr;
    MessBox* pDialog = nullptr;
    int32_t nMouseX = 0;
    bool bMouseSteer = false;
    int32_t nPadHero = -1; // the pilot under the controller's highlight; -1 until a controller is used there
    // The player looked away or lost the controller while no game key acts (a caption, a level's end)
    // and has given no key or click since: play begins paused.
    bool bAwayPending = false;

private:
    // A text resource of pResMgr.
    String ImplText(uint16_t nId) const;
    // The caption step and the object step of a play frame, drawn into the off-screen device.
    void ImplCaptionStep();
    void ImplObjectStep();
    // The two intro screens, drawn straight into the window.
    void ImplDrawTitleScreen();
    void ImplDrawIntroScreen();
    // Pause on or off (the P key during play).
    void ImplTogglePause();
    // Index 0 to 4 of the hero box that holds rPos, or -1.
    static int32_t ImplFindHeroBox(const Point& rPos);
    // The title screen's pick of hero box nBox: the pilot's box, then the second intro screen.
    void ImplPickHero(int32_t nBox);
    // The second intro screen's start: play begins with level nLevel's caption.
    void ImplStartPlay();
    // A controller's key on an intro screen (or the keyboard key that stands for it); false when it is
    // not one of theirs. bRepeat: the key was already down, and picks or starts nothing.
    bool ImplIntroPadInput(uint16_t nKey, bool bRepeat);
    // Creates pDialog with rText, centres it and runs it modally over a white background brush, with
    // bGameRunning cleared for the run and restored afterwards.
    void ImplShowDialog(const String& rText);
    // Deletes pDialog and gives the keyboard back to the game window.
    void ImplCloseDialog();
};
