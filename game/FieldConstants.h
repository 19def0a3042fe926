#pragma once
// The play field's measures and the periods of the game's timers: one place for the numbers that the
// game window, its parts, the benchmark and the tests all build on.
#include <cstdint>

// The client area of the game window, the off-screen device and the ship's play field.
constexpr int32_t kFieldWidth = 640;
constexpr int32_t kFieldHeight = 480;
// The status bar covers the field's top rows; a play frame is copied to the window from this row down.
constexpr int32_t kStatusBarHeight = 22;

// Milliseconds between play frames in slow mode (the start) and in fast mode (the speed keys of level 1).
constexpr int32_t kSlowTimeout = 100;
constexpr int32_t kFastTimeout = 30;
// Each level from 2 on plays this many milliseconds a frame faster, down to 1.
constexpr int32_t kFrameTimeoutStep = 2;
// Milliseconds between the steps of a level's caption.
constexpr uint32_t kCaptionTimeout = 1000;
// Milliseconds until the dialog timer runs the messages after a level.
constexpr uint32_t kDlgTimeout = 10;
