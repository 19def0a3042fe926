// Which video driver SDL_Init takes, as the backend decides it before SDL starts: X11's compose file is
// set only for X11, where Xlib reads it; Wayland's keyboard library cannot read it.
#include <gtest/gtest.h>

#include "backend/sdl/SdlDrivers.h"

namespace {

struct DriverCase {
    const char* pDrivers; // SDL_VIDEODRIVER, null when unset
    bool bDisplay;        // DISPLAY announced
    bool bX11;
};

TEST(SdlDriversTest, TheFirstX11OrWaylandNameDecidesAndX11TakesADisplay) {
    const DriverCase aCases[] = {
        {nullptr, true, true},   // SDL's own order: X11 first
        {nullptr, false, false}, // no display: SDL goes on to Wayland
        {"", true, true},        // empty is unset
        {"x11", true, true},
        {"x11", false, false}, // nothing to open
        {"X11", true, true},   // SDL reads the names in any case
        {"wayland", true, false},
        {"Wayland", true, false},
        {"x11,wayland", true, true}, // what the program asks for with both announced
        {"x11,wayland", false, false},
        {"wayland,x11", true, false},  // Wayland first: its default socket is tried even unannounced
        {"offscreen,x11", true, true}, // other names are passed over
        {"kmsdrm,offscreen", true, false},
        {",x11", true, true},        // an empty name is no name
        {"x11wayland", true, false}, // not a name of either
    };
    for (const DriverCase& r : aCases)
        EXPECT_EQ(SdlTakesX11(r.pDrivers, r.bDisplay), r.bX11)
            << "SDL_VIDEODRIVER=" << (r.pDrivers ? r.pDrivers : "(unset)") << ", DISPLAY "
            << (r.bDisplay ? "set" : "unset");
}

} // namespace
