// The start-up that the program and the page share: the pack's language, the pack and its one-line
// error, the sounds moved to the backend, and a game played to its end with nothing of it left.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "backend/headless/HeadlessBackend.h"
#include "host/StartUp.h"
#include "tests/host/FakeGame.h"
#include "toolkit/Application.h"
#include "toolkit/ResMgr.h"
#include "toolkit/SoundBoard.h"
#include "toolkit/ToolkitObserver.h"
#include "toolkit/Window.h"

namespace fs = std::filesystem;

namespace {

// Takes the start-up in its order: a language is chosen from those the pack has, the pack is
// opened or one line of error comes back, and PlayGame loads the sounds, starts the game and runs
// it until the backend has no more steps. The backend subclass records the sounds, while the start
// function, the observer and a callback note what they see in the global gSeen, because the start
// function is a plain function and can carry no state. The fixture clears gSeen before a test and
// afterwards resets what PlayGame changed in Application and SoundBoard.
TEST(StartUp, TheFirstWantedLanguageThatThePackHasIsOpened) {
    const std::vector<std::string> aPack = {"de", "en", "pt_BR"};
    struct Case {
        std::vector<std::string> aWanted;
        const char* pLang;
        bool bFound;
    };
    const Case aCases[] = {
        {{"de"}, "de", true},
        {{"fr", "de_AT", "en"}, "de", true}, // no French: the next one, by its base language
        {{"pt_BR", "de"}, "pt_BR", true},
        {{"pt"}, "en", false}, // a base language does not take a region's texts
        {{"fr", "it"}, "en", false},
        {{""}, "en", false},
        {{}, "en", false},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(::testing::PrintToString(c.aWanted));
        // Each wanted language is tried with its base language before the next one: de_AT is
        // answered with de, although en further down the list would match exactly.
        const LanguageChoice aChoice = ChooseFirstLanguage(c.aWanted, aPack);
        EXPECT_EQ(aChoice.aLang, c.pLang);
        // "en" is also the answer when nothing matched, so only bFound tells a fallback from a
        // language that was wanted.
        EXPECT_EQ(aChoice.bFound, c.bFound);
    }
}

TEST(StartUp, ThePackOfTheBuildOpensInItsLanguages) {
    EXPECT_EQ(ChoosePackLanguage(QUORVAN_PACK_DIR, {"de_CH"}).aLang, "de");
    std::string aError;
    std::unique_ptr<ResMgr> pMgr = OpenGamePack(QUORVAN_PACK_DIR, "de", aError);
    // Has to stop the test on failure, as the next check goes through the pointer.
    ASSERT_TRUE(pMgr) << aError;
    EXPECT_FALSE(pMgr->GetSounds().empty());
}

class BrokenPackTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A string of its own, since mkdtemp writes the final name into its buffer.
        std::string aTemplate = (fs::temp_directory_path() / "quorvan-startup-XXXXXX").string();
        ASSERT_NE(::mkdtemp(aTemplate.data()), nullptr);
        maRoot = aTemplate;
    }
    void TearDown() override { fs::remove_all(maRoot); }
    fs::path maRoot;
};

TEST_F(BrokenPackTest, ABrokenPackIsOneLineWithTheCountOfTheRest) {
    // An empty folder lacks every file: many problems, the first one shown.
    const std::string aEmpty = maRoot.string();
    struct Case {
        std::string aDir;
        std::string aHint;
        std::string aEnd; // how the line ends
    };
    const Case aCases[] = {
        {aEmpty, "see --check-resources", " more; see --check-resources)"},
        {aEmpty, "", " more)"},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.aHint);
        std::string aError;
        EXPECT_FALSE(OpenGamePack(c.aDir, "en", aError, c.aHint));
        // The line reads: this start, the first problem, then " (and N more; HINT)". The test pins
        // the start and the end but neither the problem nor N, which depend on the files a pack
        // needs.
        const std::string aStart = "broken resource pack " + c.aDir + ": ";
        EXPECT_EQ(aError.substr(0, aStart.size()), aStart) << aError;
        // Sizes are unsigned: with a shorter line the subtraction below would wrap round and
        // substr would throw.
        ASSERT_GE(aError.size(), c.aEnd.size()) << aError;
        EXPECT_EQ(aError.substr(aError.size() - c.aEnd.size()), c.aEnd) << aError;
        EXPECT_NE(aError.find(" (and "), std::string::npos) << aError;
        EXPECT_EQ(aError.find('\n'), std::string::npos) << aError;
    }
    // A folder that is not there is one problem: no count.
    std::string aError;
    EXPECT_FALSE(OpenGamePack((maRoot / "nowhere").string(), "en", aError, "see --check-resources"));
    EXPECT_EQ(aError.find(" (and "), std::string::npos) << aError;
}

// The headless backend with what it was handed of the sounds, and an audio device that can be missing.
class SoundBackend : public HeadlessBackend {
public:
    // Counts the sounds before it may fail, then drops them. The reason given here turns up inside
    // the line that PlayGame writes to stderr.
    bool LoadSounds(std::map<uint16_t, Sound> aSounds, std::string& rWhy) override {
        mnLoaded = aSounds.size();
        if (mbNoDevice)
            rWhy = "no audio device (test)";
        return !mbNoDevice;
    }
    size_t mnLoaded = 0;
    bool mbNoDevice = false;
};

// What the game's start saw, for the start function below (a plain function, as the plug-in's is).
struct Seen {
    int nStarts = 0;
    // Begins at the very value the test expects, so it proves something only together with
    // nStarts, which shows that FakeStart ran.
    size_t nSoundsLeftInPack = 0;
    ToolkitObserver* pObserver = nullptr;
    // A time that no run reaches, so a callback that was never called fails the check for 0.
    uint64_t nStartedAtMs = ~0ull;
    int nWindowsWhenStarted = 0;
    int nTitles = 0;
};
Seen gSeen;

void FakeStart(Window* pParent, ResMgr* pMgr) {
    ++gSeen.nStarts;
    gSeen.nSoundsLeftInPack = pMgr->GetSounds().size();
    gSeen.pObserver = Application::GetObserver();
    // The pointer is not kept and the test does not delete the window: after PlayGame no top-level
    // window may be left.
    new FakeGameWindow(pParent, pMgr);
}

class TitleCounter : public ToolkitObserver {
public:
    void OnTitle(const Window&, const String&) override { ++gSeen.nTitles; }
};

class PlayGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        gSeen = Seen();
        std::string aError;
        mpMgr = OpenGamePack(QUORVAN_PACK_DIR, "en", aError);
        ASSERT_TRUE(mpMgr) << aError;
        // Counted now, because the test hands the pack over to PlayGame and mpMgr is empty from
        // then on.
        mnPackSounds = mpMgr->GetSounds().size();
        // With no sounds in the pack, the checks on moving them would pass without anything being
        // moved.
        ASSERT_GT(mnPackSounds, 0u);
        Application::SetBackend(&maBackend);
    }
    // Application and SoundBoard hold their state statically. Without this the backend pointer
    // would outlive maBackend, and the quit state, the volume of 30 and the mute would reach the
    // next test.
    void TearDown() override {
        Application::SetBackend(nullptr);
        Application::ResetQuit();
        SoundBoard::SetVolume(100);
        SoundBoard::SetMuted(false);
    }

    SoundBackend maBackend;
    std::unique_ptr<ResMgr> mpMgr;
    size_t mnPackSounds = 0;
};

TEST_F(PlayGameTest, TheGameGetsThePackWithoutItsSoundsAndIsGoneAtTheEnd) {
    PlaySettings aSettings;
    aSettings.nVolume = 30;
    aSettings.bMute = true;
    TitleCounter aWatcher;
    // The only step in the queue: once its 400 ms of backend time have passed, the loop has
    // nothing left and PlayGame returns.
    maBackend.QueueWait(400);
    PlayGame(aSettings, std::move(mpMgr), &FakeStart, &aWatcher, [this] {
        gSeen.nStartedAtMs = maBackend.GetElapsedMs();
        gSeen.nWindowsWhenStarted = int(Application::GetTopLevelWindows().size());
    });
    EXPECT_EQ(gSeen.nStarts, 1);
    EXPECT_EQ(maBackend.mnLoaded, mnPackSounds) << "every sound of the pack goes to the backend";
    EXPECT_EQ(gSeen.nSoundsLeftInPack, 0u) << "the sounds are moved, not copied";
    EXPECT_EQ(SoundBoard::GetVolume(), 30);
    EXPECT_TRUE(SoundBoard::IsMuted());
    EXPECT_EQ(gSeen.pObserver, &aWatcher) << "the watcher sees the game from its first window on";
    EXPECT_GE(gSeen.nTitles, 1);
    EXPECT_EQ(gSeen.nStartedAtMs, 0u) << "the host's first step runs before the clock moves";
    EXPECT_EQ(gSeen.nWindowsWhenStarted, 1);
    EXPECT_EQ(maBackend.GetElapsedMs(), 400u) << "the loop ran until the backend had no more steps";
    EXPECT_TRUE(Application::GetTopLevelWindows().empty()) << "the game window outlived the start-up";
    EXPECT_EQ(Application::GetObserver(), nullptr);
}

TEST_F(PlayGameTest, WithoutAnAudioDeviceOneLineSaysTheGamePlaysSilent) {
    maBackend.mbNoDevice = true;
    ::testing::internal::CaptureStderr();
    // Called without a watcher and without a first step, both of which may be left out.
    PlayGame(PlaySettings(), std::move(mpMgr), &FakeStart);
    const std::string aStderr = ::testing::internal::GetCapturedStderr();
    // The backend's own reason stands in the middle, between the fixed start and end of the line.
    EXPECT_EQ(aStderr, "quorvan: no sound: no audio device (test); the game plays silent\n");
    EXPECT_EQ(gSeen.nStarts, 1) << "the game starts all the same";
    EXPECT_TRUE(Application::GetTopLevelWindows().empty());
}

} // namespace
