// The program's command line: what each accepted line means and the one-line reason for each refused one;
// the language rule that --lang and the locale share.
#include <gtest/gtest.h>

#include <cstdlib>

#include "host/Options.h"
#include "toolkit/Language.h"

namespace {

// Each test is a table: a row pairs an input with the result expected, and a loop feeds every row
// to the code under test with fresh outputs and puts the input or the reason in the failure
// message. Command lines go through ParseOptions and are judged by the fields it fills or by its
// refusal text. The language tests follow the steps from environment to locale name to pack
// language, first apart and then joined. Only the environment test touches process-wide state, and
// it puts that back at its end. Rows here are filled by position, so the field order and the rows
// must change together.
struct GoodCase {
    std::vector<std::string> aArgs;
    Options::Mode eMode;
    // An empty string means the line left that option out. The four are neighbours of one type, so
    // a value put in the wrong place still compiles and shows only as a failed row.
    std::string aScript, aOutDir, aResources, aLang;
    bool bTrace;
    // Milliseconds since midnight: 08:30:05 is (8 * 3600 + 30 * 60 + 5) * 1000 = 30605000.
    int32_t nClockMs;
    // Zero is expected both without --scale and with --scale=0, so the two cannot be told apart
    // afterwards.
    uint32_t nScale;
    bool bFullscreen;
};

TEST(Options, AcceptedLines) {
    // The clock expected of every row without --clock, in all modes. At 43200000 it fits an
    // int32_t easily, as does the last second of the day, 86399000.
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
        // The range's edges: 1 and 16 are factors, 17 is refused below.
        {{"--scale=1"}, Options::Mode::Play, "", "", "", "", false, kNoon, 1, false},
        {{"--scale", "16"}, Options::Mode::Play, "", "", "", "", false, kNoon, 16, false},
        {{"--scale", "09"}, Options::Mode::Play, "", "", "", "", false, kNoon, 9, false},
        {{"--lang", "pt_BR"}, Options::Mode::Play, "", "", "", "pt_BR", false, kNoon, 0, false},
        {{"--lang=sr-Latn"}, Options::Mode::Play, "", "", "", "sr-Latn", false, kNoon, 0, false},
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
        // The clock's edges through the command line; each field's own edges are in ClockTimes.
        {{"--headless", "--script", "s", "--clock", "00:00:00"},
         Options::Mode::Headless,
         "s",
         "",
         "",
         "",
         false,
         0,
         0,
         false},
        {{"--headless", "--script", "s", "--clock=23:59:59"},
         Options::Mode::Headless,
         "s",
         "",
         "",
         "",
         false,
         86399000,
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
        // New for each row, so that a value left by an earlier line cannot pass for one this line
        // should have set.
        Options aOptions;
        std::string aError;
        std::string aLine;
        // Joined for the messages only; the parser gets the separate arguments.
        for (const std::string& a : r.aArgs)
            aLine += a + " ";
        // A refused line ends the test here, as its fields would mean nothing. The field checks
        // below go on after a failure, so one run shows every wrong field of a row.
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
    // The tail that all refusals of a language name share. It is a std::string so that a plain
    // literal can be joined to it with + in the rows.
    const std::string kLangRule =
        "for --lang (2 or 3 lower-case letters, then maybe _ and a region: en, de, pt_BR)";
    // Rows for a bad value hold whatever else the option needs, so only the value can be at fault:
    // the --clock rows carry --headless and --script. A following option is not swallowed as a
    // value (--out before --trace lacks its DIR), yet -1 after --scale is read as one and refused
    // as a factor. A leading zero passes in --scale 09 above but not in --volume 0100. Unprintable
    // bytes come back escaped: a raw ESC [2J in the message would clear the user's terminal.
    const struct {
        std::vector<std::string> aArgs;
        // The whole message, compared exactly, so any change of wording in the parser has to be
        // made here too.
        std::string aError;
    } kCases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"-h"}, "unknown option '-h'"},
        {{"stray"}, "unexpected argument 'stray'"},
        {{"--lang"}, "--lang needs an argument LANG"},
        {{"--out", "--trace", "--headless", "--script", "s"}, "--out needs an argument DIR"},
        {{"--resources", ""}, "--resources needs a non-empty DIR"},
        // One rule for language names, the pack's: refused here, once, before any pack is looked at.
        {{"--lang", "../x"}, "bad language '../x' " + kLangRule},
        {{"--lang", "DE"}, "bad language 'DE' " + kLangRule},
        {{"--lang", "abcd"}, "bad language 'abcd' " + kLangRule},
        {{"--lang", "e"}, "bad language 'e' " + kLangRule},
        {{"--lang", "pt_B"}, "bad language 'pt_B' " + kLangRule},
        {{"--lang", "pt_BR.UTF-8"}, "bad language 'pt_BR.UTF-8' " + kLangRule},
        {{"--lang", "de\x1B[2J"}, "bad language 'de\\x1B[2J' " + kLangRule},
        {{"--bogus\xFF"}, "unknown option '--bogus\\xFF'"},
        {{"--scale", "17"}, "bad factor '17' for --scale (0 to 16)"},
        {{"--scale", "100"}, "bad factor '100' for --scale (0 to 16)"},
        {{"--scale", ""}, "--scale needs a non-empty N"},
        {{"--scale", "-1"}, "bad factor '-1' for --scale (0 to 16)"},
        {{"--scale", "2x"}, "bad factor '2x' for --scale (0 to 16)"},
        {{"--headless", "--script", "s", "--clock", "24:00:00"},
         "bad time '24:00:00' for --clock (HH:MM:SS, 00:00:00 to 23:59:59)"},
        {{"--headless", "--script", "s", "--clock=23:59:60"},
         "bad time '23:59:60' for --clock (HH:MM:SS, 00:00:00 to 23:59:59)"},
        {{"--trace=yes"}, "--trace takes no argument"},
        {{"--lang", "en", "--lang", "de"}, "--lang given twice"},
        {{"--headless"}, "--headless needs --script FILE or --replay FILE"},
        {{"--script", "s"}, "--script needs --headless"},
        {{"--clock", "10:00:00"}, "--clock needs --headless"},
        {{"--headless", "--script", "s", "--scale", "2"}, "--scale does not go with --headless"},
        {{"--check-resources", "--fullscreen"}, "--fullscreen does not go with --check-resources"},
        {{"--check-resources", "--headless", "--script", "s"},
         "--headless does not go with --check-resources"},
        {{"--volume", "101"}, "bad volume '101' for --volume (0 to 100)"},
        {{"--volume", "-1"}, "bad volume '-1' for --volume (0 to 100)"},
        {{"--volume", "0100"}, "bad volume '0100' for --volume (0 to 100)"},
        {{"--volume", "half"}, "bad volume 'half' for --volume (0 to 100)"},
        {{"--mute=yes"}, "--mute takes no argument"},
        {{"--sound-log"}, "--sound-log needs --headless"},
        {{"--check-resources", "--mute"}, "--mute does not go with --check-resources"},
    };
    // Both checks let the loop go on, so one run reports every row that fails.
    for (const auto& r : kCases) {
        Options aOptions;
        std::string aError;
        EXPECT_FALSE(ParseOptions(r.aArgs, aOptions, aError)) << "expected refusal: " << r.aError;
        EXPECT_EQ(aError, r.aError);
    }
}

// Mute and volume are kept apart: --volume=35 --mute still stores 35, and --volume 0 does not set
// the mute flag. Without options the sound is on at 100. The rows take both ends of the range, 0
// and 100; 101 and -1 are refused above.
TEST(Options, SoundSettings) {
    const struct {
        std::vector<std::string> aArgs;
        bool bMute;
        int32_t nVolume;
        // True only in the headless row, since --sound-log is refused without --headless.
        bool bSoundLog;
    } kCases[] = {
        {{}, false, 100, false},
        {{"--mute"}, true, 100, false},
        {{"--volume", "0"}, false, 0, false},
        {{"--volume=35", "--mute"}, true, 35, false},
        {{"--headless", "--script", "s", "--sound-log", "--volume", "100"}, false, 100, true},
    };
    for (const auto& r : kCases) {
        Options aOptions;
        std::string aError;
        ASSERT_TRUE(ParseOptions(r.aArgs, aOptions, aError)) << aError;
        EXPECT_EQ(aOptions.bMute, r.bMute);
        EXPECT_EQ(aOptions.nVolume, r.nVolume);
        EXPECT_EQ(aOptions.bSoundLog, r.bSoundLog);
    }
}

// Calls the clock parser directly, so the rule that --clock needs --headless plays no part. The
// form is strict: two digits in each field, colons between them and nothing after, so 1:00:00 and
// a trailing space are refused. For 09:05:07 the result is (9 * 3600 + 5 * 60 + 7) * 1000 =
// 32707000.
TEST(Options, ClockTimes) {
    const struct {
        const char* pText;
        bool bOk;
        // Only a filler in the refused rows, where it is not compared.
        int32_t nMs;
    } kCases[] = {
        {"00:00:00", true, 0},
        {"23:59:59", true, 86399000},
        {"12:00:00", true, 43200000},
        {"09:05:07", true, 32707000},
        // Each field at its last value alone, so that a wrong bound in one field shows by itself.
        {"23:00:00", true, 82800000},
        {"00:59:00", true, 3540000},
        {"00:00:59", true, 59000},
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
        // Starts at a value that is no time of day. Starting at 0 would let a parser that reports
        // success without writing a result pass the 00:00:00 row.
        int32_t nMs = -1;
        EXPECT_EQ(ParseClock(r.pText, nMs), r.bOk) << "'" << r.pText << "'";
        // What a refused text leaves in nMs is not checked, so callers have no promise about it.
        if (r.bOk) {
            EXPECT_EQ(nMs, r.nMs) << "'" << r.pText << "'";
        }
    }
}

// A locale name without its codeset and modifier; the region is kept for ChooseLanguage to use.
TEST(Language, LanguageOfLocale) {
    // The language part is lower-cased and the region kept as written: DE_de gives de_de. That is
    // milder than --lang, which refuses DE. A malformed name is dropped whole, not trimmed to its
    // good beginning: de_DE/../x gives nothing, not de_DE.
    const struct {
        const char* pLocale;
        // Empty when the locale names no usable language, which covers C and POSIX as well as
        // malformed names.
        const char* pLang;
    } kCases[] = {
        {"pt_BR.UTF-8", "pt_BR"},
        {"de_DE.UTF-8", "de_DE"},
        {"de_DE@euro", "de_DE"},
        {"pt_BR.UTF-8@x", "pt_BR"},
        {"sr@latin", "sr"},
        {"en_US", "en_US"},
        {"fr", "fr"},
        {"DE_de", "de_de"},
        {"ast_ES", "ast_ES"},
        {"C", ""},
        {"POSIX", ""},
        {"C.UTF-8", ""},
        {"", ""},
        {".UTF-8", ""},
        {"../x", ""},
        {"x", ""},
        {"de_", ""},
        {"abcd_EF", ""},
        {"de_DE/../x", ""},
    };
    for (const auto& r : kCases)
        EXPECT_EQ(LocaleLanguage(r.pLocale), r.pLang) << "locale '" << r.pLocale << "'";
}

// The one rule: the language asked for when the pack has it, else its base language, else English.
TEST(Language, ChoiceFromThePacksLanguages) {
    // The second list has pt_BR but no plain pt. That is what makes pt_PT and pt end at English:
    // the search goes from a region to its base, never to another region or from the base to a
    // region.
    const std::vector<std::string> kShipped = {"de", "en"};
    const std::vector<std::string> kRegions = {"de", "en", "pt_BR", "sr-Latn"};
    const struct {
        const char* pWanted;
        // Points at one of the two lists above and is never null, as the loop dereferences it for
        // every row.
        const std::vector<std::string>* pHave;
        const char* pLang;
        // Tells a real match from the fallback, which the language alone cannot: en and fr both
        // give en, but only en counts as found. Reaching the base counts too, so de_AT gives de
        // and true.
        bool bFound;
    } kCases[] = {
        {"de", &kShipped, "de", true},
        {"en", &kShipped, "en", true},
        {"pt_BR", &kRegions, "pt_BR", true}, // region present
        {"de_AT", &kRegions, "de", true},    // region absent: its base
        {"de-CH", &kRegions, "de", true},    // the other separator
        {"sr-Latn", &kRegions, "sr-Latn", true},
        {"pt_PT", &kRegions, "en", false}, // neither: English
        {"pt", &kRegions, "en", false},    // a base does not reach its regions
        {"fr", &kShipped, "en", false},
        {"", &kShipped, "en", false}, // nothing asked for
        {"pt_BR", &kShipped, "en", false},
        // Malformed names ask for nothing, not even through their first letters.
        {"DE", &kShipped, "en", false},
        {"de-../x", &kShipped, "en", false},
        {"de_x", &kShipped, "en", false},
        {"../de", &kShipped, "en", false},
    };
    for (const auto& r : kCases) {
        const LanguageChoice aChoice = ChooseLanguage(r.pWanted, *r.pHave);
        EXPECT_EQ(aChoice.aLang, r.pLang) << "asked for '" << r.pWanted << "'";
        EXPECT_EQ(aChoice.bFound, r.bFound) << "asked for '" << r.pWanted << "'";
    }
    // The answer is en although the list does not hold it, so a caller cannot take the returned
    // name as proof that the pack has that language.
    const std::vector<std::string> kNone;
    EXPECT_EQ(ChooseLanguage("de", kNone).aLang, "en") << "a pack without languages still opens in English";
}

// From the locale to the pack's language, as the host reads the locale.
TEST(Language, LocaleThroughTheRule) {
    // Both steps in a row: de_DE@euro is cut to de_DE, which is not in this list, so its base de
    // is chosen. C gives an empty name, which asks for nothing and ends at en.
    const std::vector<std::string> kHave = {"de", "en", "pt_BR"};
    const struct {
        const char* pLocale;
        const char* pLang;
    } kCases[] = {
        {"pt_BR.UTF-8", "pt_BR"}, {"de_DE@euro", "de"}, {"de_AT.ISO-8859-1", "de"},
        {"pt_PT.UTF-8", "en"},    {"C", "en"},          {"POSIX", "en"},
        {"C.UTF-8", "en"},        {"fr_FR", "en"},
    };
    for (const auto& r : kCases)
        EXPECT_EQ(ChooseLanguage(LocaleLanguage(r.pLocale), kHave).aLang, r.pLang)
            << "locale '" << r.pLocale << "'";
}

// The first of LC_ALL, LC_MESSAGES and LANG that is set and not empty decides.
TEST(Options, LanguageOfEnvironment) {
    // A null pointer stands for an unset variable and "" for one set but empty; both pass the
    // decision on. C does not: with LC_ALL=C the result is empty, although LC_MESSAGES names
    // fr_FR.
    const struct {
        const char *pAll, *pMessages, *pLang, *pExpected;
    } kCases[] = {
        {"de_DE.UTF-8", "fr_FR", "it_IT", "de_DE"}, {"", "fr_FR", "it_IT", "fr_FR"},
        {nullptr, nullptr, "it_IT.UTF-8", "it_IT"}, {"C", "fr_FR", "it_IT", ""},
        {nullptr, "pt_BR.UTF-8", "de_DE", "pt_BR"}, {nullptr, nullptr, nullptr, ""},
    };
    const char* kVars[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    // Copies, because the pointer from getenv may no longer be good once setenv or unsetenv has
    // run.
    std::string aSaved[3];
    // Kept beside the text because an unset variable and an empty one both save as "".
    bool bHad[3];
    for (int i = 0; i < 3; ++i) {
        const char* p = std::getenv(kVars[i]);
        bHad[i] = p != nullptr;
        aSaved[i] = p ? p : "";
    }
    // Every row sets or unsets all three variables, so neither the user's own locale nor the row
    // before can leak in. The last argument 1 lets setenv replace a value that is already there.
    for (const auto& r : kCases) {
        const char* pValues[] = {r.pAll, r.pMessages, r.pLang};
        for (int i = 0; i < 3; ++i) {
            if (pValues[i])
                setenv(kVars[i], pValues[i], 1);
            else
                unsetenv(kVars[i]);
        }
        // Must stay a check that does not end the test: a fatal one would return before the
        // variables are restored below.
        EXPECT_EQ(EnvironmentLanguage(), r.pExpected)
            << "LC_ALL=" << (r.pAll ? r.pAll : "(unset)")
            << " LC_MESSAGES=" << (r.pMessages ? r.pMessages : "(unset)")
            << " LANG=" << (r.pLang ? r.pLang : "(unset)");
    }
    // Puts back what the tests that run later in this process would otherwise find changed; a
    // variable that was not set is removed again, not left empty.
    for (int i = 0; i < 3; ++i) {
        if (bHad[i])
            setenv(kVars[i], aSaved[i].c_str(), 1);
        else
            unsetenv(kVars[i]);
    }
}

} // namespace
