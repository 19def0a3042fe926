// The SDL backend's sound, heard through SDL's disk driver (SDL_AUDIODRIVER=disk writes every mixed
// buffer to a file): a fired rocket puts the rocket's samples into the output at the volume asked for,
// nothing at all when muted; without an audio device the backend says why and plays on silently.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "backend/sdl/SdlAudio.h"
#include "backend/sdl/SdlBackend.h"
#include "game/ResourceIds.h"
#include "objects/Munition.h"
#include "objects/SoundIds.h"
#include "toolkit/Application.h"
#include "toolkit/ResMgr.h"
#include "toolkit/SoundBoard.h"

namespace {

void SleepMs(long nMs) {
    const timespec aStep = {nMs / 1000, (nMs % 1000) * 1000 * 1000};
    nanosleep(&aStep, nullptr);
}

std::vector<int16_t> ReadSamples(const std::string& rPath) {
    std::ifstream aIn(rPath, std::ios::binary);
    const std::string aBytes((std::istreambuf_iterator<char>(aIn)), std::istreambuf_iterator<char>());
    std::vector<int16_t> a(aBytes.size() / 2);
    for (size_t i = 0; i < a.size(); ++i)
        a[i] = int16_t(uint8_t(aBytes[2 * i]) | (uint8_t(aBytes[2 * i + 1]) << 8));
    return a;
}

// The game's pack with only its rocket sound, so that the output holds nothing else.
std::unique_ptr<ResMgr> RocketOnlyPack(Sound& rRocket) {
    std::vector<std::string> aErrors;
    std::unique_ptr<ResMgr> pPack = ResMgr::OpenPack(QUORVAN_PACK_DIR, "en", GameResources(), aErrors);
    EXPECT_NE(pPack, nullptr) << (aErrors.empty() ? "" : aErrors[0]);
    if (!pPack || !pPack->FindSound(snd::ROCKET_FIRED))
        return nullptr;
    rRocket = *pPack->FindSound(snd::ROCKET_FIRED);
    auto pMgr = std::make_unique<ResMgr>();
    for (const auto& [nId, rBitmap] : pPack->GetBitmaps())
        pMgr->AddBitmap(nId, rBitmap);
    pMgr->AddSound(snd::ROCKET_FIRED, rRocket);
    return pMgr;
}

class SdlSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        char aTemplate[] = "/tmp/quorvan-sound-XXXXXX";
        ASSERT_NE(mkdtemp(aTemplate), nullptr);
        maDir = aTemplate;
        Application::ResetLoop();
    }
    void TearDown() override {
        Application::SetBackend(nullptr);
        Application::ResetLoop();
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
        std::system(("rm -rf '" + maDir + "'").c_str());
    }

    // Fires one rocket with sound at nVolume (muted with bMute) through the disk driver, and returns
    // what the device was given, as 16-bit stereo.
    std::vector<int16_t> FireRocket(int32_t nVolume, bool bMute, Sound& rRocket) {
        const std::string aOut = maDir + "/out-" + std::to_string(nVolume) + (bMute ? "-mute" : "") + ".raw";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", aOut.c_str(), 1);
        std::unique_ptr<ResMgr> pMgr = RocketOnlyPack(rRocket);
        if (!pMgr)
            return {};
        std::string aError;
        std::unique_ptr<SdlBackend> pBackend = SdlBackend::Create(SdlBackend::Options(), aError);
        EXPECT_NE(pBackend, nullptr) << aError;
        if (!pBackend)
            return {};
        Application::SetBackend(pBackend.get());
        SoundBoard::SetVolume(nVolume);
        SoundBoard::SetMuted(bMute);
        EXPECT_TRUE(SoundBoard::SetSounds(pMgr->GetSounds(), aError)) << aError;
        SdlAudio* pAudio = pBackend->GetAudio();
        EXPECT_NE(pAudio, nullptr);
        if (pAudio) {
            EXPECT_EQ(pAudio->GetRate(), 44100);
            EXPECT_EQ(pAudio->GetChannels(), 2);
        }
        {
            Munition aRockets(pMgr.get());
            SleepMs(50);
            aRockets.Start(Point(300, 440));
            EXPECT_EQ(aRockets.Count(), 1u) << "the rocket did not start";
            SleepMs(int32_t(rRocket.Milliseconds()) + 200);
        }
        Application::SetBackend(nullptr);
        pBackend.reset(); // closes the device, which flushes the file
        return ReadSamples(aOut);
    }

    std::string maDir;
};

TEST_F(SdlSoundTest, FiredRocketIsMixedAtTheVolumeAskedFor) {
    // The mixer scales by its level 0 to 128 with integer division; a device that wants another format
    // gets SDL's conversion, which may take a step or two off a sample.
    for (int32_t nVolume : {100, 50}) {
        Sound aRocket;
        const std::vector<int16_t> aOut = FireRocket(nVolume, false, aRocket);
        ASSERT_FALSE(aOut.empty()) << "volume " << nVolume << ": the disk driver wrote nothing";
        size_t nFirst = 0;
        while (nFirst < aOut.size() && aOut[nFirst] == 0)
            ++nFirst;
        ASSERT_LT(nFirst, aOut.size()) << "volume " << nVolume << ": the output is silent";
        nFirst -= nFirst % 2;
        // The rocket's first samples may be 0 themselves; line the output up with its first non-zero one.
        size_t nLead = 0;
        while (aRocket.Samples()[nLead] == 0)
            ++nLead;
        ASSERT_GE(nFirst / 2, nLead);
        const size_t nStart = nFirst - 2 * nLead;
        ASSERT_LE(nStart + 2 * aRocket.Samples().size(), aOut.size()) << "the output ends inside the rocket";
        const int32_t nMixVolume = nVolume * 128 / 100;
        int nOff = 0;
        for (size_t i = 0; i < aRocket.Samples().size(); ++i) {
            const int32_t nWant = int32_t(aRocket.Samples()[i]) * nMixVolume / 128;
            for (int c = 0; c < 2; ++c) {
                const int32_t nGot = aOut[nStart + 2 * i + size_t(c)];
                if (std::abs(nGot - nWant) > 2 && ++nOff <= 5)
                    ADD_FAILURE() << "volume " << nVolume << ", frame " << i << ", channel " << c
                                  << ": expected " << nWant << ", got " << nGot;
            }
        }
        EXPECT_EQ(nOff, 0) << "volume " << nVolume << ": samples off";
        // After the rocket, silence.
        for (size_t i = nStart + 2 * aRocket.Samples().size(); i < aOut.size(); ++i)
            ASSERT_EQ(aOut[i], 0) << "volume " << nVolume << ": sample " << i << " after the rocket";
    }
}

TEST_F(SdlSoundTest, MutedRocketLeavesTheOutputSilent) {
    Sound aRocket;
    const std::vector<int16_t> aOut = FireRocket(100, true, aRocket);
    // Nothing starts while muted, so the device, which opens with the first sound, is not even opened:
    // the disk driver wrote nothing.
    EXPECT_TRUE(aOut.empty()) << "the device ran while muted: " << aOut.size() << " samples";
    size_t nLoud = 0;
    for (int16_t n : aOut)
        nLoud += n != 0;
    EXPECT_EQ(nLoud, 0u);
}

TEST_F(SdlSoundTest, NoAudioDeviceIsOneReasonAndSilence) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    Sound aRocket;
    std::unique_ptr<ResMgr> pMgr = RocketOnlyPack(aRocket);
    ASSERT_NE(pMgr, nullptr);
    std::string aError;
    std::unique_ptr<SdlBackend> pBackend = SdlBackend::Create(SdlBackend::Options(), aError);
    ASSERT_NE(pBackend, nullptr) << aError;
    Application::SetBackend(pBackend.get());
    std::string aWhy;
    EXPECT_FALSE(SoundBoard::SetSounds(pMgr->GetSounds(), aWhy));
    EXPECT_EQ(aWhy.rfind("no audio device (", 0), 0u) << aWhy;
    EXPECT_EQ(aWhy.find('\n'), std::string::npos) << aWhy;
    EXPECT_EQ(pBackend->GetAudio(), nullptr);
    Munition aRockets(pMgr.get());
    aRockets.Start(Point(300, 440));
    EXPECT_EQ(aRockets.Count(), 1u) << "the game goes on without sound";
}

// The device opens with the first sound, not before, on the mixer's device thread (the sound asks and
// returns); it closes once sounds have been quiet for kQuietCloseMs (its thread stops waking the
// program), not before, and opens again for the next sound, which is then heard in full; nothing closes
// while a sound plays.
TEST_F(SdlSoundTest, QuietDeviceClosesAndTheNextSoundOpensItAgain) {
    const std::string aOut = maDir + "/reopened.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", aOut.c_str(), 1);
    std::map<uint16_t, Sound> aSounds;
    aSounds[1].aSamples.assign(4410, 1000); // 100 ms of one level
    std::string aWhy;
    std::unique_ptr<SdlAudio> pAudio = SdlAudio::Open(aSounds, aWhy);
    ASSERT_NE(pAudio, nullptr) << aWhy;
    EXPECT_FALSE(pAudio->IsDeviceOpen()) << "opened before the first sound";
    EXPECT_EQ(pAudio->CloseDueNs(), UINT64_MAX) << "nothing to close before the first sound";
    pAudio->Start(7); // no such sound: opens nothing
    EXPECT_FALSE(pAudio->WaitForDevice(true, 100)) << "a sound that is not there opened the device";
    const uint64_t nNow = SdlBackend::MonotonicNs();
    const uint64_t nQuietNs = SdlAudio::kQuietCloseMs * 1000000ull;

    pAudio->Start(1);
    ASSERT_TRUE(pAudio->WaitForDevice(true, 2000)) << "the first sound did not open the device within 2 s";
    const uint64_t nDue = pAudio->CloseDueNs();
    EXPECT_GE(nDue, nNow + 100000000ull + nQuietNs) << "counted from the end of the sound";
    EXPECT_LE(nDue, SdlBackend::MonotonicNs() + 100000000ull + nQuietNs)
        << "counted from the end of the sound";
    // Open until its time, closed soon after it.
    SleepMs(long((nDue - SdlBackend::MonotonicNs()) / 1000000ull) - 200);
    EXPECT_TRUE(pAudio->IsDeviceOpen()) << "closed before its time";
    EXPECT_TRUE(pAudio->WaitForDevice(false, 200 + 500)) << "still open 0.5 s after its time";
    EXPECT_GE(SdlBackend::MonotonicNs(), nDue) << "closed before its time";
    EXPECT_EQ(pAudio->CloseDueNs(), UINT64_MAX) << "nothing to wait for once closed";

    // The disk driver starts its file afresh when the device opens again: the file holds what was
    // played since.
    pAudio->Start(1);
    EXPECT_TRUE(pAudio->WaitForDevice(true, 2000)) << "the next sound did not open the device again";
    SleepMs(400);
    pAudio.reset();
    const std::vector<int16_t> aPlayed = ReadSamples(aOut);
    size_t nLoud = 0;
    for (int16_t n : aPlayed) {
        ASSERT_TRUE(n == 0 || n == 1000) << n;
        nLoud += n == 1000;
    }
    EXPECT_EQ(nLoud, 2u * 4410u) << "the whole sound, in both channels, after opening again";
}

// Two sounds: the device stays open until the longer one has ended and been quiet for the while, whichever
// started last. A short sound after a long one does not bring the closing forward; a long one after a
// short one puts it back.
TEST_F(SdlSoundTest, DeviceClosesAfterTheLongerOfTwoSounds) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (maDir + "/two.raw").c_str(), 1);
    std::map<uint16_t, Sound> aSounds;
    aSounds[1].aSamples.assign(44100, 1000); // 1000 ms
    aSounds[2].aSamples.assign(441, 1000);   // 10 ms
    const uint64_t nMsNs = 1000000ull;
    const uint64_t nQuietNs = SdlAudio::kQuietCloseMs * nMsNs;
    for (bool bLongFirst : {true, false}) {
        const char* pOrder = bLongFirst ? "long, then short" : "short, then long";
        std::string aWhy;
        std::unique_ptr<SdlAudio> pAudio = SdlAudio::Open(aSounds, aWhy);
        ASSERT_NE(pAudio, nullptr) << aWhy;
        const uint64_t nBefore = SdlBackend::MonotonicNs();
        pAudio->Start(bLongFirst ? 1 : 2);
        pAudio->Start(bLongFirst ? 2 : 1);
        ASSERT_TRUE(pAudio->WaitForDevice(true, 2000)) << pOrder << ": the device did not open within 2 s";
        const uint64_t nDue = pAudio->CloseDueNs();
        EXPECT_GE(nDue, nBefore + 1000 * nMsNs + nQuietNs)
            << pOrder << ": the closing is counted from the end of the 1000 ms sound";
        EXPECT_LE(nDue, SdlBackend::MonotonicNs() + 1000 * nMsNs + nQuietNs) << pOrder;
        if (!bLongFirst)
            continue;
        // Past the time the short sound alone would have closed the device: still open.
        SleepMs(long((nBefore + 10 * nMsNs + nQuietNs - SdlBackend::MonotonicNs()) / nMsNs) + 300);
        EXPECT_TRUE(pAudio->IsDeviceOpen()) << pOrder << ": closed while the long sound still counted";
    }
}

// A device that opened once and cannot be opened again when a sound comes after the quiet (the sound
// server gone): nothing is said (the game had sound; it may come back), the sounds right after do not
// ask the device again, and the first sound once kQuietCloseMs have passed opens it again.
TEST_F(SdlSoundTest, ADeviceGoneSinceIsAskedAgainOnlyAfterAWhile) {
    const std::string aFolder = maDir + "/out";
    ASSERT_EQ(mkdir(aFolder.c_str(), 0700), 0);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (aFolder + "/out.raw").c_str(), 1);
    std::map<uint16_t, Sound> aSounds;
    aSounds[1].aSamples.assign(441, 1000); // 10 ms
    std::string aWhy;
    std::unique_ptr<SdlAudio> pAudio = SdlAudio::Open(aSounds, aWhy);
    ASSERT_NE(pAudio, nullptr) << aWhy;
    pAudio->Start(1);
    ASSERT_TRUE(pAudio->WaitForDevice(true, 2000)) << "the first sound did not open the device within 2 s";
    ASSERT_TRUE(pAudio->WaitForDevice(false, SdlAudio::kQuietCloseMs + 1000)) << "not closed for quiet";

    // Gone: the disk driver's file cannot be made any more.
    std::system(("rm -rf '" + aFolder + "'").c_str());
    testing::internal::CaptureStderr();
    const uint64_t nFailedAt = SdlBackend::MonotonicNs();
    pAudio->Start(1);
    EXPECT_FALSE(pAudio->WaitForDevice(true, 300)) << "opened a device that is gone";
    // Back at once, but not asked again before its time.
    ASSERT_EQ(mkdir(aFolder.c_str(), 0700), 0);
    pAudio->Start(1);
    EXPECT_FALSE(pAudio->WaitForDevice(true, 500)) << "the device was asked again at the next sound";
    SleepMs(
        long((nFailedAt + SdlAudio::kQuietCloseMs * 1000000ull - SdlBackend::MonotonicNs()) / 1000000ull) +
        200);
    pAudio->Start(1);
    EXPECT_TRUE(pAudio->WaitForDevice(true, 2000)) << "the first sound after the while did not open it again";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a device that had opened once is not reported";
}

// A driver that starts but whose device cannot be opened (the disk driver with a file it cannot
// write): the mixer is made, the first sound says why in one line and the game plays on silently, and
// later sounds do not ask the device again.
TEST_F(SdlSoundTest, DeviceThatCannotOpenForTheFirstSoundIsOneLineAndSilence) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (maDir + "/no-such-folder/out.raw").c_str(), 1);
    std::map<uint16_t, Sound> aSounds;
    aSounds[1].aSamples.assign(441, 1000);
    std::string aWhy;
    std::unique_ptr<SdlAudio> pAudio = SdlAudio::Open(aSounds, aWhy);
    ASSERT_NE(pAudio, nullptr) << aWhy;
    testing::internal::CaptureStderr();
    pAudio->Start(1);
    EXPECT_FALSE(pAudio->WaitForDevice(true, 2000));
    const std::string aFirst = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(pAudio->IsDeviceOpen());
    EXPECT_EQ(aFirst.rfind("quorvan: no sound: no audio device (", 0), 0u) << aFirst;
    EXPECT_NE(aFirst.find("); the game plays silent\n"), std::string::npos) << aFirst;
    EXPECT_EQ(std::count(aFirst.begin(), aFirst.end(), '\n'), 1) << aFirst;
    // Even once a file could be written, the mixer stays silent: the device was not there at start.
    setenv("SDL_DISKAUDIOFILE", (maDir + "/later.raw").c_str(), 1);
    testing::internal::CaptureStderr();
    SleepMs(60);
    pAudio->Start(1);
    EXPECT_FALSE(pAudio->WaitForDevice(true, 200));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(pAudio->IsDeviceOpen());
    EXPECT_EQ(pAudio->CloseDueNs(), UINT64_MAX);
}

// The mixing itself, without a device: mono into both channels, stereo as it is, each voice scaled by
// the level with integer division and added with clipping; a start rewinds the voice.
TEST(SdlMixTest, VoicesMixScaledAndClipped) {
    std::map<uint16_t, Sound> aSounds;
    aSounds[1].aSamples = {1001, -1001, 30000, 7};
    aSounds[2].nChannels = 2;
    aSounds[2].aSamples = {5, -5, 10000, -30000};
    std::unique_ptr<SdlAudio> pMix = SdlAudio::WithoutDevice(aSounds);
    ASSERT_NE(pMix, nullptr);
    struct Case {
        const char* pWhat;
        int32_t nPercent;
        std::vector<uint16_t> aStarts;
        std::vector<int16_t> aWant; // 5 stereo frames
    };
    const Case aCases[] = {
        {"nothing started", 100, {}, std::vector<int16_t>(10, 0)},
        {"mono at full level", 100, {1}, {1001, 1001, -1001, -1001, 30000, 30000, 7, 7, 0, 0}},
        {"mono at half level, towards zero", 50, {1}, {500, 500, -500, -500, 15000, 15000, 3, 3, 0, 0}},
        {"stereo as it is", 100, {2}, {5, -5, 10000, -30000, 0, 0, 0, 0, 0, 0}},
        {"both mixed", 100, {1, 2}, {1006, 996, 8999, -31001, 30000, 30000, 7, 7, 0, 0}},
        {"level 0 plays silence", 0, {1}, std::vector<int16_t>(10, 0)},
    };
    for (const Case& r : aCases) {
        pMix->SetLevel(r.nPercent);
        for (uint16_t nId : r.aStarts)
            pMix->Start(nId);
        pMix->Start(99); // no such sound: ignored
        std::vector<int16_t> aOut(10, 0);
        pMix->MixInto(aOut.data(), 5);
        EXPECT_EQ(aOut, r.aWant) << r.pWhat;
        // Every voice has ended: the next buffer is silent.
        std::vector<int16_t> aAfter(10, 0);
        pMix->MixInto(aAfter.data(), 5);
        EXPECT_EQ(aAfter, std::vector<int16_t>(10, 0)) << r.pWhat << ": after the end";
    }
    // Clipping at the top: two loud voices.
    aSounds[3].aSamples = {30000};
    aSounds[4].aSamples = {30000};
    pMix = SdlAudio::WithoutDevice(aSounds);
    pMix->Start(3);
    pMix->Start(4);
    std::vector<int16_t> aLoud(2, 0);
    pMix->MixInto(aLoud.data(), 1);
    EXPECT_EQ(aLoud, (std::vector<int16_t>{32767, 32767}));
}

TEST(SdlMixTest, StartAgainRewindsAndOtherRatesAreConverted) {
    std::map<uint16_t, Sound> aSounds;
    aSounds[1].aSamples = {1, 2, 3, 4};
    aSounds[2].nRate = 22050;
    aSounds[2].aSamples.assign(2205, 1000); // 100 ms
    std::unique_ptr<SdlAudio> pMix = SdlAudio::WithoutDevice(aSounds);
    pMix->Start(1);
    std::vector<int16_t> aOut(4, 0);
    pMix->MixInto(aOut.data(), 2);
    EXPECT_EQ(aOut, (std::vector<int16_t>{1, 1, 2, 2}));
    pMix->Start(1); // starts over
    aOut.assign(4, 0);
    pMix->MixInto(aOut.data(), 2);
    EXPECT_EQ(aOut, (std::vector<int16_t>{1, 1, 2, 2}));
    // The half-rate sound lasts as long at the mixer's rate: about 4410 frames of it.
    pMix->Start(2);
    std::vector<int16_t> aLong(2 * 8820, 0);
    pMix->MixInto(aLong.data(), 8820);
    size_t nFrames = 0;
    while (nFrames < 8820 && aLong[2 * nFrames] != 0)
        ++nFrames;
    EXPECT_NEAR(double(nFrames), 4410.0, 20.0);
    EXPECT_NEAR(aLong[2 * 2000], 1000, 2);
}

} // namespace
