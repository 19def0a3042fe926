// The sound board: which requests start a sound (the restart rule, unknown ids, mute and volume) and
// what reaches the backend and the observer.
#include <map>
#include <string>
#include <vector>

#include "ToolkitTestSupport.h"
#include "toolkit/SoundBoard.h"
#include "toolkit/ToolkitObserver.h"

namespace {

// The headless backend, recording what the board asks of it.
class SoundBackend : public HeadlessBackend {
public:
    bool LoadSounds(std::map<uint16_t, Sound> aSounds, std::string& rWhy) override {
        aLoaded.clear();
        for (const auto& [nId, rSound] : aSounds)
            aLoaded.push_back(nId);
        rWhy = bNoDevice ? "no audio device" : "";
        return !bNoDevice;
    }
    void StartSound(uint16_t nId) override { aStarted.push_back(nId); }
    void SetSoundLevel(int32_t nPercent) override { aLevels.push_back(nPercent); }

    bool bNoDevice = false;
    std::vector<uint16_t> aLoaded, aStarted;
    std::vector<int32_t> aLevels;
};

class SoundLog : public ToolkitObserver {
public:
    void OnSound(uint16_t nId) override { aIds.push_back(nId); }
    std::vector<uint16_t> aIds;
};

class SoundBoardTest : public ::testing::Test {
protected:
    SoundBoardTest() {
        Application::ResetLoop();
        Application::SetBackend(&maBackend);
        Application::SetObserver(&maLog);
        std::map<uint16_t, Sound> aSounds;
        aSounds[27000].aSamples = {1, 2, 3};
        aSounds[27002].aSamples = {4};
        std::string aWhy;
        EXPECT_TRUE(SoundBoard::SetSounds(aSounds, aWhy)) << aWhy;
    }
    ~SoundBoardTest() override {
        Application::SetObserver(nullptr);
        Application::SetBackend(nullptr);
        Application::ResetLoop();
    }
    // Advances the backend's clock by nMs.
    void Wait(uint32_t nMs) {
        maBackend.QueueWait(nMs);
        maBackend.RunSteps();
    }
    SoundBackend maBackend;
    SoundLog maLog;
};

TEST_F(SoundBoardTest, RepeatsRestartButNotWithinTheGap) {
    EXPECT_EQ(maBackend.aLoaded, (std::vector<uint16_t>{27000, 27002}));
    // Requests at 0, 10, 49, 50, 60, 200 ms: the ones within 50 ms of the last start are dropped.
    const uint32_t aSteps[] = {0, 10, 39, 1, 10, 140};
    for (uint32_t nStep : aSteps) {
        Wait(nStep);
        SoundBoard::Play(27000);
    }
    EXPECT_EQ(maBackend.aStarted, (std::vector<uint16_t>{27000, 27000, 27000}));
    EXPECT_EQ(maLog.aIds, maBackend.aStarted);
}

TEST_F(SoundBoardTest, EachSoundHasItsOwnVoiceAndUnknownIdsAreIgnored) {
    // Sixty requests of each of two sounds within one frame start each of them once.
    for (int i = 0; i < 60; ++i) {
        SoundBoard::Play(27000);
        SoundBoard::Play(27002);
        SoundBoard::Play(27001); // not in the pack
    }
    EXPECT_EQ(maBackend.aStarted, (std::vector<uint16_t>{27000, 27002}));
}

TEST_F(SoundBoardTest, MuteAndVolumeZeroStartNothingAndReachTheBackend) {
    maBackend.aLevels.clear();
    SoundBoard::SetMuted(true);
    SoundBoard::Play(27000);
    SoundBoard::SetMuted(false);
    SoundBoard::SetVolume(0);
    SoundBoard::Play(27000);
    EXPECT_TRUE(maBackend.aStarted.empty());
    SoundBoard::SetVolume(150);
    EXPECT_EQ(SoundBoard::GetVolume(), 100);
    SoundBoard::SetVolume(-5);
    SoundBoard::SetVolume(40);
    SoundBoard::Play(27000);
    SoundBoard::SetMuted(true);
    EXPECT_EQ(maBackend.aStarted, (std::vector<uint16_t>{27000}));
    // Muted is level 0 whatever the volume; unmuted, the volume as clamped.
    EXPECT_EQ(maBackend.aLevels, (std::vector<int32_t>{0, 100, 0, 100, 0, 40, 0}));
}

TEST_F(SoundBoardTest, WithoutADeviceNothingIsRemembered) {
    maBackend.bNoDevice = true;
    std::map<uint16_t, Sound> aSounds;
    aSounds[27000].aSamples = {1};
    std::string aWhy;
    EXPECT_FALSE(SoundBoard::SetSounds(aSounds, aWhy));
    EXPECT_EQ(aWhy, "no audio device");
    SoundBoard::Play(27000);
    EXPECT_TRUE(maBackend.aStarted.empty());
    EXPECT_TRUE(maLog.aIds.empty());
}

} // namespace
