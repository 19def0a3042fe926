// The pure key mapping of the web backend, kept free of Emscripten so that it is tested natively.
#include "backend/web/WebBackend.h"
#include "toolkit/KeyEvent.h"

uint16_t WebBackend::MapKey(std::string_view aKey, bool bShift, bool bCtrl, bool bAlt) {
    uint16_t nMods = uint16_t((bShift ? KEY_SHIFT : 0) | (bCtrl ? KEY_MOD1 : 0) | (bAlt ? KEY_MOD2 : 0));
    uint16_t nCode = 0;
    // A name of one byte is the character typed; any other length, an empty name included, goes to
    // the table of names below.
    if (aKey.size() == 1) {
        const char c = aKey[0];
        // Both cases of a letter give the same code and shift is told by nMods alone: an 'A' from
        // caps lock is plain KEY_A, with shift held KEY_A | KEY_SHIFT.
        if (c >= 'a' && c <= 'z')
            nCode = uint16_t(KEY_A + (c - 'a'));
        else if (c >= 'A' && c <= 'Z')
            nCode = uint16_t(KEY_A + (c - 'A'));
        else if (c >= '0' && c <= '9')
            nCode = uint16_t(KEY_0 + (c - '0'));
        else if (c == ' ')
            nCode = KEY_SPACE;
        else if (c == '+') {
            // Where plus needs shift, the shift only picked the character.
            nCode = KEY_ADD;
            // Ctrl and Alt stay: Ctrl+Shift with '+' gives KEY_ADD | KEY_MOD1.
            nMods &= uint16_t(~KEY_SHIFT);
        } else if (c == '-')
            nCode = KEY_SUBTRACT;
    } else {
        struct Named {
            std::string_view aName;
            uint16_t nCode;
        };
        static constexpr Named kNamed[] = {
            {"ArrowDown", KEY_DOWN},
            {"ArrowUp", KEY_UP},
            {"ArrowLeft", KEY_LEFT},
            {"ArrowRight", KEY_RIGHT},
            {"Enter", KEY_RETURN},
            {"Escape", KEY_ESCAPE},
            {"Tab", KEY_TAB},
            {"Backspace", KEY_BACKSPACE},
            // Old names some browsers still send.
            {"Down", KEY_DOWN},
            {"Up", KEY_UP},
            {"Left", KEY_LEFT},
            {"Right", KEY_RIGHT},
            {"Esc", KEY_ESCAPE},
            {"Spacebar", KEY_SPACE},
            {"Add", KEY_ADD},
            {"Subtract", KEY_SUBTRACT},
        };
        for (const Named& r : kNamed) {
            if (r.aName == aKey) {
                nCode = r.nCode;
                break;
            }
        }
    }
    // Modifiers join only a code that was found. Otherwise Shift alone would return KEY_SHIFT, and
    // WaitEvents, which drops only 0, would queue it as a key.
    return nCode ? uint16_t(nCode | nMods) : 0;
}

uint16_t WebBackend::PageKey(int32_t nCode) {
    // The range is tested before the cast, so a number too large for 16 bits cannot wrap into it.
    return nCode >= KEY_PAD_UP && nCode <= KEY_AWAY ? uint16_t(nCode) : 0;
}
