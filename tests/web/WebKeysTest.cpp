// The web backend's key mapping: DOM key names to the toolkit's codes.
#include <gtest/gtest.h>

#include "backend/web/WebBackend.h"
#include "toolkit/KeyEvent.h"

TEST(WebKeys, NamesMapToTheToolkitsCodes) {
    struct Case {
        const char* pKey;
        bool bShift, bCtrl, bAlt;
        uint16_t nWant;
    };
    const Case aCases[] = {
        {"a", false, false, false, KEY_A},
        {"p", false, false, false, KEY_P},
        {"P", true, false, false, uint16_t(KEY_P | KEY_SHIFT)}, // caps typed with shift keep it
        {"z", false, false, false, KEY_Z},
        {"0", false, false, false, KEY_0},
        {"9", false, false, false, uint16_t(KEY_0 + 9)},
        {" ", false, false, false, KEY_SPACE},
        {"ArrowLeft", false, false, false, KEY_LEFT},
        {"ArrowRight", false, false, false, KEY_RIGHT},
        {"ArrowUp", false, false, false, KEY_UP},
        {"ArrowDown", false, false, false, KEY_DOWN},
        {"Left", false, false, false, KEY_LEFT}, // an older browser's name
        {"Enter", false, false, false, KEY_RETURN},
        {"Escape", false, false, false, KEY_ESCAPE},
        {"Tab", false, false, false, KEY_TAB},
        {"Backspace", false, false, false, KEY_BACKSPACE},
        {"+", true, false, false, KEY_ADD}, // shift only picked the character
        {"+", false, false, false, KEY_ADD},
        {"-", false, false, false, KEY_SUBTRACT},
        {"q", false, true, false, uint16_t((KEY_A + 16) | KEY_MOD1)},
        {"l", false, false, true, uint16_t(KEY_L | KEY_MOD2)},
        // Keys without a code: modifiers alone, function keys (the browser's), other characters.
        {"Shift", true, false, false, 0},
        {"Control", false, true, false, 0},
        {"F5", false, false, false, 0},
        {"F11", false, false, false, 0},
        {"=", false, false, false, 0},
        {"\xc3\xa4", false, false, false, 0}, // a-umlaut
        {"", false, false, false, 0},
        {"Unidentified", false, false, false, 0},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.pKey);
        EXPECT_EQ(WebBackend::MapKey(c.pKey, c.bShift, c.bCtrl, c.bAlt), c.nWant);
    }
}

TEST(WebKeys, PageKeysAreTheControllerKeysAndAwayOnly) {
    struct Case {
        int32_t nCode;
        uint16_t nWant;
    };
    const Case aCases[] = {
        {KEY_PAD_UP, KEY_PAD_UP}, // the first the page may send
        {KEY_PAD_A, KEY_PAD_A},
        {KEY_PAD_REMOVED, KEY_PAD_REMOVED},
        {KEY_AWAY, KEY_AWAY}, // the last
        {KEY_PAD_UP - 1, 0},  // just below
        {KEY_AWAY + 1, 0},    // just above
        {KEY_SPACE, 0},       // a keyboard key comes by its name, never by its code
        {0, 0},
        {-1, 0},
        {0x10000 + KEY_PAD_A, 0}, // no wrap into the range
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.nCode);
        EXPECT_EQ(WebBackend::PageKey(c.nCode), c.nWant);
    }
}
