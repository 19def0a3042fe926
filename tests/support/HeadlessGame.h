#pragma once
// The game as the program starts it, on a headless backend of its own: the backend and an observer
// installed, the game window made and shown, the title screen painted by one turn of the loop. Shared by
// the game tests, the long-play soak and the frame benchmark.
#include <cstdint>
#include <memory>
#include <string>

#include "backend/headless/HeadlessBackend.h"

class MyWindow;
class ResMgr;
class ToolkitObserver;
class Window;

class HeadlessGame {
public:
    // Installs a new headless backend for the process and pObserver (not owned; null for none), and
    // clears a quit request left by an earlier run.
    explicit HeadlessGame(ToolkitObserver* pObserver = nullptr);
    // Deletes the game window if it is still open, then uninstalls the observer and the backend.
    ~HeadlessGame();
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    // Takes the new game window pWin (a MyWindow or a class derived from it, made with its resource
    // manager), shows it and runs the loop for 1 ms, as the program's first turn. Returns pWin.
    template <class W>
    W* Open(W* pWin) {
        OpenWindow(pWin);
        return pWin;
    }
    // Takes a game window that someone else made and showed (the plug-in's start function).
    void Adopt(Window* pWin);

    // Clicks the first hero box, presses OK on the box with its story and clicks the second intro
    // screen: play starts with the level caption.
    void StartPlay();

    HeadlessBackend& Backend() { return maBackend; }
    Window* GetWindow() const { return mpWin; }

private:
    void OpenWindow(Window* pWin);

    HeadlessBackend maBackend;
    Window* mpWin = nullptr;
    uint64_t mnSerial = 0;
};

// Opens the resource pack in folder rDir for language rLang with the game's resource ids; null with
// rError set to the first problem when it cannot.
std::unique_ptr<ResMgr> OpenGamePack(const std::string& rDir, const std::string& rLang, std::string& rError);
