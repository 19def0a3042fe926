// Every option in each way the program runs: a window (play or watch a replay), a headless script, a
// headless replay, the pack check. Each option is added to the shortest command line of each way; it is
// taken or refused with the one reason that names the pair, and every option the help text lists has its
// row in every way. --help and --version win over everything else on the line.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/Options.h"

namespace {

// Every option with a value it accepts.
const std::map<std::string, std::vector<std::string>>& AllOptions() {
    static const std::map<std::string, std::vector<std::string>> k = {
        {"--resources", {"--resources", "pack"}},
        {"--lang", {"--lang", "de"}},
        {"--scale", {"--scale", "2"}},
        {"--fullscreen", {"--fullscreen"}},
        {"--mute", {"--mute"}},
        {"--volume", {"--volume", "50"}},
        {"--record", {"--record", "r.journal"}},
        {"--replay", {"--replay", "p.journal"}},
        {"--headless", {"--headless"}},
        {"--script", {"--script", "s"}},
        {"--out", {"--out", "o"}},
        {"--trace", {"--trace"}},
        {"--clock", {"--clock", "10:00:00"}},
        {"--sound-log", {"--sound-log"}},
        {"--shot-every", {"--shot-every", "5"}},
        {"--check-resources", {"--check-resources"}},
        {"--version", {"--version"}},
        {"--help", {"--help"}},
    };
    return k;
}

std::string Line(const std::vector<std::string>& rArgs) {
    std::string a;
    for (const std::string& r : rArgs)
        a += (a.empty() ? "" : " ") + r;
    return a;
}

// The options the help text names ("  --name ..." lines of its option list).
std::set<std::string> OptionsOfTheHelp() {
    std::set<std::string> a;
    const std::string aHelp = GetHelpText();
    size_t nAt = 0;
    while ((nAt = aHelp.find("\n  --", nAt)) != std::string::npos) {
        nAt += 3;
        const size_t nEnd = aHelp.find_first_of(" \n", nAt);
        a.insert(aHelp.substr(nAt, nEnd - nAt));
    }
    return a;
}

struct Way {
    const char* pName;
    std::vector<std::string> aBase; // the shortest line of this way
    Options::Mode eMode;
    // Each option that does not go with this way, and the line's refusal; every other option is taken
    // (an option the base line holds already is refused as given twice), in this way or in the one the
    // option itself chooses (--headless, --check-resources).
    std::map<std::string, std::string> aRefused;
};

TEST(OptionPairs, EveryOptionInEveryWayOfRunning) {
    const Way kWays[] = {
        {"a window",
         {},
         Options::Mode::Play,
         {
             {"--headless", "--headless needs --script FILE or --replay FILE"},
             {"--script", "--script needs --headless"},
             {"--out", "--out needs --headless"},
             {"--trace", "--trace needs --headless"},
             {"--clock", "--clock needs --headless"},
             {"--sound-log", "--sound-log needs --headless"},
             {"--shot-every", "--shot-every needs --headless"},
         }},
        {"a window's replay",
         {"--replay", "p.journal"},
         Options::Mode::Play,
         {
             {"--record", "--record does not go with --replay"},
             {"--replay", "--replay given twice"},
             {"--check-resources", "--replay does not go with --check-resources"},
             {"--lang", "--lang does not go with --replay (the recording's plays)"},
             {"--script", "--script needs --headless"},
             {"--out", "--out needs --headless"},
             {"--trace", "--trace needs --headless"},
             {"--clock", "--clock needs --headless"},
             {"--sound-log", "--sound-log needs --headless"},
             {"--shot-every", "--shot-every needs --headless"},
         }},
        {"a headless script",
         {"--headless", "--script", "s"},
         Options::Mode::Headless,
         {
             {"--headless", "--headless given twice"},
             {"--script", "--script given twice"},
             {"--scale", "--scale does not go with --headless"},
             {"--fullscreen", "--fullscreen does not go with --headless"},
             {"--record", "--record does not go with --headless"},
             {"--replay", "--script does not go with --replay"},
             {"--shot-every", "--shot-every needs --replay"},
             {"--check-resources", "--headless does not go with --check-resources"},
         }},
        {"a headless replay",
         {"--headless", "--replay", "p.journal"},
         Options::Mode::Headless,
         {
             {"--headless", "--headless given twice"},
             {"--replay", "--replay given twice"},
             {"--scale", "--scale does not go with --headless"},
             {"--fullscreen", "--fullscreen does not go with --headless"},
             {"--record", "--record does not go with --headless"},
             {"--script", "--script does not go with --replay"},
             {"--lang", "--lang does not go with --replay (the recording's plays)"},
             {"--clock", "--clock does not go with --replay (the recording's plays)"},
             {"--check-resources", "--headless does not go with --check-resources"},
         }},
        {"the pack check",
         {"--check-resources"},
         Options::Mode::CheckResources,
         {
             {"--check-resources", "--check-resources given twice"},
             {"--headless", "--headless does not go with --check-resources"},
             {"--script", "--script does not go with --check-resources"},
             {"--out", "--out does not go with --check-resources"},
             {"--trace", "--trace does not go with --check-resources"},
             {"--clock", "--clock does not go with --check-resources"},
             {"--scale", "--scale does not go with --check-resources"},
             {"--fullscreen", "--fullscreen does not go with --check-resources"},
             {"--mute", "--mute does not go with --check-resources"},
             {"--volume", "--volume does not go with --check-resources"},
             {"--sound-log", "--sound-log does not go with --check-resources"},
             {"--record", "--record does not go with --check-resources"},
             {"--replay", "--replay does not go with --check-resources"},
             {"--shot-every", "--shot-every does not go with --check-resources"},
         }},
    };
    // The table has a row for every option the help lists, and no other.
    std::set<std::string> aListed;
    for (const auto& [aName, rArgs] : AllOptions())
        aListed.insert(aName);
    ASSERT_EQ(aListed, OptionsOfTheHelp()) << "the table's options are not those of the help text";

    for (const Way& rWay : kWays) {
        for (const auto& [aName, rArgs] : AllOptions()) {
            if (aName == "--help" || aName == "--version")
                continue; // below
            std::vector<std::string> aArgs = rWay.aBase;
            aArgs.insert(aArgs.end(), rArgs.begin(), rArgs.end());
            Options aOptions;
            std::string aError;
            const bool bOk = ParseOptions(aArgs, aOptions, aError);
            const auto it = rWay.aRefused.find(aName);
            if (it == rWay.aRefused.end()) {
                EXPECT_TRUE(bOk) << rWay.pName << ": '" << Line(aArgs) << "' must be taken, got: " << aError;
                const Options::Mode eMode = aName == "--check-resources" ? Options::Mode::CheckResources
                                            : aName == "--headless"      ? Options::Mode::Headless
                                                                         : rWay.eMode;
                EXPECT_EQ(aOptions.eMode, eMode) << Line(aArgs);
            } else {
                EXPECT_FALSE(bOk) << rWay.pName << ": '" << Line(aArgs) << "' must be refused";
                EXPECT_EQ(aError, it->second) << rWay.pName << ": '" << Line(aArgs) << "'";
            }
        }
        // The help and the version are shown whatever else the line holds, the help before the version.
        for (const char* pWins : {"--version", "--help"}) {
            std::vector<std::string> aArgs = rWay.aBase;
            aArgs.push_back(pWins);
            if (std::string(pWins) == "--help")
                aArgs.push_back("--version");
            Options aOptions;
            std::string aError;
            ASSERT_TRUE(ParseOptions(aArgs, aOptions, aError)) << Line(aArgs) << ": " << aError;
            EXPECT_EQ(aOptions.eMode,
                      std::string(pWins) == "--help" ? Options::Mode::Help : Options::Mode::Version)
                << Line(aArgs);
        }
    }
}

// An option that needs another names it, whichever of the two is on the line: each needing option alone
// (in a window) and with what it needs.
TEST(OptionPairs, WhatAnOptionNeedsIsNamed) {
    const struct {
        std::vector<std::string> aArgs;
        std::string aError; // empty: taken
    } kCases[] = {
        {{"--headless"}, "--headless needs --script FILE or --replay FILE"},
        {{"--headless", "--out", "o"}, "--headless needs --script FILE or --replay FILE"},
        {{"--shot-every", "5", "--headless", "--script", "s"}, "--shot-every needs --replay"},
        {{"--shot-every", "5", "--replay", "p"}, "--shot-every needs --headless"},
        {{"--shot-every", "5", "--replay", "p", "--headless"}, ""},
        {{"--script", "s", "--replay", "p"}, "--script needs --headless"},
        {{"--record", "r", "--replay", "p"}, "--record does not go with --replay"},
        {{"--replay", "p", "--record", "r"}, "--record does not go with --replay"},
        {{"--clock", "10:00:00", "--replay", "p", "--headless"},
         "--clock does not go with --replay (the recording's plays)"},
    };
    for (const auto& r : kCases) {
        Options aOptions;
        std::string aError;
        const bool bOk = ParseOptions(r.aArgs, aOptions, aError);
        if (r.aError.empty()) {
            EXPECT_TRUE(bOk) << Line(r.aArgs) << ": " << aError;
        } else {
            EXPECT_FALSE(bOk) << Line(r.aArgs);
            EXPECT_EQ(aError, r.aError) << Line(r.aArgs);
        }
    }
}

} // namespace
