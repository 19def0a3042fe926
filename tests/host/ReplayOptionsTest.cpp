// The command line of replays: what --record, --replay and --shot-every take, and every pair of options
// that does not go with them.
#include <gtest/gtest.h>

#include "host/Options.h"

namespace {

// Feeds argument lists straight to ParseOptions and checks its two outcomes: the filled Options of
// an accepted list and the exact error text of a refused one. Both tests walk a table, and each
// row gets a fresh Options and error string, so nothing carries over from row to row. In the
// accepted rows an empty file name or a shot count of 0 means that the option was not given.
TEST(ReplayOptions, AcceptedLines) {
    const struct {
        std::vector<std::string> aArgs;
        Options::Mode eMode;
        std::string aRecord, aReplay;
        uint32_t nShotEvery;
    } kCases[] = {
        {{"--record", "game.journal"}, Options::Mode::Play, "game.journal", "", 0},
        {{"--record=g", "--scale", "2", "--mute"}, Options::Mode::Play, "g", "", 0},
        {{"--replay", "g"}, Options::Mode::Play, "", "g", 0},
        {{"--replay", "g", "--fullscreen", "--resources", "pack"}, Options::Mode::Play, "", "g", 0},
        {{"--headless", "--replay", "g"}, Options::Mode::Headless, "", "g", 0},
        {{"--headless", "--replay", "g", "--out", "o", "--trace", "--sound-log"},
         Options::Mode::Headless,
         "",
         "g",
         0},
        // Both ends of the shot count.
        {{"--headless", "--replay", "g", "--shot-every", "1"}, Options::Mode::Headless, "", "g", 1},
        {{"--headless", "--replay", "g", "--shot-every=1000000"}, Options::Mode::Headless, "", "g", 1000000},
    };
    for (const auto& c : kCases) {
        Options aOptions;
        std::string aError;
        std::string aLine;
        // Joined only for the failure messages; the parser gets the list itself.
        for (const std::string& s : c.aArgs)
            aLine += s + " ";
        // A refused row ends the whole test here, while a wrong field below still lets the later
        // rows run.
        ASSERT_TRUE(ParseOptions(c.aArgs, aOptions, aError)) << aLine << ": " << aError;
        // --replay by itself leaves the mode at Play; only the rows with --headless expect
        // Headless.
        EXPECT_EQ(aOptions.eMode, c.eMode) << aLine;
        EXPECT_EQ(aOptions.aRecord, c.aRecord) << aLine;
        EXPECT_EQ(aOptions.aReplay, c.aReplay) << aLine;
        // 0 is a count that the option itself refuses, so here it can only mean that --shot-every
        // was left out.
        EXPECT_EQ(aOptions.nShotEvery, c.nShotEvery) << aLine;
    }
}

// Some rows break more than one rule, so the table also fixes which one is reported: --record
// beside both --headless and --replay is refused for --headless, and a lone --shot-every asks for
// --headless before --replay.
TEST(ReplayOptions, RefusedLinesSayWhy) {
    const struct {
        std::vector<std::string> aArgs;
        std::string aError;
    } kCases[] = {
        {{"--record"}, "--record needs an argument FILE"},
        {{"--replay", ""}, "--replay needs a non-empty FILE"},
        {{"--record", "a", "--replay", "b"}, "--record does not go with --replay"},
        {{"--headless", "--replay", "b", "--record", "a"}, "--record does not go with --headless"},
        {{"--headless", "--script", "s", "--record", "a"}, "--record does not go with --headless"},
        {{"--headless", "--script", "s", "--replay", "b"}, "--script does not go with --replay"},
        {{"--headless"}, "--headless needs --script FILE or --replay FILE"},
        {{"--replay", "b", "--shot-every", "5"}, "--shot-every needs --headless"},
        {{"--shot-every", "5"}, "--shot-every needs --headless"},
        {{"--headless", "--script", "s", "--shot-every", "5"}, "--shot-every needs --replay"},
        {{"--headless", "--replay", "b", "--shot-every", "0"},
         "bad count '0' for --shot-every (1 to 1000000)"},
        {{"--headless", "--replay", "b", "--shot-every", "1000001"},
         "bad count '1000001' for --shot-every (1 to 1000000)"},
        {{"--headless", "--replay", "b", "--shot-every", "-1"},
         "bad count '-1' for --shot-every (1 to 1000000)"},
        {{"--replay", "b", "--lang", "de"}, "--lang does not go with --replay (the recording's plays)"},
        {{"--headless", "--replay", "b", "--clock", "10:00:00"},
         "--clock does not go with --replay (the recording's plays)"},
        {{"--check-resources", "--record", "a"}, "--record does not go with --check-resources"},
        {{"--check-resources", "--replay", "b"}, "--replay does not go with --check-resources"},
        {{"--record", "a", "--record", "b"}, "--record given twice"},
    };
    for (const auto& c : kCases) {
        Options aOptions;
        std::string aError;
        EXPECT_FALSE(ParseOptions(c.aArgs, aOptions, aError)) << c.aError;
        // The whole text is compared, limits included: 0 and 1000001 lie one step outside the
        // accepted 1 and 1000000.
        EXPECT_EQ(aError, c.aError);
    }
}

} // namespace
