#pragma once
// Basic scalar types and constants shared by every toolkit header.
#include <cstdint>

using BOOL = unsigned char;
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Window style bits.
constexpr uint32_t WB_BORDER = 0x0008;
constexpr uint32_t WB_3DLOOK = 0x0040;
constexpr uint32_t WB_MOVEABLE = 0x0100;
constexpr uint32_t WB_CLOSEABLE = 0x0400;
constexpr uint32_t WB_OK = 0x100000; // message box with one OK button

// Flags of Window::SetPosSizePixel.
constexpr uint16_t POSSIZE_X = 0x0001;
constexpr uint16_t POSSIZE_Y = 0x0002;
constexpr uint16_t POSSIZE_WIDTH = 0x0004;
constexpr uint16_t POSSIZE_HEIGHT = 0x0008;
constexpr uint16_t POSSIZE_POS = POSSIZE_X | POSSIZE_Y;
constexpr uint16_t POSSIZE_SIZE = POSSIZE_WIDTH | POSSIZE_HEIGHT;
constexpr uint16_t POSSIZE_POSSIZE = POSSIZE_POS | POSSIZE_SIZE;

// Result of a modal message box run.
constexpr int16_t RET_OK = 1;
constexpr int16_t RET_CANCEL = 0;
