// Input to a toolkit window on a real X server: keys as toolkit codes, when they came, the pointer's
// style, the frame's close request and Ctrl+Q, and a key held when a box opens.
#include <gtest/gtest.h>

#include <algorithm>

#include "SdlWindowFixture.h"
#include "backend/sdl/SdlX11.h"

namespace {

// The server's 32-bit ms stamp on the loop's clock: the middle of that ms (never after now), and 0 where
// it cannot be on the same clock.
TEST(SdlServerTimeTest, StampsBecomeTheMiddleOfTheirMillisecond) {
    constexpr uint64_t kMs = 1000000, kHalf = kMs / 2;
    constexpr uint64_t kWrap = uint64_t(1) << 32; // ms
    struct Case {
        const char* pWhat;
        uint64_t nNowNs;
        uint32_t nStampMs;
        uint64_t nWant;
    } aCases[] = {
        {"this ms, past its middle", 5000 * kMs + 700000, 5000, 5000 * kMs + kHalf},
        {"this ms, before its middle", 5000 * kMs + 400000, 5000, 5000 * kMs + 400000},
        {"7 ms ago", 5000 * kMs + 999999, 4993, 4993 * kMs + kHalf},
        {"a second ago", 5000 * kMs, 4000, 4000 * kMs + kHalf},
        {"more than a second ago", 5000 * kMs, 3999, 0},
        {"later than now", 5000 * kMs, 5001, 0},
        {"before the clock began", 300 * kMs, uint32_t(0) - 2, 0},
        {"across the 32-bit wrap", (kWrap + 3) * kMs, uint32_t(0) - 2, (kWrap - 2) * kMs + kHalf},
        {"after many wraps", (5 * kWrap + 10) * kMs, 4, (5 * kWrap + 4) * kMs + kHalf},
    };
    for (const Case& rCase : aCases)
        EXPECT_EQ(SdlServerTimeNs(rCase.nStampMs, rCase.nNowNs), rCase.nWant) << rCase.pWhat;
}

// Keys that come while a 1 ms frame timer runs (the loop then sleeps through batches of its deadlines,
// not waiting on the display connection) all arrive, in order, and count from the server's stamp (the
// middle of a ms: a read time is hardly ever that; a key read in the first half of its ms counts from
// the read), never after the loop handled them.
TEST_F(SdlWindowTest, KeysDuringShortFramesArriveWithTheServersStamp) {
    ASSERT_NO_FATAL_FAILURE(Open(1, "quorvan sdl key stamps"));
    const std::string aId = WindowId();
    ASSERT_FALSE(aId.empty()) << "xdotool found no window named " << maTitle;
    Xdotool("windowfocus --sync " + aId);
    struct Seen {
        uint64_t nArrivalNs, nHandledNs;
    };
    struct Keys : ToolkitObserver {
        void OnKeyHandled(uint16_t, uint64_t nArrivalNs) override {
            maSeen.push_back({nArrivalNs, SdlBackend::MonotonicNs()});
        }
        std::vector<Seen> maSeen;
    } aKeys;
    // A frame every ms with a picture, as the game's fastest speed.
    struct Frames {
        Window* pWindow = nullptr;
        Timer aTimer;
        int nFrames = 0;
        static int32_t Fire(void* pInst, void*) {
            auto* p = static_cast<Frames*>(pInst);
            ++p->nFrames;
            p->pWindow->Invalidate();
            p->aTimer.Start();
            return 0;
        }
    } aFrames;
    aFrames.pWindow = mpWindow.get();
    aFrames.aTimer.SetTimeout(1);
    aFrames.aTimer.SetTimeoutHdl(Link(&aFrames, &Frames::Fire));
    aFrames.aTimer.Start();
    Application::SetObserver(&aKeys);
    mpWindow->maKeys.clear();
    constexpr size_t kKeys = 8;
    // In the background, so that the keys come while the loop runs the frames.
    RunCommand(
        "(sleep 0.2; xdotool key --delay 25 Right Left Right Left Right Left Right Left) >/dev/null "
        "2>&1 &");
    const bool bAll = RunUntil([&] { return mpWindow->maKeys.size() >= kKeys; });
    Application::SetObserver(nullptr);
    aFrames.aTimer.Stop();
    ASSERT_TRUE(bAll) << "got " << mpWindow->maKeys.size() << " of " << kKeys << " keys";
    const std::vector<uint16_t> aWant = {1027, 1026, 1027, 1026, 1027, 1026, 1027, 1026};
    EXPECT_EQ(mpWindow->maKeys, aWant);
    EXPECT_GT(aFrames.nFrames, 100) << "the frame timer hardly ran";
    ASSERT_EQ(aKeys.maSeen.size(), kKeys);
    size_t nStamped = 0;
    for (const Seen& rSeen : aKeys.maSeen) {
        nStamped += rSeen.nArrivalNs % 1000000 == 500000;
        EXPECT_LE(rSeen.nArrivalNs, rSeen.nHandledNs);
        EXPECT_LT(rSeen.nHandledNs - rSeen.nArrivalNs, 1000000000u) << "handled a second after it came";
    }
    EXPECT_GE(nStamped, kKeys / 2) << "keys that count from the server's stamp";
}

TEST_F(SdlWindowTest, KeysArriveAsToolkitCodes) {
    ASSERT_NO_FATAL_FAILURE(Open(1, "quorvan sdl keys"));
    const std::string aId = WindowId();
    ASSERT_FALSE(aId.empty()) << "xdotool found no window named " << maTitle;
    Xdotool("windowfocus --sync " + aId);
    struct KeyCase {
        const char* pName;
        uint16_t nCode; // 0: the backend keeps the key
    };
    const KeyCase kKeys[] = {
        {"a", 512},
        {"shift+a", 512 | 0x1000},
        {"l", 523},
        {"p", 527},
        {"7", 263},
        {"Left", 1026},
        {"Right", 1027},
        {"Up", 1025},
        {"Down", 1024},
        {"Return", 1280},
        {"KP_Enter", 1280},
        {"Escape", 1281},
        {"Tab", 1282},
        {"BackSpace", 1283},
        {"space", 1284},
        {"plus", 1287},
        {"KP_Add", 1287},
        {"minus", 1288},
        {"KP_Subtract", 1288},
        {"ctrl+Right", 1027 | 0x2000},
        {"alt+space", 1284 | 0x4000},
        {"F11", 0},
        {"b", 513},
        {"F11", 0},
        {"F1", 768},
    };
    // A window manager keeps some keys for itself (openbox: alt+space opens its window menu).
    auto Sent = [](const KeyCase& rKey) {
        return WindowManager().empty() || std::string(rKey.pName) != "alt+space";
    };
    std::string aArgs = "key --delay 10";
    for (const KeyCase& rKey : kKeys)
        if (Sent(rKey))
            aArgs += std::string(" ") + rKey.pName;
    Xdotool(aArgs);
    std::vector<uint16_t> aWant;
    std::string aNames;
    for (const KeyCase& rKey : kKeys) {
        if (rKey.nCode != 0 && Sent(rKey)) {
            aWant.push_back(rKey.nCode);
            aNames += std::string(" ") + rKey.pName;
        }
    }
    ASSERT_TRUE(RunUntil([&] { return mpWindow->maKeys.size() >= aWant.size(); }))
        << "expected " << aWant.size() << " keys, got " << mpWindow->maKeys.size();
    EXPECT_EQ(mpWindow->maKeys, aWant) << "keys sent:" << aNames << " (F11 toggles fullscreen and is kept)";

    // Holding a key repeats it.
    mpWindow->maKeys.clear();
    Xdotool("keydown Right");
    const bool bRepeated = RunUntil([&] { return mpWindow->maKeys.size() >= 3; });
    Xdotool("keyup Right");
    EXPECT_TRUE(bRepeated) << "expected repeats of a held key, got " << mpWindow->maKeys.size() << " presses";
    for (uint16_t nCode : mpWindow->maKeys)
        EXPECT_EQ(nCode, 1027);
}

TEST_F(SdlWindowTest, PointerStyle28IsTheHandAndEveryOtherTheArrow) {
    ASSERT_NO_FATAL_FAILURE(Open(1, "quorvan sdl pointer"));
    const XGeometry aGeo = QueryGeometry("-name '" + maTitle + "'");
    Xdotool("mousemove " + std::to_string(aGeo.nX + 100) + " " + std::to_string(aGeo.nY + 100));
    ASSERT_TRUE(RunUntil([&] { return !mpWindow->maMoves.empty(); }))
        << "the pointer never entered the window";
    SDL_Cursor* pArrow = SDL_GetCursor();
    ASSERT_NE(pArrow, nullptr);
    struct PointerCase {
        uint16_t nStyle;
        bool bHand;
    };
    const PointerCase kCases[] = {{28, true}, {0, false}, {28, true}, {5, false}, {27, false}, {29, false}};
    for (const PointerCase& rCase : kCases) {
        mpWindow->SetPointer(Pointer(rCase.nStyle));
        if (rCase.bHand)
            EXPECT_NE(SDL_GetCursor(), pArrow) << "style " << rCase.nStyle << ": expected the hand";
        else
            EXPECT_EQ(SDL_GetCursor(), pArrow) << "style " << rCase.nStyle << ": expected the arrow";
    }
}

TEST_F(SdlWindowTest, TheFramesCloseRequestAsksTheWindow) {
    ASSERT_NO_FATAL_FAILURE(Open(1, "quorvan sdl close"));
    ASSERT_TRUE(XRequestClose(maTitle.c_str())) << "no X window named " << maTitle;
    EXPECT_TRUE(RunUntil([&] { return mpWindow->mnCloses == 1; }))
        << "expected one Close, got " << mpWindow->mnCloses;
}

TEST_F(SdlWindowTest, CtrlQAsksTheWindowToCloseAsItsFrameDoes) {
    ASSERT_NO_FATAL_FAILURE(Open(1, "quorvan sdl ctrl q"));
    Xdotool("windowfocus --sync " + WindowId());
    Xdotool("key q ctrl+q");
    EXPECT_TRUE(RunUntil([&] { return mpWindow->mnCloses == 1; }, 3000));
    EXPECT_EQ(mpWindow->maKeys, std::vector<uint16_t>{523 + 5}) << "q alone is a key; Ctrl+Q is not";
}

TEST_F(SdlWindowTest, AKeyHeldWhenABoxOpensStaysHeldForTheBox) {
    ASSERT_NO_FATAL_FAILURE(Open(1, "quorvan sdl held key"));
    Xdotool("windowfocus --sync " + WindowId());
    ProbeBox aBox(mpWindow.get(), "quorvan sdl held box");
    Xdotool("keydown space");
    const bool bGameGotIt = RunUntil([&] { return mpWindow->maKeys.size() >= 2; }, 3000);
    aBox.Show();
    aBox.GrabFocus();
    const bool bBoxGotRepeats = RunUntil([&] { return aBox.maKeys.size() >= 3; }, 3000);
    Xdotool("keyup space");
    ASSERT_TRUE(bGameGotIt) << "the game window got no space";
    ASSERT_TRUE(bBoxGotRepeats) << "the box got " << aBox.maKeys.size() << " presses of the held space";
    for (size_t i = 0; i < aBox.maKeys.size(); ++i) {
        EXPECT_EQ(aBox.maKeys[i].nCode, 1284);
        EXPECT_TRUE(aBox.maKeys[i].bRepeat) << "press " << i << " of a space held since before the box";
    }
    // Repeats still on their way when the key went up may come after it; the new press must come as
    // one, whatever came before it.
    Idle(100);
    Xdotool("key space");
    const auto NewPress = [&] {
        return std::any_of(aBox.maKeys.begin(), aBox.maKeys.end(), [](const auto& r) { return !r.bRepeat; });
    };
    EXPECT_TRUE(RunUntil(NewPress, 3000)) << "a new press after the release came as a repeat";
}

} // namespace
