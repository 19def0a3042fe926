// The program's command line: what each accepted line means and the one-line reason for each refused one.
#include <gtest/gtest.h>

#include <cstdlib>

#include "host/Options.h"

namespace {

struct GoodCase {
    std::vector<std::string> aArgs;
    Options::Mode eMode;
    std::string aScript, aOutDir, aResources, aLang;
    bool bTrace;
    int32_t nClockMs;
    uint32_t nScale;
    bool bFullscreen;
};

TEST(Options, AcceptedLines) {
    const int32_t kNoon = 12 * 3600 * 1000;
    const GoodCase kCases[] = {
        {{}, Options::Mode::Play, "", "", "", "", false, kNoon, 0, false},
        {{"--help"}, Options::Mode::Help, "", "", "", "", false, kNoon, 0, false},
        {{"--version"}, Options::Mode::Version, "", "", "", "", false, kNoon, 0, false},
        // --help wins over every other mode, once the line parses.
        {{"--headless", "--help"}, Options::Mode::Help, "", "", "", "", false, kNoon, 0, false},
        {{"--scale", "3", "--fullscreen", "--lang", "de"},
         Options::Mode::Play,
         "",
         "",
         "",
         "de",
         false,
         kNoon,
         3,
         true},
        {{"--scale=0"}, Options::Mode::Play, "", "", "", "", false, kNoon, 0, false},
        {{"--headless", "--script", "a.script"},
         Options::Mode::Headless,
         "a.script",
         "",
         "",
         "",
         false,
         kNoon,
         0,
         false},
        {{"--headless", "--script=s", "--out", "shots", "--trace", "--clock", "08:30:05"},
         Options::Mode::Headless,
         "s",
         "shots",
         "",
         "",
         true,
         (8 * 3600 + 30 * 60 + 5) * 1000,
         0,
         false},
        {{"--check-resources", "--resources", "/p/q", "--lang=en"},
         Options::Mode::CheckResources,
         "",
         "",
         "/p/q",
         "en",
         false,
         kNoon,
         0,
         false},
    };
    for (const GoodCase& r : kCases) {
        Options aOptions;
        std::string aError;
        std::string aLine;
        for (const std::string& a : r.aArgs)
            aLine += a + " ";
        ASSERT_TRUE(ParseOptions(r.aArgs, aOptions, aError)) << "line '" << aLine << "' refused: " << aError;
        EXPECT_EQ(int(aOptions.eMode), int(r.eMode)) << aLine;
        EXPECT_EQ(aOptions.aScript, r.aScript) << aLine;
        EXPECT_EQ(aOptions.aOutDir, r.aOutDir) << aLine;
        EXPECT_EQ(aOptions.aResources, r.aResources) << aLine;
        EXPECT_EQ(aOptions.aLang, r.aLang) << aLine;
        EXPECT_EQ(aOptions.bTrace, r.bTrace) << aLine;
        EXPECT_EQ(aOptions.nClockMs, r.nClockMs) << aLine;
        EXPECT_EQ(aOptions.nScale, r.nScale) << aLine;
        EXPECT_EQ(aOptions.bFullscreen, r.bFullscreen) << aLine;
    }
}

TEST(Options, RefusedLinesSayWhy) {
    const struct {
        std::vector<std::string> aArgs;
        const char* pError;
    } kCases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"-h"}, "unknown option '-h'"},
        {{"stray"}, "unexpected argument 'stray'"},
        {{"--lang"}, "--lang needs an argument LANG"},
        {{"--out", "--trace", "--headless", "--script", "s"}, "--out needs an argument DIR"},
        {{"--resources", ""}, "--resources needs a non-empty DIR"},
        {{"--lang", "../x"}, "bad language '../x' for --lang (2 to 8 lower-case letters, like en or de)"},
        {{"--lang", "DE"}, "bad language 'DE' for --lang (2 to 8 lower-case letters, like en or de)"},
        {{"--scale", "17"}, "bad factor '17' for --scale (0 to 16)"},
        {{"--scale", "-1"}, "bad factor '-1' for --scale (0 to 16)"},
        {{"--scale", "2x"}, "bad factor '2x' for --scale (0 to 16)"},
        {{"--headless", "--script", "s", "--clock", "24:00:00"},
         "bad time '24:00:00' for --clock (HH:MM:SS, 00:00:00 to 23:59:59)"},
        {{"--trace=yes"}, "--trace takes no argument"},
        {{"--lang", "en", "--lang", "de"}, "--lang given twice"},
        {{"--headless"}, "--headless needs --script FILE"},
        {{"--script", "s"}, "--script needs --headless"},
        {{"--clock", "10:00:00"}, "--clock needs --headless"},
        {{"--headless", "--script", "s", "--scale", "2"}, "--scale does not go with --headless"},
        {{"--check-resources", "--fullscreen"}, "--fullscreen does not go with --check-resources"},
        {{"--check-resources", "--headless", "--script", "s"},
         "--headless does not go with --check-resources"},
    };
    for (const auto& r : kCases) {
        Options aOptions;
        std::string aError;
        EXPECT_FALSE(ParseOptions(r.aArgs, aOptions, aError)) << "expected refusal: " << r.pError;
        EXPECT_EQ(aError, r.pError);
    }
}

TEST(Options, ClockTimes) {
    const struct {
        const char* pText;
        bool bOk;
        int32_t nMs;
    } kCases[] = {
        {"00:00:00", true, 0},
        {"23:59:59", true, 86399000},
        {"12:00:00", true, 43200000},
        {"09:05:07", true, 32707000},
        {"24:00:00", false, 0},
        {"12:60:00", false, 0},
        {"12:00:60", false, 0},
        {"1:00:00", false, 0},
        {"12-00-00", false, 0},
        {"12:00:0a", false, 0},
        {"", false, 0},
        {"12:00:00 ", false, 0},
    };
    for (const auto& r : kCases) {
        int32_t nMs = -1;
        EXPECT_EQ(ParseClock(r.pText, nMs), r.bOk) << "'" << r.pText << "'";
        if (r.bOk) {
            EXPECT_EQ(nMs, r.nMs) << "'" << r.pText << "'";
        }
    }
}

TEST(Options, LanguageOfLocale) {
    const struct {
        const char* pLocale;
        const char* pLang;
    } kCases[] = {
        {"de_DE.UTF-8", "de"}, {"en_US", "en"}, {"fr", "fr"}, {"pt_BR@euro", "pt"},
        {"sr@latin", "sr"},    {"DE_de", "de"}, {"C", ""},    {"POSIX", ""},
        {"C.UTF-8", ""},       {"", ""},        {"../x", ""}, {"x", ""},
    };
    for (const auto& r : kCases)
        EXPECT_EQ(LocaleLanguage(r.pLocale), r.pLang) << "locale '" << r.pLocale << "'";
}

// The first of LC_ALL, LC_MESSAGES and LANG that is set and not empty decides.
TEST(Options, LanguageOfEnvironment) {
    const struct {
        const char *pAll, *pMessages, *pLang, *pExpected;
    } kCases[] = {
        {"de_DE.UTF-8", "fr_FR", "it_IT", "de"}, {"", "fr_FR", "it_IT", "fr"},
        {nullptr, nullptr, "it_IT.UTF-8", "it"}, {"C", "fr_FR", "it_IT", ""},
        {nullptr, nullptr, nullptr, ""},
    };
    const char* kVars[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::string aSaved[3];
    bool bHad[3];
    for (int i = 0; i < 3; ++i) {
        const char* p = std::getenv(kVars[i]);
        bHad[i] = p != nullptr;
        aSaved[i] = p ? p : "";
    }
    for (const auto& r : kCases) {
        const char* pValues[] = {r.pAll, r.pMessages, r.pLang};
        for (int i = 0; i < 3; ++i) {
            if (pValues[i])
                setenv(kVars[i], pValues[i], 1);
            else
                unsetenv(kVars[i]);
        }
        EXPECT_EQ(EnvironmentLanguage(), r.pExpected)
            << "LC_ALL=" << (r.pAll ? r.pAll : "(unset)")
            << " LC_MESSAGES=" << (r.pMessages ? r.pMessages : "(unset)")
            << " LANG=" << (r.pLang ? r.pLang : "(unset)");
    }
    for (int i = 0; i < 3; ++i) {
        if (bHad[i])
            setenv(kVars[i], aSaved[i].c_str(), 1);
        else
            unsetenv(kVars[i]);
    }
}

} // namespace
