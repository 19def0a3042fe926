// The sound board: which requests start a sound (the restart rule, unknown ids, mute and volume) and
// what reaches the backend and the observer.
#include <map>
#include <string>
#include <utility>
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
    void StartSound(uint16_t nId) override {
        aStarted.push_back(nId);
        aStartedAt.push_back({nId, GetMonotonicMs()});
    }
    void SetSoundLevel(int32_t nPercent) override { aLevels.push_back(nPercent); }

    bool bNoDevice = false;
    std::vector<uint16_t> aLoaded, aStarted;
    std::vector<std::pair<uint16_t, uint64_t>> aStartedAt; // id and the backend's clock, in ms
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

// When each start happens on the backend's clock: a request starts its sound at once, the gap is counted
// from the sound's last start (not from the last request), and a request exactly RESTART_GAP_MS after
// a start is not within the gap.
TEST_F(SoundBoardTest, StartsAtTheRequestAndTheGapCountsFromTheLastStart) {
    static_assert(SoundBoard::RESTART_GAP_MS == 50, "the times below are written for a 50 ms gap");
    const uint64_t nBase = maBackend.GetMonotonicMs();
    // Requests at 0, 49, 50, 99, 100, 120 and 151 ms.
    uint64_t nAt = 0;
    for (uint64_t nRequest : {0, 49, 50, 99, 100, 120, 151}) {
        Wait(uint32_t(nRequest - nAt));
        nAt = nRequest;
        SoundBoard::Play(27000);
    }
    using Starts = std::vector<std::pair<uint16_t, uint64_t>>;
    EXPECT_EQ(maBackend.aStartedAt,
              (Starts{{27000, nBase}, {27000, nBase + 50}, {27000, nBase + 100}, {27000, nBase + 151}}))
        << "starts at 0, 50, 100 and 151 ms";
}

// Two sounds keep their gaps apart: a start of one does not hold back the other, nor restart its gap.
TEST_F(SoundBoardTest, EachSoundCountsItsOwnGap) {
    const uint64_t nBase = maBackend.GetMonotonicMs();
    const struct {
        uint32_t nWait;
        uint16_t nId;
    } kRequests[] = {{0, 27000}, {30, 27002}, {20, 27000}, {29, 27002}, {1, 27002}, {19, 27000}};
    for (const auto& r : kRequests) {
        Wait(r.nWait);
        SoundBoard::Play(r.nId);
    }
    // 27000 at 0 and 50 (69 is within its gap), 27002 at 30 and 80 (79 is within its gap).
    using Starts = std::vector<std::pair<uint16_t, uint64_t>>;
    EXPECT_EQ(maBackend.aStartedAt,
              (Starts{{27000, nBase}, {27002, nBase + 30}, {27000, nBase + 50}, {27002, nBase + 80}}));
}

// The volume's ends: 100 and 0 are kept, past them clamped; at 1 a sound still starts.
TEST_F(SoundBoardTest, VolumeAtItsEnds) {
    const struct {
        int32_t nAsked, nKept;
        bool bStarts;
    } kCases[] = {{101, 100, true}, {100, 100, true}, {1, 1, true}, {0, 0, false}, {-1, 0, false}};
    for (const auto& r : kCases) {
        SoundBoard::SetVolume(r.nAsked);
        EXPECT_EQ(SoundBoard::GetVolume(), r.nKept) << "volume " << r.nAsked;
        EXPECT_EQ(maBackend.aLevels.back(), r.nKept) << "volume " << r.nAsked << " reaches the backend";
        const size_t nBefore = maBackend.aStarted.size();
        Wait(uint32_t(SoundBoard::RESTART_GAP_MS));
        SoundBoard::Play(27000);
        EXPECT_EQ(maBackend.aStarted.size() - nBefore, r.bStarts ? 1u : 0u) << "volume " << r.nAsked;
    }
}

// Requests that start nothing (muted, at volume 0) are not starts: they hold back no later request, and a
// start just before the mute still counts its gap after it.
TEST_F(SoundBoardTest, RequestsThatStartNothingDoNotCountAsStarts) {
    const uint64_t nBase = maBackend.GetMonotonicMs();
    SoundBoard::Play(27002); // starts at 0
    SoundBoard::SetMuted(true);
    Wait(10);
    SoundBoard::Play(27000); // muted: nothing
    SoundBoard::SetMuted(false);
    SoundBoard::SetVolume(0);
    Wait(10);
    SoundBoard::Play(27000); // volume 0: nothing
    SoundBoard::SetVolume(100);
    Wait(10);
    SoundBoard::Play(27000); // 30 ms: the first start of 27000
    SoundBoard::Play(27002); // 30 ms after its start before the mute: within its gap
    Wait(20);
    SoundBoard::Play(27002); // 50 ms: starts
    using Starts = std::vector<std::pair<uint16_t, uint64_t>>;
    EXPECT_EQ(maBackend.aStartedAt, (Starts{{27002, nBase}, {27000, nBase + 30}, {27002, nBase + 50}}));
}

} // namespace
