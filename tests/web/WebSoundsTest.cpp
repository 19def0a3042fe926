// The page's sounds, made at load from the pack's effect text by the same synthesiser as the desktop
// pack's WAV files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/web/WebSounds.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, so a caller that compares contents has to
// rule out the empty case itself.
std::string Slurp(const fs::path& rPath) {
    std::ifstream aIn(rPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(aIn), std::istreambuf_iterator<char>());
}

// The temporary stream is closed at the end of the statement, so the text is in the file before
// the next statement runs.
void Put(const fs::path& rPath, const std::string& rText) {
    std::ofstream(rPath, std::ios::binary) << rText;
}

class WebSounds : public ::testing::Test {
protected:
    void SetUp() override {
        maDir = fs::temp_directory_path() /
                ("quorvan-websounds-" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that ended before TearDown leaves its folder behind, and a WAV left in it would be
        // kept and not made again, which would change the counts.
        fs::remove_all(maDir);
        fs::create_directories(maDir);
    }
    void TearDown() override { fs::remove_all(maDir); }
    fs::path maDir;
};

} // namespace

TEST_F(WebSounds, EveryEffectIsTheDesktopPacksWavToTheByte) {
    const fs::path aSources = fs::path(QUORVAN_SOURCE_DIR) / "resources/default/sound";
    int nEffects = 0;
    for (const auto& rEntry : fs::directory_iterator(aSources)) {
        if (rEntry.path().extension() == ".sfx") {
            // Only the effect texts are copied, so every WAV compared below was made by
            // MakePackSounds in this run.
            fs::copy_file(rEntry.path(), maDir / rEntry.path().filename());
            ++nEffects;
        }
    }
    // Without an effect both loops would check nothing and the test would pass.
    ASSERT_GT(nEffects, 0);
    std::vector<std::string> aErrors;
    EXPECT_EQ(MakePackSounds(maDir.string(), aErrors), nEffects);
    EXPECT_TRUE(aErrors.empty()) << aErrors.front();
    for (const auto& rEntry : fs::directory_iterator(aSources)) {
        if (rEntry.path().extension() != ".sfx")
            continue;
        const fs::path aName = fs::path(rEntry.path().filename()).replace_extension(".wav");
        const std::string aDesktop = Slurp(fs::path(QUORVAN_PACK_DIR) / aName);
        // Two missing files would both read as empty and compare equal.
        ASSERT_FALSE(aDesktop.empty()) << aName;
        // Compared inside EXPECT_TRUE, since EXPECT_EQ would print the binary contents of both
        // files on a mismatch.
        EXPECT_TRUE(Slurp(maDir / aName) == aDesktop) << aName << " differs from the desktop pack's";
    }
}

TEST_F(WebSounds, ABrokenEffectIsNamedByLineAndMakesNoWav) {
    Put(maDir / "good.sfx", "wave square\nfreq 440\nlength 20\n");
    // The first three lines are those of good.sfx; the fourth is the broken one, hence the 4 in
    // the expected message.
    Put(maDir / "bad.sfx", "wave square\nfreq 440\nlength 20\nwobble 3\n");
    std::vector<std::string> aErrors;
    EXPECT_EQ(MakePackSounds(maDir.string(), aErrors), 1);
    ASSERT_FALSE(aErrors.empty());
    EXPECT_NE(aErrors.front().find("bad.sfx:4: "), std::string::npos) << aErrors.front();
    EXPECT_FALSE(fs::exists(maDir / "bad.wav"));
    // 20 ms at 44100 Hz, mono, 16 bits, after the 44-byte header.
    EXPECT_EQ(fs::file_size(maDir / "good.wav"), 44u + 2u * 882u);
}

TEST_F(WebSounds, AWavThatIsThereAlreadyIsKept) {
    Put(maDir / "a.sfx", "wave noise\nfreq 2000\nlength 10\n");
    // Plain text stands in for the WAV, so that any rewriting would show.
    Put(maDir / "a.wav", "the pack's own");
    std::vector<std::string> aErrors;
    EXPECT_EQ(MakePackSounds(maDir.string(), aErrors), 0);
    EXPECT_TRUE(aErrors.empty());
    EXPECT_EQ(Slurp(maDir / "a.wav"), "the pack's own");
}

TEST_F(WebSounds, AFolderThatIsNotThereIsOneError) {
    std::vector<std::string> aErrors;
    EXPECT_EQ(MakePackSounds((maDir / "none").string(), aErrors), 0);
    ASSERT_EQ(aErrors.size(), 1u);
    EXPECT_NE(aErrors.front().find("none: cannot be listed"), std::string::npos) << aErrors.front();
}
