#pragma once
// A small stand-in for the game window, for the host's tests: it reacts to the script's input in ways
// the run log shows, so the runner and the program can be tested without the real game.
//   space       counts up and repaints ("count N" drawn at (10, 30) in 0x20C040 on 0x102030)
//   key A       pointer style 28, key B back to 0
//   return      title "Fake N" with the count
//   a click     a modal message box "clicked X Y" with quotes, a backslash and a line feed in it
//   every 250 ms of the clock the count goes up by 100 (a timer)
//   close       hides and deletes itself, with the resource manager it was given
#include <cstdint>

#include "toolkit/FloatingWindow.h"
#include "toolkit/Timer.h"

class ResMgr;

class FakeGameWindow : public FloatingWindow {
public:
    FakeGameWindow(Window* pParent, ResMgr* pResMgr);
    ~FakeGameWindow() override;

    void Paint(const Rectangle& rRect) override;
    void KeyInput(const KeyEvent& rEvent) override;
    void MouseButtonDown(const MouseEvent& rEvent) override;
    BOOL Close() override;

    static constexpr uint32_t kBackground = 0x102030;
    static constexpr uint32_t kTextColor = 0x20C040;

private:
    static int32_t LinkStubTick(void* pThis, void* pCaller);
    ResMgr* mpResMgr;
    Timer maTick;
    int32_t mnCount = 0;
};
