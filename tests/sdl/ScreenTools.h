#pragma once
// Shell tools the real-window tests share: running a command, asking xwininfo where a window is,
// taking a screenshot, driving xdotool.
#include <string>

#include "toolkit/Bitmap.h"

// Runs a shell command and returns what it printed on stdout.
std::string RunCommand(const std::string& rCommand);

// What xwininfo reports of a window: the client area's place on the screen and its size (-1 unknown).
struct XGeometry {
    int nX = -1, nY = -1, nWidth = -1, nHeight = -1;
};
// rWhich picks the window as xwininfo's own arguments do: "-id 0x123" or "-name 'Title'".
XGeometry QueryGeometry(const std::string& rWhich);

// The whole screen as the X server shows it, also kept as PNG rName in the test's folder for a look.
// An empty bitmap (and a test failure) when it cannot be taken.
Bitmap Screenshot(const std::string& rName);

void Xdotool(const std::string& rArgs);

// The window manager the test runs under (QUORVAN_TEST_WM, set by scripts/xvfb-run-test.sh); empty on a
// bare server.
std::string WindowManager();
