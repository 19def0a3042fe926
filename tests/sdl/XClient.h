#pragma once
// A small X client for the real-window tests, in its own translation unit because the X headers define
// names (Window, Time) that the toolkit uses for classes.

// Asks the top-level window whose title is pTitle to close, as its frame's close button would
// (a WM_DELETE_WINDOW message). False when no such window exists or the display cannot be opened.
bool XRequestClose(const char* pTitle);
