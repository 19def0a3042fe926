#pragma once
#include <cstdint>

// Key codes: the low 12 bits name the key, the high bits carry the modifiers.
constexpr uint16_t KEY_CODE_MASK = 0x0FFF;
constexpr uint16_t KEY_SHIFT = 0x1000;
constexpr uint16_t KEY_MOD1 = 0x2000; // control
constexpr uint16_t KEY_MOD2 = 0x4000; // alt

constexpr uint16_t KEY_0 = 256; // digits 0 to 9 are 256 to 265
constexpr uint16_t KEY_A = 512; // letters A to Z are 512 to 537
constexpr uint16_t KEY_L = 523;
constexpr uint16_t KEY_M = 524;
constexpr uint16_t KEY_P = 527;
constexpr uint16_t KEY_Z = 537;
constexpr uint16_t KEY_F1 = 768; // F1 to F12 are 768 to 779
constexpr uint16_t KEY_F11 = 778;
constexpr uint16_t KEY_DOWN = 1024;
constexpr uint16_t KEY_UP = 1025;
constexpr uint16_t KEY_LEFT = 1026;
constexpr uint16_t KEY_RIGHT = 1027;
constexpr uint16_t KEY_RETURN = 1280;
constexpr uint16_t KEY_ESCAPE = 1281;
constexpr uint16_t KEY_TAB = 1282;
constexpr uint16_t KEY_BACKSPACE = 1283;
constexpr uint16_t KEY_SPACE = 1284;
constexpr uint16_t KEY_ADD = 1287;
constexpr uint16_t KEY_SUBTRACT = 1288;
// A game controller's buttons come as keys of their own, so that a window tells them from the keyboard;
// a held direction repeats like a held key. The stick's directions come as the D-pad's.
constexpr uint16_t KEY_PAD_UP = 1536;
constexpr uint16_t KEY_PAD_DOWN = 1537;
constexpr uint16_t KEY_PAD_LEFT = 1538;
constexpr uint16_t KEY_PAD_RIGHT = 1539;
constexpr uint16_t KEY_PAD_A = 1540;
constexpr uint16_t KEY_PAD_START = 1541;
constexpr uint16_t KEY_PAD_TRIGGER = 1542; // the right trigger pulled past its dead zone
constexpr uint16_t KEY_PAD_REMOVED = 1543; // a controller was unplugged
// The player looked away: the window lost the keyboard to another window, was minimised or hidden, or
// the page was hidden. A backend sends it to the focused window; the game waits, as after P.
constexpr uint16_t KEY_AWAY = 1544;

// A key press, delivered to the focused window.
class KeyEvent {
public:
    explicit KeyEvent(uint16_t nCode = 0, bool bRepeat = false) : mnCode(nCode), mbRepeat(bRepeat) {}
    uint16_t GetCode() const { return mnCode; } // the whole 16-bit code
    uint16_t GetKey() const { return mnCode & KEY_CODE_MASK; }
    // True when the key was already down: the keyboard's repeat of a held key, or a key held since
    // before the window got the keyboard.
    bool IsRepeat() const { return mbRepeat; }

private:
    uint16_t mnCode;
    bool mbRepeat;
};
