// The SDL backend's pure mappings: SDL keys to toolkit key codes, the client area's place inside a
// window's drawable, pointer positions back to client coordinates, and the automatic zoom.
#include <SDL.h>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "backend/sdl/SdlBackend.h"
#include "backend/sdl/SdlPads.h"
#include "support/ToolkitPrint.h"
#include "toolkit/KeyEvent.h"

namespace {

// One row of the key table. nExpected is the key code with the modifiers ORed on: 0x1000 for
// shift, 0x2000 for ctrl and 0x4000 for alt, so shift+a is 512 | 0x1000 = 4608. A 0 means the
// toolkit gets no key.
struct KeyCase {
    const char* pName;
    int32_t nSdlKey;
    uint16_t nSdlMod;
    uint16_t nExpected;
};

// The expected codes are plain numbers, so renumbering the KEY_ constants fails here even when
// MapKey follows them. Keypad keys share the codes of their main counterparts, and caps lock and
// num lock add no bit. Shift is used up when it turns = into plus: shift+= gives 1287 without
// 0x1000, while ctrl held with it still adds 0x2000.
const KeyCase kKeyCases[] = {
    {"a", SDLK_a, KMOD_NONE, 512},
    {"z", SDLK_z, KMOD_NONE, 537},
    {"l", SDLK_l, KMOD_NONE, 523},
    {"p", SDLK_p, KMOD_NONE, 527},
    {"shift+a", SDLK_a, KMOD_LSHIFT, 512 | 0x1000},
    {"caps lock is no modifier", SDLK_a, KMOD_CAPS, 512},
    {"0", SDLK_0, KMOD_NONE, 256},
    {"9", SDLK_9, KMOD_NONE, 265},
    {"keypad 0", SDLK_KP_0, KMOD_NONE, 256},
    {"keypad 1", SDLK_KP_1, KMOD_NUM, 257},
    {"keypad 9", SDLK_KP_9, KMOD_NUM, 265},
    {"down", SDLK_DOWN, KMOD_NONE, 1024},
    {"up", SDLK_UP, KMOD_NONE, 1025},
    {"left", SDLK_LEFT, KMOD_NONE, 1026},
    {"right", SDLK_RIGHT, KMOD_NONE, 1027},
    {"ctrl+left", SDLK_LEFT, KMOD_LCTRL, 1026 | 0x2000},
    {"return", SDLK_RETURN, KMOD_NONE, 1280},
    {"keypad enter", SDLK_KP_ENTER, KMOD_NONE, 1280},
    {"escape", SDLK_ESCAPE, KMOD_NONE, 1281},
    {"tab", SDLK_TAB, KMOD_NONE, 1282},
    {"backspace", SDLK_BACKSPACE, KMOD_NONE, 1283},
    {"space", SDLK_SPACE, KMOD_NONE, 1284},
    {"alt+space", SDLK_SPACE, KMOD_RALT, 1284 | 0x4000},
    {"plus key", SDLK_PLUS, KMOD_NONE, 1287},
    {"keypad plus", SDLK_KP_PLUS, KMOD_NONE, 1287},
    {"shift+= is plus", SDLK_EQUALS, KMOD_LSHIFT, 1287},
    {"right shift+= is plus", SDLK_EQUALS, KMOD_RSHIFT, 1287},
    {"ctrl+shift+= keeps ctrl", SDLK_EQUALS, KMOD_LSHIFT | KMOD_LCTRL, 1287 | 0x2000},
    {"= alone is no key", SDLK_EQUALS, KMOD_NONE, 0},
    {"minus", SDLK_MINUS, KMOD_NONE, 1288},
    {"keypad minus", SDLK_KP_MINUS, KMOD_NONE, 1288},
    {"every modifier", SDLK_b, KMOD_LSHIFT | KMOD_RCTRL | KMOD_LALT, 513 | 0x7000},
    {"F1", SDLK_F1, KMOD_NONE, 768},
    {"F12", SDLK_F12, KMOD_NONE, 779},
    {"F11 belongs to the backend", SDLK_F11, KMOD_NONE, 0},
    {"shift alone", SDLK_LSHIFT, KMOD_LSHIFT, 0},
    {"ctrl alone", SDLK_RCTRL, KMOD_RCTRL, 0},
    {"print screen", SDLK_PRINTSCREEN, KMOD_NONE, 0},
    {"unknown", SDLK_UNKNOWN, KMOD_NONE, 0},
};

TEST(SdlKeyMap, MapsEveryKeyOfTheTable) {
    for (const KeyCase& rCase : kKeyCases) {
        EXPECT_EQ(SdlBackend::MapKey(rCase.nSdlKey, rCase.nSdlMod), rCase.nExpected)
            << rCase.pName << ": expected code " << rCase.nExpected;
    }
}

// The loops can step through SDLK_a + i and SDLK_0 + i because SDL's keycodes for letters and
// digits are their ASCII values. Together with the table this ties the constants to the numbers:
// KEY_A is 512, so z is 512 + 25 = 537.
TEST(SdlKeyMap, LettersAndDigitsAreContiguous) {
    for (int i = 0; i < 26; ++i)
        EXPECT_EQ(SdlBackend::MapKey(SDLK_a + i, KMOD_NONE), KEY_A + i) << "letter " << char('a' + i);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(SdlBackend::MapKey(SDLK_0 + i, KMOD_NONE), KEY_0 + i) << "digit " << i;
}

// nX and nY are where the client's top left corner lands in the output, in output pixels. They are
// negative when the output is smaller than the client and the edges are cut off.
struct ViewportCase {
    const char* pName;
    Size aOutput;
    Size aClient;
    int32_t nX, nY, nScale;
};

// The zoom is the smaller of the two whole quotients, at least 1, and half the spare room goes
// before the client. For 1920 x 1080 that is min(3, 2) = 2, a picture of 1280 x 960, and offsets
// (1920 - 1280) / 2 = 320 and (1080 - 960) / 2 = 60. The empty client is a case of its own: its
// origin is 0, 0 and not the middle of the output at 400, 300.
const ViewportCase kViewportCases[] = {
    {"window at zoom 1", Size(640, 480), Size(640, 480), 0, 0, 1},
    {"window at zoom 2", Size(1280, 960), Size(640, 480), 0, 0, 2},
    {"window at zoom 3", Size(1920, 1440), Size(640, 480), 0, 0, 3},
    {"full HD: height limits, bars left and right", Size(1920, 1080), Size(640, 480), 320, 60, 2},
    {"1024 x 768 screen", Size(1024, 768), Size(640, 480), 192, 144, 1},
    {"odd spare room", Size(1366, 768), Size(640, 480), 363, 144, 1},
    {"tall screen: width limits", Size(1080, 1920), Size(640, 480), 220, 720, 1},
    {"smaller than the client: zoom 1, cropped evenly", Size(320, 240), Size(640, 480), -160, -120, 1},
    // Each zoom step at both sides, in each direction: exactly twice the client takes zoom 2, a pixel
    // less in either direction zoom 1.
    {"a column short of zoom 2", Size(1279, 960), Size(640, 480), 319, 240, 1},
    {"a row short of zoom 2", Size(1280, 959), Size(640, 480), 320, 239, 1},
    {"a column short of zoom 3", Size(1919, 1440), Size(640, 480), 319, 240, 2},
    {"a row short of zoom 3", Size(1920, 1439), Size(640, 480), 320, 239, 2},
    // An odd spare pixel in both directions: the extra one goes right and below.
    {"a pixel more each way than zoom 2", Size(1281, 961), Size(640, 480), 0, 0, 2},
    {"three pixels more each way than zoom 2", Size(1283, 963), Size(640, 480), 1, 1, 2},
    {"one-pixel client in a one-pixel output", Size(1, 1), Size(1, 1), 0, 0, 1},
    {"one-pixel client, largest zoom", Size(7, 5), Size(1, 1), 1, 0, 5},
    {"empty client", Size(800, 600), Size(0, 0), 0, 0, 1},
};

TEST(SdlViewport, FitsTheLargestIntegerZoomCentred) {
    for (const ViewportCase& rCase : kViewportCases) {
        const SdlBackend::Viewport aView = SdlBackend::FitViewport(rCase.aOutput, rCase.aClient);
        // The zoom is compared first because both offsets follow from it: when it is wrong, the
        // offset failures after it are usually just its consequence.
        EXPECT_EQ(aView.nScale, rCase.nScale) << rCase.pName;
        EXPECT_EQ(aView.nX, rCase.nX) << rCase.pName;
        EXPECT_EQ(aView.nY, rCase.nY) << rCase.pName;
    }
}

// nX and nY are the pointer in drawable pixels, and aView is written as offset across, offset
// down, zoom. The expected point may lie outside the client, since the mapping does not clamp.
struct MapCase {
    const char* pName;
    SdlBackend::Viewport aView;
    int32_t nX, nY;
    Point aExpected;
};

// Each coordinate is (position - offset) / zoom, rounded down. With the view {320, 60, 2}, 322, 63
// gives 2 / 2 = 1 and 3 / 2 = 1. Rounding down matters left of and above the picture: 319 gives -1
// / 2, which must become -1. Plain integer division would give 0, and a click in the bar would hit
// the client's first column.
const MapCase kMapCases[] = {
    {"zoom 1", {0, 0, 1}, 5, 7, Point(5, 7)},
    {"zoom 1, last pixel", {0, 0, 1}, 639, 479, Point(639, 479)},
    {"zoom 2, both halves of a pixel", {0, 0, 2}, 3, 2, Point(1, 1)},
    {"zoom 2, last pixel", {0, 0, 2}, 1279, 959, Point(639, 479)},
    {"zoom 3", {0, 0, 3}, 302, 151, Point(100, 50)},
    {"letterbox origin", {320, 60, 2}, 320, 60, Point(0, 0)},
    {"letterbox, second pixel", {320, 60, 2}, 322, 63, Point(1, 1)},
    {"letterbox, last pixel", {320, 60, 2}, 1599, 1019, Point(639, 479)},
    {"right and bottom bars lie outside", {320, 60, 2}, 1600, 1020, Point(640, 480)},
    {"left and top bars lie outside, not on column 0", {320, 60, 2}, 319, 59, Point(-1, -1)},
    {"screen corner in the bars", {320, 60, 2}, 0, 0, Point(-160, -30)},
};

TEST(SdlViewport, MapsPointerPositionsBackToClientCoordinates) {
    for (const MapCase& rCase : kMapCases) {
        const Point aGot = SdlBackend::MapToClient(rCase.aView, rCase.nX, rCase.nY);
        EXPECT_EQ(aGot.X(), rCase.aExpected.X()) << rCase.pName;
        EXPECT_EQ(aGot.Y(), rCase.aExpected.Y()) << rCase.pName;
    }
}

// nBorderW and nBorderH are the whole frame allowance in each direction, both sides together,
// taken off the screen once and not multiplied by the zoom.
struct ScaleCase {
    const char* pName;
    Size aScreen;
    int32_t nBorderW, nBorderH;
    int32_t nExpected;
};

TEST(SdlViewport, AutomaticZoomFitsTheFrameOnTheScreen) {
    const Size aClient(640, 480);
    // The zoom is the smaller of (screen - border) / client across and down, rounded down and
    // never below 1. For the 4K row that is (3840 - 8) / 640 = 5 across and (2130 - 30) / 480 = 4
    // down, so 4. A frame wider than the screen leaves 600 - 700 = -100, and the lower limit still
    // gives 1.
    const ScaleCase kCases[] = {
        {"1024 x 768", Size(1024, 768), 16, 48, 1},
        {"full HD less a panel", Size(1920, 1050), 16, 48, 2},
        {"1440p: height limits", Size(2560, 1410), 8, 30, 2},
        {"4K", Size(3840, 2130), 8, 30, 4},
        {"exactly twice, no frame", Size(1280, 960), 0, 0, 2},
        {"twice less one pixel of frame", Size(1280, 960), 0, 1, 1},
        {"twice less one column of frame", Size(1280, 960), 1, 0, 1},
        // The frame allowance taken before any frame is measured (16 x 48), at both sides of zoom 2
        // and 3 in each direction.
        {"exactly twice with the frame", Size(1296, 1008), 16, 48, 2},
        {"a column short of twice with the frame", Size(1295, 1008), 16, 48, 1},
        {"a row short of twice with the frame", Size(1296, 1007), 16, 48, 1},
        {"exactly three times with the frame", Size(1936, 1488), 16, 48, 3},
        {"a column short of three times with the frame", Size(1935, 1488), 16, 48, 2},
        {"a row short of three times with the frame", Size(1936, 1487), 16, 48, 2},
        {"a frame wider than the screen: still 1", Size(600, 1080), 700, 0, 1},
        {"screen smaller than the client: still 1", Size(800, 400), 16, 48, 1},
    };
    for (const ScaleCase& rCase : kCases) {
        EXPECT_EQ(SdlBackend::FitScale(rCase.aScreen, aClient, rCase.nBorderW, rCase.nBorderH),
                  rCase.nExpected)
            << rCase.pName;
    }
    // An empty client has no size to divide by, so the answer has to come from a check made before
    // the division.
    EXPECT_EQ(SdlBackend::FitScale(Size(1920, 1080), Size(0, 0), 0, 0), 1) << "empty client";
}

} // namespace

namespace {

TEST(SdlCreate, FailsWithOneLineWithoutADisplayOrWithANegativeScale) {
    // Naming x11 keeps SDL from going on to another video driver, which could start without
    // DISPLAY and make Create succeed.
    setenv("SDL_VIDEODRIVER", "x11", 1);
    unsetenv("DISPLAY");
    std::string aError;
    EXPECT_EQ(SdlBackend::Create(SdlBackend::Options(), aError), nullptr) << "no display";
    // rfind with start position 0 can match only at the very beginning, so this is a prefix test.
    // The rest of the message is left open.
    EXPECT_EQ(aError.rfind("cannot open the display", 0), 0u) << "got: " << aError;
    EXPECT_EQ(aError.find('\n'), std::string::npos) << "one line, got: " << aError;

    // DISPLAY is still unset here, so the exact message below also shows that the scale is the
    // error reported, ahead of the missing display.
    SdlBackend::Options aOptions;
    aOptions.nScale = -2;
    aError.clear();
    EXPECT_EQ(SdlBackend::Create(aOptions, aError), nullptr) << "negative scale";
    EXPECT_EQ(aError, "invalid scale -2 (must be 0 or more)");
}

} // namespace

// A centred stick needs more than 8000 to count as pushed, and a pushed one stays so until it is
// at 6000 or less, so a value trembling around one limit does not give a string of presses. 7000
// therefore gives 0 after 0 but 1 after 1. After -1 it gives 0, as the opposite direction needs
// its own push past 8000, while 9000 after -1 swings straight to 1.
TEST(SdlPads, StickDirectionHasADeadZoneAndLetsGoOnlyFurtherIn) {
    const struct {
        int32_t nValue, nBefore, nExpected;
    } aCases[] = {
        {0, 0, 0},       {8000, 0, 0},    {8001, 0, 1},   {-8001, 0, -1}, {-8000, 0, 0},
        {32767, 0, 1},   {-32768, 0, -1}, {7000, 1, 1},   {6001, 1, 1},   {6000, 1, 0},
        {-6001, -1, -1}, {-6000, -1, 0},  {-9000, 1, -1}, {9000, -1, 1},  {7000, -1, 0},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(SdlPads::StickDirection(c.nValue, c.nBefore), c.nExpected)
            << "value " << c.nValue << " after " << c.nBefore;
}

TEST(SdlPads, ButtonsMapToTheControllerKeys) {
    EXPECT_EQ(SdlPads::MapButton(SDL_CONTROLLER_BUTTON_A), KEY_PAD_A);
    EXPECT_EQ(SdlPads::MapButton(SDL_CONTROLLER_BUTTON_START), KEY_PAD_START);
    // These buttons give 0, which means no key, as it does for MapKey. The message casts the
    // button to int because a uint8_t would be printed as a character.
    for (uint8_t nButton : {SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_BACK,
                            SDL_CONTROLLER_BUTTON_GUIDE, SDL_CONTROLLER_BUTTON_LEFTSHOULDER})
        EXPECT_EQ(SdlPads::MapButton(nButton), 0) << "button " << int(nButton);
}

// Update takes the held state of all directions and adds a key for a new press, while Due adds the
// repeats that have come due. Both append to the list they are given, so the test clears it
// between phases to count each one alone.
TEST(SdlPads, AHeldDirectionRepeatsAtAHeldKeysPace) {
    PadRepeat aRepeat;
    std::vector<uint16_t> aKeys;
    bool aHeld[PadRepeat::DIRECTIONS] = {};
    // UINT64_MAX stands for no repeat pending, so a caller taking the earliest of several wake
    // times needs no special case.
    EXPECT_EQ(aRepeat.NextDueMs(), UINT64_MAX);

    aHeld[PadRepeat::LEFT] = true;
    aRepeat.Update(aHeld, 1000, aKeys);
    EXPECT_EQ(aKeys, std::vector<uint16_t>{KEY_PAD_LEFT}) << "the first step comes at once";
    aRepeat.Update(aHeld, 1010, aKeys);
    EXPECT_EQ(aKeys.size(), 1u) << "still held is no new press";
    // The delay counts from the press at 1000, not from the second Update at 1010. Otherwise
    // frequent updates would push the first repeat away for as long as they came.
    EXPECT_EQ(aRepeat.NextDueMs(), 1000 + PadRepeat::kRepeatDelayMs);

    // Looked at every millisecond for a second: steps at 1250, 1290, ..., 1970.
    aKeys.clear();
    for (uint64_t t = 1011; t < 2000; ++t)
        aRepeat.Due(t, aKeys);
    // The first repeat is at 1250 and the last moment asked is 1999, so (1999 - 1250) / 40 = 18
    // more follow, 19 in all.
    EXPECT_EQ(aKeys.size(), 1u + (2000 - 1 - 1250) / PadRepeat::kRepeatIntervalMs);

    // A late wake-up gives one step, not the ones it missed.
    aKeys.clear();
    aRepeat.Due(5000, aKeys);
    EXPECT_EQ(aKeys.size(), 1u);

    aHeld[PadRepeat::LEFT] = false;
    // The release itself adds no key. It drops the pending repeat, which is why asking much later,
    // at 9000, gives nothing.
    aRepeat.Update(aHeld, 5001, aKeys);
    EXPECT_EQ(aRepeat.NextDueMs(), UINT64_MAX);
    aKeys.clear();
    aRepeat.Due(9000, aKeys);
    EXPECT_TRUE(aKeys.empty()) << "released: no repeats";
}

// When each step comes, looked at every millisecond: the first at the press, the first repeat exactly
// kRepeatDelayMs later, then one every kRepeatIntervalMs; after a late wake-up the next one comes half an
// interval on, not at once and not a whole interval later; two directions keep their own times.
TEST(SdlPads, AHeldDirectionStepsAtItsTimes) {
    static_assert(PadRepeat::kRepeatDelayMs == 250 && PadRepeat::kRepeatIntervalMs == 40,
                  "the times below are written for these");
    PadRepeat aRepeat;
    bool aHeld[PadRepeat::DIRECTIONS] = {};
    std::vector<std::pair<uint16_t, uint64_t>> aSteps; // key and the time it came
    // Asks at each millisecond from nFrom to nTo, both included, with a fresh list each time so
    // that a key is noted once, with the time it came.
    auto Look = [&](uint64_t nFrom, uint64_t nTo) {
        for (uint64_t t = nFrom; t <= nTo; ++t) {
            std::vector<uint16_t> aKeys;
            aRepeat.Due(t, aKeys);
            for (uint16_t n : aKeys)
                aSteps.push_back({n, t});
        }
    };
    // Changes one direction and passes the whole array on. aHeld outlives the call, so pressing
    // right leaves left held.
    auto Hold = [&](int nDir, bool bHeld, uint64_t t) {
        aHeld[nDir] = bHeld;
        std::vector<uint16_t> aKeys;
        aRepeat.Update(aHeld, t, aKeys);
        for (uint16_t n : aKeys)
            aSteps.push_back({n, t});
    };
    using Steps = std::vector<std::pair<uint16_t, uint64_t>>;
    Hold(PadRepeat::LEFT, true, 1000);
    // Starts at the millisecond of the press itself: the first step has already come from Update,
    // and Due must not give it again.
    Look(1000, 1330);
    EXPECT_EQ(
        aSteps,
        (Steps{{KEY_PAD_LEFT, 1000}, {KEY_PAD_LEFT, 1250}, {KEY_PAD_LEFT, 1290}, {KEY_PAD_LEFT, 1330}}));
    // Right pressed while left is held: its own first step at once and its own delay.
    aSteps.clear();
    Hold(PadRepeat::RIGHT, true, 1340);
    // Left goes on from its last step, 1330 + 40 = 1370, and right first repeats at 1340 + 250 =
    // 1590. Starting at 1331, before right's press, changes nothing, because no step is due before
    // 1370.
    Look(1331, 1600);
    const Steps aBoth = {{KEY_PAD_RIGHT, 1340}, {KEY_PAD_LEFT, 1370}, {KEY_PAD_LEFT, 1410},
                         {KEY_PAD_LEFT, 1450},  {KEY_PAD_LEFT, 1490}, {KEY_PAD_LEFT, 1530},
                         {KEY_PAD_LEFT, 1570},  {KEY_PAD_RIGHT, 1590}};
    EXPECT_EQ(aSteps, aBoth);
    // Right is let go so that the late wake-up below concerns left alone, whose next step was due
    // at 1610.
    Hold(PadRepeat::RIGHT, false, 1601);
    // The loop wakes late, at 3000: one step, the next 20 ms on.
    aSteps.clear();
    Look(3000, 3000);
    // After the late step at 3000 the next is due at 3000 + 40 / 2 = 3020, and from there the full
    // interval applies again, giving 3060.
    Look(3001, 3060);
    EXPECT_EQ(aSteps, (Steps{{KEY_PAD_LEFT, 3000}, {KEY_PAD_LEFT, 3020}, {KEY_PAD_LEFT, 3060}}));
    // Let go and held again: a new first step, and the delay again before the repeats.
    aSteps.clear();
    Hold(PadRepeat::LEFT, false, 3061);
    // Left's next step would have been at 3060 + 40 = 3100. The range includes that moment, so a
    // repeat that outlived the release would show up in aSteps.
    Look(3062, 3100);
    Hold(PadRepeat::LEFT, true, 3101);
    // Ends exactly at 3101 + 250 = 3351, so the one repeat must come on the last millisecond
    // asked. An earlier one would be listed too, and a later one would be missing.
    Look(3101, 3351);
    EXPECT_EQ(aSteps, (Steps{{KEY_PAD_LEFT, 3101}, {KEY_PAD_LEFT, 3351}}));
}
