// The settings file: what a line may say (each limit at both sides), a broken or unreadable file
// ignored with one line, the file written whole into a folder made for it, the command line over the
// settings, and the volume's decibel scale.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/Settings.h"
#include "toolkit/VolumeScale.h"

namespace fs = std::filesystem;

namespace {

// Follows the settings from text to a running game and back: parsing and formatting, loading and
// saving, the path found from the environment, the command line laid over them, and what is kept
// when a game ends. A setting can be unset, which is not the same as off or 0, and many checks
// compare the formatted text because an unset one is missing there. Tests that write files work in
// the fixture's temporary folder, made in SetUp and removed in TearDown. The test of the path
// changes the process environment and puts it back.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char aTemplate[] = "/tmp/quorvan-settings-XXXXXX";
        ASSERT_NE(mkdtemp(aTemplate), nullptr);
        // Resolves links, so that a /tmp which is itself a link does not leave one in the root.
        maRoot = fs::canonical(aTemplate);
    }
    // Runs even when an ASSERT ended the test early. If SetUp failed before maRoot was set, the
    // path is empty and there is nothing to remove.
    void TearDown() override { fs::remove_all(maRoot); }
    static void Write(const fs::path& rFile, const std::string& rText) {
        // The stream is a temporary, so the file is flushed and closed when this statement ends,
        // before a test loads it.
        std::ofstream(rFile, std::ios::binary) << rText;
    }
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    static std::string Read(const fs::path& rFile) {
        std::ifstream aIn(rFile, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(aIn), std::istreambuf_iterator<char>());
    }
    fs::path maRoot;
};

// One line, whether it is taken and what it sets (as the file's text of that setting).
struct LineCase {
    // Without the newline, which the loop adds.
    const char* pLine;
    const char* pWhy; // "" when taken
    // Left empty for a refused line, where it is not looked at.
    const char* pFormatted;
};

// Values are taken to the letter: a second space or a carriage return belongs to the value and
// spoils it, and 0100 is refused though it would read as 100. "mute" without a space has no value
// at all, while "volume " has an empty one, which gives a different message. Bytes that are not
// printable ASCII are shown as hex, so the carriage return appears as \x0D.
TEST(SettingsParse, EachSettingAtItsLimits) {
    const LineCase kCases[] = {
        {"mute yes", "", "mute yes\n"},
        {"mute no", "", "mute no\n"},
        {"mute Yes", "1: bad value 'Yes' for mute (yes or no)", ""},
        {"mute", "1: 'mute' has no value (NAME VALUE)", ""},
        {"mute  yes", "1: bad value ' yes' for mute (yes or no)", ""},
        {"fullscreen yes", "", "fullscreen yes\n"},
        {"fullscreen 1", "1: bad value '1' for fullscreen (yes or no)", ""},
        {"volume 0", "", "volume 0\n"},
        {"volume 100", "", "volume 100\n"},
        {"volume 101", "1: bad volume '101' (0 to 100)", ""},
        {"volume -1", "1: bad volume '-1' (0 to 100)", ""},
        {"volume 0100", "1: bad volume '0100' (0 to 100)", ""},
        {"volume ", "1: bad volume '' (0 to 100)", ""},
        {"scale 0", "", "scale 0\n"},
        {"scale 16", "", "scale 16\n"},
        {"scale 17", "1: bad scale '17' (0 to 16)", ""},
        {"language pt_BR", "", "language pt_BR\n"},
        {"language de", "", "language de\n"},
        {"language d\xC3\xA9", "1: bad language 'd\\xC3\\xA9' (en, de, pt_BR, ...)", ""},
        {"sound on", "1: unknown setting 'sound'", ""},
        {"volume 50\r", "1: bad volume '50\\x0D' (0 to 100)", ""},
    };
    for (const LineCase& c : kCases) {
        Settings aSettings;
        std::string aWhy;
        const bool bTaken = ParseSettings(std::string(c.pLine) + "\n", aSettings, aWhy);
        // The expected reason doubles as the expected result: an empty one starts with its
        // terminator, which means taken.
        EXPECT_EQ(bTaken, *c.pWhy == '\0') << c.pLine;
        EXPECT_EQ(aWhy, c.pWhy) << c.pLine;
        if (bTaken) {
            const std::string aText = FormatSettings(aSettings);
            // Cuts off the comment line that FormatSettings writes first. What is left must be
            // this one setting, so the check also shows that unset settings are not written.
            EXPECT_EQ(aText.substr(aText.find('\n') + 1), c.pFormatted) << c.pLine;
        }
    }
}

TEST(SettingsParse, CommentsBlankLinesAndTheLineOfTheFault) {
    Settings aSettings;
    std::string aWhy;
    ASSERT_TRUE(ParseSettings("# mine\n\nvolume 40\nlanguage de", aSettings, aWhy)) << aWhy;
    EXPECT_EQ(aSettings.nVolume, 40);
    EXPECT_EQ(aSettings.aLang, "de") << "the last line needs no newline";
    EXPECT_FALSE(aSettings.bMute.has_value()) << "left out is not set";

    // Parsed into the Settings that the first text filled, so that a change made before the
    // failure would show.
    EXPECT_FALSE(ParseSettings("# mine\nvolume 40\n\nvolume 50\n", aSettings, aWhy));
    EXPECT_EQ(aWhy, "4: volume given twice");
    EXPECT_EQ(aSettings.nVolume, 40) << "a broken text changes nothing";
}

TEST(SettingsParse, WhatIsWrittenReadsBackTheSame) {
    Settings aAll;
    aAll.bMute = true;
    aAll.nVolume = 70;
    aAll.nScale = 2;
    // Set to off, not left unset: it has to be written as "no" and come back as a value.
    aAll.bFullscreen = false;
    aAll.aLang = "pt_BR";
    Settings aBack;
    std::string aWhy;
    ASSERT_TRUE(ParseSettings(FormatSettings(aAll), aBack, aWhy)) << aWhy;
    // Comparing the texts covers all five settings at once. The fields checked below guard against
    // a setting that is missing from both texts.
    EXPECT_EQ(FormatSettings(aBack), FormatSettings(aAll));
    EXPECT_EQ(aBack.aLang, "pt_BR");
    EXPECT_EQ(aBack.bFullscreen, false);
}

TEST_F(SettingsTest, ABrokenOrUnreadableFileIsIgnoredWithOneLine) {
    std::string aNote;
    EXPECT_FALSE(LoadSettings((maRoot / "none").string(), aNote).nVolume.has_value());
    EXPECT_EQ(aNote, "") << "no file yet is no fault";

    Write(maRoot / "broken", "volume 30\nscale 99\n");
    const Settings aBroken = LoadSettings((maRoot / "broken").string(), aNote);
    EXPECT_FALSE(aBroken.nVolume.has_value()) << "a broken file is ignored whole";
    // The parser's reason already starts with the line number; with the path and a colon in front
    // it reads PATH:2: and then the fault.
    EXPECT_EQ(aNote, (maRoot / "broken").string() + ":2: bad scale '99' (0 to 16)");

    fs::create_directory(maRoot / "folder");
    LoadSettings((maRoot / "folder").string(), aNote);
    EXPECT_EQ(aNote, (maRoot / "folder").string() + ": not a file");

    // A plain open of a pipe for reading waits for a writer, so a loader that did not look at the
    // file type first could hang here.
    ASSERT_EQ(mkfifo((maRoot / "fifo").c_str(), 0600), 0);
    LoadSettings((maRoot / "fifo").string(), aNote); // returns at once, nobody writes the pipe
    EXPECT_EQ(aNote, (maRoot / "fifo").string() + ": not a file");

    // The size limit at both sides, in a comment of multi-byte letters.
    std::string aComment = "#";
    // The setting with its two newlines takes 11 bytes, which leaves 4085 of the 4096 for the
    // comment. From the single '#' it grows by two bytes a letter and stops at 4083, since 4083 +
    // 2 is no longer below 4085.
    while (aComment.size() + 2 < kMaxSettingsBytes - std::string("\nvolume 20\n").size())
        aComment += "\xC3\xA4";
    // Only ever lengthens the comment, here by two '#', so no letter is cut in half.
    aComment.resize(kMaxSettingsBytes - std::string("\nvolume 20\n").size(), '#');
    Write(maRoot / "full", aComment + "\nvolume 20\n");
    ASSERT_EQ(fs::file_size(maRoot / "full"), kMaxSettingsBytes);
    EXPECT_EQ(LoadSettings((maRoot / "full").string(), aNote).nVolume, 20) << aNote;
    EXPECT_EQ(aNote, "");
    // One '#' more makes 4097 bytes, the first size past the limit, with the setting itself
    // unchanged.
    Write(maRoot / "over", aComment + "#\nvolume 20\n");
    EXPECT_FALSE(LoadSettings((maRoot / "over").string(), aNote).nVolume.has_value());
    EXPECT_EQ(aNote, (maRoot / "over").string() + ": longer than 4096 bytes");
}

TEST_F(SettingsTest, SavingMakesTheFolderAndReplacesTheFileWhole) {
    // Neither config nor config/quorvan exists yet, so saving has to make both.
    const fs::path aFile = maRoot / "config" / "quorvan" / "settings";
    Settings aSettings;
    aSettings.nVolume = 60;
    std::string aWhy;
    ASSERT_TRUE(SaveSettings(aFile.string(), aSettings, aWhy)) << aWhy;
    // The mask keeps the nine access bits, which must be 0700: the new folder is closed to group
    // and others.
    EXPECT_EQ(fs::status(aFile.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
    // The second save meets a folder and a file that are already there.
    aSettings.bMute = true;
    ASSERT_TRUE(SaveSettings(aFile.string(), aSettings, aWhy)) << aWhy;
    std::string aNote;
    const Settings aBack = LoadSettings(aFile.string(), aNote);
    EXPECT_EQ(aNote, "");
    EXPECT_EQ(aBack.nVolume, 60);
    EXPECT_EQ(aBack.bMute, true);
    // Counts the folder's entries; a temporary file left by either save would make it more than
    // one.
    EXPECT_EQ(std::distance(fs::directory_iterator(aFile.parent_path()), fs::directory_iterator()), 1)
        << "no piece left beside the file";

    // A file where the folder should be: refused with the reason, nothing written.
    Write(maRoot / "blocked", "x");
    // "blocked" is a file, so no folder can be made below it. The message names the folder that
    // could not be made, not the file in its way.
    EXPECT_FALSE(SaveSettings((maRoot / "blocked" / "quorvan" / "settings").string(), aSettings, aWhy));
    EXPECT_EQ(aWhy,
              "cannot make the folder " + (maRoot / "blocked" / "quorvan").string() + ": Not a directory");
    EXPECT_EQ(Read(maRoot / "blocked"), "x");
}

TEST(SettingsPlace, ConfigHomeThenHome) {
    const char* pOldConfig = std::getenv("XDG_CONFIG_HOME");
    const char* pOldHome = std::getenv("HOME");
    // Copied at once, because the pointers from getenv may no longer hold the old text after
    // setenv or unsetenv.
    const std::string aOldConfig = pOldConfig ? pOldConfig : "", aOldHome = pOldHome ? pOldHome : "";
    const struct {
        const char* pConfig; // null: unset
        const char* pHome;
        const char* pPath;
    } kCases[] = {
        {"/c", "/h", "/c/quorvan/settings"},
        {nullptr, "/h", "/h/.config/quorvan/settings"},
        {"", "/h", "/h/.config/quorvan/settings"},
        {"relative", "/h", "/h/.config/quorvan/settings"}, // not an absolute path: not used
        {nullptr, nullptr, ""},
        {nullptr, "home", ""},
    };
    for (const auto& c : kCases) {
        // The last argument 1 makes setenv overwrite; with 0 the value of the row before would
        // stay.
        c.pConfig ? setenv("XDG_CONFIG_HOME", c.pConfig, 1) : unsetenv("XDG_CONFIG_HOME");
        c.pHome ? setenv("HOME", c.pHome, 1) : unsetenv("HOME");
        // XDG_CONFIG_HOME counts only as an absolute path, otherwise .config below HOME is used.
        // HOME has to be absolute too: "home" gives an empty path, as does no HOME at all.
        EXPECT_EQ(SettingsPath(), c.pPath)
            << (c.pConfig ? c.pConfig : "(unset)") << ", " << (c.pHome ? c.pHome : "(unset)");
    }
    // The old pointers are only tested for null here. That tells a variable that was unset from
    // one that was empty, which the copies cannot do.
    pOldConfig ? setenv("XDG_CONFIG_HOME", aOldConfig.c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
    pOldHome ? setenv("HOME", aOldHome.c_str(), 1) : unsetenv("HOME");
}

TEST(SettingsApply, TheCommandLineWinsForItsRun) {
    Settings aSettings;
    aSettings.bMute = true;
    aSettings.nVolume = 30;
    aSettings.nScale = 3;
    aSettings.bFullscreen = true;
    aSettings.aLang = "de";
    const struct {
        std::vector<std::string> aArgs;
        bool bMute;
        int32_t nVolume;
        uint32_t nScale;
        bool bFullscreen;
        const char* pLang;
    } kCases[] = {
        {{}, true, 30, 3, true, "de"},
        {{"--volume", "80"}, true, 80, 3, true, "de"},
        {{"--volume=0"}, true, 0, 3, true, "de"},
        {{"--scale", "0", "--lang", "en"}, true, 30, 0, true, "en"},
        {{"--mute", "--fullscreen"}, true, 30, 3, true, "de"},
    };
    for (const auto& c : kCases) {
        Options aOptions;
        std::string aError;
        ASSERT_TRUE(ParseOptions(c.aArgs, aOptions, aError)) << aError;
        // Needs the arguments beside the parsed options: a volume of 100 in Options may have been
        // asked for or may be the default, and only an option really given may beat the setting.
        ApplySettings(aSettings, c.aArgs, aOptions);
        const std::string aArgs = ::testing::PrintToString(c.aArgs);
        EXPECT_EQ(aOptions.bMute, c.bMute) << aArgs;
        EXPECT_EQ(aOptions.nVolume, c.nVolume) << aArgs;
        EXPECT_EQ(aOptions.nScale, c.nScale) << aArgs;
        EXPECT_EQ(aOptions.bFullscreen, c.bFullscreen) << aArgs;
        EXPECT_EQ(aOptions.aLang, c.pLang) << aArgs;
    }
    Options aPlain;
    // Nothing is set and nothing was given, so Options has to keep its starting values.
    ApplySettings(Settings(), {}, aPlain);
    EXPECT_EQ(aPlain.nVolume, 100) << "no settings: the defaults";
    EXPECT_EQ(aPlain.aLang, "");
}

// The switches the other way round: settings that say off lose to --mute and --fullscreen, each alone
// and both, and a setting left in force beside the option given.
TEST(SettingsApply, SwitchesOnTheCommandLineWinOverSettingsThatSayOff) {
    Settings aOff;
    aOff.bMute = false;
    aOff.bFullscreen = false;
    const struct {
        std::vector<std::string> aArgs;
        bool bMute, bFullscreen;
    } kCases[] = {
        {{}, false, false},
        {{"--mute"}, true, false},
        {{"--fullscreen"}, false, true},
        {{"--mute", "--fullscreen"}, true, true},
    };
    // The rows are all four combinations of the two switches, so one that touched the other's
    // field would show.
    for (const auto& c : kCases) {
        Options aOptions;
        std::string aError;
        ASSERT_TRUE(ParseOptions(c.aArgs, aOptions, aError)) << aError;
        ApplySettings(aOff, c.aArgs, aOptions);
        const std::string aArgs = ::testing::PrintToString(c.aArgs);
        EXPECT_EQ(aOptions.bMute, c.bMute) << "mute with " << aArgs;
        EXPECT_EQ(aOptions.bFullscreen, c.bFullscreen) << "fullscreen with " << aArgs;
    }
}

// Three decibels less is a factor of about 0.708, so 90 gives 71%, 80 gives 50% and 50, at 15
// decibels down, gives 17.8, rounded to 18. Volume 0 stands outside this scale: 30 decibels down
// would still be 3%, but it has to be silent.
TEST(VolumeScale, StepsOfTenAreThreeDecibels) {
    const struct {
        int32_t nVolume, nPercent;
    } kSteps[] = {{100, 100}, {90, 71}, {80, 50}, {70, 35}, {60, 25}, {50, 18},
                  {40, 13},   {30, 9},  {20, 6},  {10, 4},  {1, 3},   {0, 0}};
    for (const auto& c : kSteps) {
        EXPECT_EQ(AmplitudeOfVolume(c.nVolume), c.nPercent) << "volume " << c.nVolume;
        // The way back is checked only for whole steps, since rounding to whole percents lets
        // neighbouring low volumes share one value: on this scale 1 and 2 both come to 3%.
        if (c.nVolume % kVolumeStep == 0) {
            EXPECT_EQ(VolumeOfAmplitude(c.nPercent), c.nVolume) << "back from " << c.nPercent << "%";
        }
    }
    // Volumes outside 0 to 100 are treated as the nearer end.
    EXPECT_EQ(AmplitudeOfVolume(101), 100);
    EXPECT_EQ(AmplitudeOfVolume(-1), 0);
}

// A step goes to the next multiple of ten beyond the current volume, not ten away from it: 95 goes
// down to 90, and 90 to 80. It stops at 0 and 100.
TEST(VolumeScale, TheKeysStepToTheNextTen) {
    const struct {
        int32_t nFrom;
        bool bUp;
        int32_t nTo;
    } kCases[] = {{100, false, 90}, {95, false, 90}, {90, false, 80}, {10, false, 0},  {0, false, 0},
                  {3, false, 0},    {0, true, 10},   {5, true, 10},   {95, true, 100}, {100, true, 100}};
    for (const auto& c : kCases)
        EXPECT_EQ(SteppedVolume(c.nFrom, c.bUp), c.nTo) << c.nFrom << (c.bUp ? " up" : " down");
}

} // namespace

namespace {

TEST(SettingsEnded, WhatThePlayerChangedIsKeptAndTheCommandLineIsNot) {
    KeptSettings aKept;
    aKept.aPath = "/unused";
    // Mute and language stay unset, so they may appear in the text only when the game itself
    // changed them.
    aKept.aRead.nScale = 3;
    aKept.aRead.nVolume = 70;
    aKept.aRead.bFullscreen = false;
    const struct {
        std::vector<std::string> aArgs;
        bool bMuted;
        // A percentage, not a volume: EndedSettings has to turn 13 back into 40 before it is
        // written.
        int32_t nAmplitude; // as the sound board ended
        bool bFullscreen;
        const char* pText; // the file's text after its comment line
    } kCases[] = {
        // Nothing changed in the game: what was read, whatever the command line said.
        {{}, false, AmplitudeOfVolume(70), false, "volume 70\nscale 3\nfullscreen no\n"},
        {{"--volume", "55", "--scale", "2", "--lang", "de", "--mute", "--fullscreen"},
         true,
         AmplitudeOfVolume(55),
         true,
         "volume 70\nscale 3\nfullscreen no\n"},
        // M, the volume keys, F11: kept.
        {{}, true, AmplitudeOfVolume(40), true, "mute yes\nvolume 40\nscale 3\nfullscreen yes\n"},
        {{"--volume", "55"}, false, AmplitudeOfVolume(50), false, "volume 50\nscale 3\nfullscreen no\n"},
        {{"--mute"}, false, AmplitudeOfVolume(70), false, "mute no\nvolume 70\nscale 3\nfullscreen no\n"},
        {{"--fullscreen"}, false, AmplitudeOfVolume(70), false, "volume 70\nscale 3\nfullscreen no\n"},
        {{}, false, 0, false, "volume 0\nscale 3\nfullscreen no\n"},
    };
    for (const auto& c : kCases) {
        Options aOptions;
        std::string aError;
        ASSERT_TRUE(ParseOptions(c.aArgs, aOptions, aError)) << aError;
        aKept.aArgs = c.aArgs;
        // Makes the options the game started with, which EndedSettings needs as its point of
        // comparison.
        ApplySettings(aKept.aRead, c.aArgs, aOptions);
        // The end is measured against the start, not against the file. Started with --volume 55
        // and ended there, nothing changed and the 70 that was read stays; ended at 50, the player
        // moved it and 50 is kept. Started with --mute and ended with sound, "mute no" is written
        // though the file had no mute line.
        const std::string aText =
            FormatSettings(EndedSettings(aKept, aOptions, c.bMuted, c.nAmplitude, c.bFullscreen));
        EXPECT_EQ(aText.substr(aText.find('\n') + 1), c.pText) << ::testing::PrintToString(c.aArgs);
    }
}

TEST(SettingsEnded, OnlyAGameInAWindowReadsOrKeepsThem) {
    for (const std::vector<std::string>& rArgs : std::vector<std::vector<std::string>>{
             {"--headless", "--script", "x"}, {"--check-resources"}, {"--help"}}) {
        Options aOptions;
        std::string aError;
        ASSERT_TRUE(ParseOptions(rArgs, aOptions, aError)) << aError;
        // An empty path marks a run without a settings file; SettingsPath gives the same value
        // when it finds no place for one.
        EXPECT_EQ(ReadKeptSettings(rArgs, aOptions).aPath, "") << ::testing::PrintToString(rArgs);
    }
}

} // namespace
