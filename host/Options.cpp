/*
 * Turns the argument list into an Options value, and holds the help text and the strict parsers
 * for numbers, times and the locale's language. The table kOptions drives both sides: ParseOptions
 * looks names up in it and learns there whether a value follows, and GetHelpText prints it.
 * ParseOptions first reads the arguments one by one, passing values to SetValue, then settles the
 * mode and refuses options that do not go together. It fills a local Options and copies it out at
 * the very end, so a refusal leaves the caller's object as it was.
 */
#include "host/Options.h"

#include <algorithm>
#include <cstdlib>
#include <set>

#include "toolkit/EdgeRules.h"
#include "toolkit/Language.h"
#include "toolkit/ResPackParser.h"

namespace {

// One option of the command line: its name, the name of its argument ("" for a flag) and its help line.
struct OptionInfo {
    const char* pName;
    // Must not be null: its first character is read to tell a flag from an option with a value.
    const char* pArg;
    const char* pHelp;
};

// A new row needs more than its help line: a branch in SetValue, or for a flag a line in
// ParseOptions, and a place in the lists of options that conflict. Without a branch in SetValue
// the value would be accepted and dropped without a message.
constexpr OptionInfo kOptions[] = {
    {"--help", "", "print this help and exit"},
    {"--version", "", "print the program's version and the plug-in's build stamp and exit"},
    {"--resources", "DIR", "use the resource pack in DIR instead of the installed one"},
    {"--lang", "LANG",
     "texts in language LANG, else its base (pt for pt_BR); default: the locale's, else en"},
    {"--check-resources", "", "check the resource pack, print every problem, exit 1 if there is any"},
    {"--headless", "", "run without a display, driven by a script (needs --script)"},
    {"--script", "FILE", "the script of a headless run: wait, key, move, click, ok, shot, close"},
    {"--out", "DIR", "where the script's shots are written (default: the current directory)"},
    {"--trace", "", "also log every text the game draws (headless)"},
    {"--clock", "HH:MM:SS", "time of day at which the headless clock starts (default 12:00:00)"},
    {"--scale", "N", "show the window N times enlarged, 1 to 16; 0, the default: the largest that fits"},
    {"--fullscreen", "", "start in fullscreen (F11 toggles it)"},
    {"--mute", "", "start with the sound off (M toggles it while playing)"},
    {"--volume", "N", "sound volume, 0 (off) to 100 (the default); every 10 is 3 dB, so 50 is -15 dB"},
    {"--sound-log", "", "also log each sound as it starts: T sound ID (headless)"},
    {"--record", "FILE", "write a replay of the game to FILE as it plays (docs/replay-format.md)"},
    {"--replay", "FILE", "play the replay in FILE: in a window at its pace, or --headless at full speed"},
    {"--shot-every", "N", "headless replay: also a shot every N turns of the loop, 1 to 1000000"},
};

// Names must match in full, so "--vol" is not taken for "--volume". The pointer is into the static
// table and stays valid.
const OptionInfo* FindOption(const std::string& rName) {
    for (const OptionInfo& r : kOptions)
        if (rName == r.pName)
            return &r;
    return nullptr;
}

// Stores the value of one option; false with rError for a bad value.
bool SetValue(const std::string& rName, const std::string& rValue, Options& rOptions, std::string& rError) {
    // Catches "--out=" as well as an empty separate argument. FindOption cannot give null here,
    // since ParseOptions has already found the name.
    if (rValue.empty()) {
        rError = rName + " needs a non-empty " + FindOption(rName)->pArg;
        return false;
    }
    if (rName == "--resources") {
        rOptions.aResources = rValue;
    } else if (rName == "--lang") {
        if (!respack::IsValidLanguage(rValue)) {
            rError = "bad language '" + ShownValue(rValue) +
                     "' for --lang (2 or 3 lower-case letters, then maybe _ and a region: en, de, pt_BR)";
            return false;
        }
        rOptions.aLang = rValue;
    } else if (rName == "--script") {
        rOptions.aScript = rValue;
    } else if (rName == "--out") {
        rOptions.aOutDir = rValue;
    } else if (rName == "--clock") {
        if (!ParseClock(rValue, rOptions.nClockMs)) {
            rError = "bad time '" + ShownValue(rValue) + "' for --clock (HH:MM:SS, 00:00:00 to 23:59:59)";
            return false;
        }
    } else if (rName == "--volume") {
        uint32_t nVolume = 0;
        if (rValue.size() > 3 || !ParseWhole(rValue, 100, nVolume)) {
            rError = "bad volume '" + ShownValue(rValue) + "' for --volume (0 to 100)";
            return false;
        }
        rOptions.nVolume = int32_t(nVolume);
    } else if (rName == "--record") {
        rOptions.aRecord = rValue;
    } else if (rName == "--replay") {
        rOptions.aReplay = rValue;
    } else if (rName == "--shot-every") {
        uint32_t nEvery = 0;
        // Zero is refused because nShotEvery uses 0 for no extra shots.
        if (rValue.size() > 7 || !ParseWhole(rValue, 1000000, nEvery) || nEvery == 0) {
            rError = "bad count '" + ShownValue(rValue) + "' for --shot-every (1 to 1000000)";
            return false;
        }
        rOptions.nShotEvery = nEvery;
    } else if (rName == "--scale") {
        // Zero is let through and means the largest factor that fits. The 16 in the message and in
        // the help row is plain text, so a change of kMaxScale must be made there too.
        if (!ParseWhole(rValue, kMaxScale, rOptions.nScale)) {
            rError = "bad factor '" + ShownValue(rValue) + "' for --scale (0 to 16)";
            return false;
        }
    }
    return true;
}

} // namespace

std::string ShownValue(std::string_view aValue) {
    return PrintableText(aValue, kShownValueBytes);
}

std::string ShownPath(std::string_view aPath) {
    return PrintableText(aPath, kShownPathBytes);
}

// The length limit also rules out overflow: seven digits give at most 9999999, which fits 32 bits,
// so the loop needs no check of its own. With nMax 100, "007" gives 7 while "0100" is refused for
// its length. An nMax above 9999999 could not be reached.
bool ParseWhole(const std::string& rText, uint32_t nMax, uint32_t& rValue) {
    if (rText.empty() || rText.size() > (nMax > 999 ? 7u : 3u))
        return false;
    uint32_t n = 0;
    // Signs and spaces fail here too: "-1" and "+5" are not numbers to this function.
    for (char c : rText) {
        if (c < '0' || c > '9')
            return false;
        n = n * 10 + uint32_t(c - '0');
    }
    if (n > nMax)
        return false;
    rValue = n;
    return true;
}

bool ParseClock(const std::string& rText, int32_t& rMs) {
    if (rText.size() != 8 || rText[2] != ':' || rText[5] != ':')
        return false;
    // The parts start at characters 0, 3 and 6, hence the factor 3 below.
    int32_t aPart[3];
    for (int i = 0; i < 3; ++i) {
        char c1 = rText[size_t(i) * 3], c2 = rText[size_t(i) * 3 + 1];
        if (c1 < '0' || c1 > '9' || c2 < '0' || c2 > '9')
            return false;
        aPart[i] = (c1 - '0') * 10 + (c2 - '0');
    }
    if (aPart[0] > 23 || aPart[1] > 59 || aPart[2] > 59)
        return false;
    // 12:30:05 gives 750 minutes, 45005 seconds, 45005000 ms. The largest, 23:59:59, is 86399000
    // and fits an int32_t.
    rMs = ((aPart[0] * 60 + aPart[1]) * 60 + aPart[2]) * 1000;
    return true;
}

// The set aSeen serves twice: it finds repeated options in the first pass, and answers has() in
// the second.
bool ParseOptions(const std::vector<std::string>& rArgs, Options& rOptions, std::string& rError) {
    Options aOptions;
    std::set<std::string> aSeen;
    for (size_t i = 0; i < rArgs.size(); ++i) {
        std::string aName = rArgs[i];
        std::string aValue;
        bool bInlineValue = false;
        if (aName.rfind("--", 0) == 0) {
            // Only the first = splits, so "--out=a=b" gives the value "a=b".
            size_t nEq = aName.find('=');
            if (nEq != std::string::npos) {
                aValue = aName.substr(nEq + 1);
                aName.resize(nEq);
                bInlineValue = true;
            }
        }
        const OptionInfo* pInfo = FindOption(aName);
        if (!pInfo) {
            // "-x" is reported as an unknown option; "x" or an empty argument as an unexpected
            // one.
            if (aName.empty() || aName[0] != '-')
                rError = "unexpected argument '" + ShownValue(rArgs[i]) + "'";
            else
                rError = "unknown option '" + ShownValue(aName) + "'";
            return false;
        }
        // The name is stored without its value, so "--out a --out=b" counts as given twice.
        if (!aSeen.insert(aName).second) {
            rError = aName + " given twice";
            return false;
        }
        bool bTakesValue = *pInfo->pArg != '\0';
        if (!bTakesValue) {
            if (bInlineValue) {
                rError = aName + " takes no argument";
                return false;
            }
        } else if (!bInlineValue) {
            // A following word that begins with -- is taken for the next option, so "--out --mute"
            // reports a missing argument; such a value has to be written as "--out=--mute". A
            // single dash does pass: in "--volume -5" the value reaches SetValue and is refused
            // there as a bad volume.
            if (i + 1 >= rArgs.size() || rArgs[i + 1].rfind("--", 0) == 0) {
                rError = aName + " needs an argument " + pInfo->pArg;
                return false;
            }
            // Stepping i on keeps the value from being read as an argument of its own.
            aValue = rArgs[++i];
        }
        if (bTakesValue && !SetValue(aName, aValue, aOptions, rError))
            return false;
        // The flags that choose a mode have no field in Options and are read from aSeen below.
        if (aName == "--trace")
            aOptions.bTrace = true;
        else if (aName == "--fullscreen")
            aOptions.bFullscreen = true;
        else if (aName == "--mute")
            aOptions.bMute = true;
        else if (aName == "--sound-log")
            aOptions.bSoundLog = true;
    }

    auto has = [&](const char* p) {
        return aSeen.count(p) != 0;
    };
    // The order of the branches is the precedence: --help wins over --version, and both win over
    // the rest. Neither looks at the lists of conflicts in the later branches, but bad values and
    // repeats have already failed in the loop above.
    if (has("--help")) {
        aOptions.eMode = Options::Mode::Help;
    } else if (has("--version")) {
        aOptions.eMode = Options::Mode::Version;
    } else if (has("--check-resources")) {
        // This leaves --resources and --lang, which choose what is checked.
        for (const char* p :
             {"--headless", "--script", "--out", "--trace", "--clock", "--scale", "--fullscreen", "--mute",
              "--volume", "--sound-log", "--record", "--replay", "--shot-every"}) {
            if (has(p)) {
                rError = std::string(p) + " does not go with --check-resources";
                return false;
            }
        }
        aOptions.eMode = Options::Mode::CheckResources;
    } else if (has("--headless")) {
        for (const char* p : {"--scale", "--fullscreen", "--record"}) {
            if (has(p)) {
                rError = std::string(p) + " does not go with --headless";
                return false;
            }
        }
        // Equal means both or neither. A headless run needs exactly one source of input, and the
        // message tells the two cases apart.
        if (has("--script") == has("--replay")) {
            rError = has("--script") ? "--script does not go with --replay"
                                     : "--headless needs --script FILE or --replay FILE";
            return false;
        }
        // Exactly one of --script and --replay is present by now, so this refuses --shot-every in
        // a script's run.
        if (has("--shot-every") && !has("--replay")) {
            rError = "--shot-every needs --replay";
            return false;
        }
        aOptions.eMode = Options::Mode::Headless;
    } else {
        for (const char* p : {"--script", "--out", "--trace", "--clock", "--sound-log", "--shot-every"}) {
            if (has(p)) {
                rError = std::string(p) + " needs --headless";
                return false;
            }
        }
        if (has("--record") && has("--replay")) {
            rError = "--record does not go with --replay";
            return false;
        }
        aOptions.eMode = Options::Mode::Play;
    }
    // A replay plays in the language and from the clock it was recorded with.
    for (const char* p : {"--lang", "--clock"}) {
        // Stands after the branches so that it covers replays in a window and headless ones alike.
        // In a window --clock has already been refused above, so its turn here matters for
        // headless replays.
        if (has("--replay") && has(p)) {
            rError = std::string(p) + " does not go with --replay (the recording's plays)";
            return false;
        }
    }
    rOptions = aOptions;
    return true;
}

std::string GetHelpText() {
    std::string aText =
        "Usage: quorvan [--resources DIR] [--lang LANG] [--scale N] [--fullscreen] [--mute] [--volume N]\n"
        "               [--record FILE | --replay FILE]\n"
        "       quorvan --headless --script FILE [--out DIR] [--trace] [--clock HH:MM:SS] [--sound-log]\n"
        "       quorvan --headless --replay FILE [--out DIR] [--shot-every N] [--trace] [--sound-log]\n"
        "       quorvan --check-resources [--resources DIR] [--lang LANG]\n"
        "       quorvan --version | --help\n"
        "Quorvan, an arcade shooter: steer with the cursor keys or the mouse, fire with space or a click.\n"
        "A game controller plays too: D-pad or left stick steer, A or the right trigger fire, Start pauses;\n"
        "on the title screen the D-pad or the arrows pick the pilot and A, Return or Space chooses; A,\n"
        "Start or Return closes a message.\n"
        "Settings (mute, volume, scale, fullscreen, language) are read from "
        "$XDG_CONFIG_HOME/quorvan/settings\n"
        "(else ~/.config/quorvan/settings); what M, 9, 0 and F11 change in a game is kept there for the\n"
        "next; options on the command line win for their run only (see the man page).\n"
        "\nOptions:\n";
    for (const OptionInfo& r : kOptions) {
        std::string aLeft = std::string("  ") + r.pName;
        if (*r.pArg)
            aLeft += std::string(" ") + r.pArg;
        // Pads the left part to 24 characters so that the help lines align: "  --out DIR" has 11
        // and gets 13 spaces. A left part of 24 or more would still get one space before its help
        // line.
        aLeft.resize(std::max<size_t>(aLeft.size() + 1, 24), ' ');
        aText += aLeft + r.pHelp + "\n";
    }
    // Fixed text, not drawn from a table as the options are, so a change to the keys has to be
    // repeated here by hand.
    aText +=
        "\nKeys in the window:\n"
        "  Left, Right           steer (or move the mouse); held, a step every 40 ms after 250 ms\n"
        "  Up, Down, Return      on the title screen: pick the pilot, choose; Return starts play\n"
        "  Space                 fire (or click)\n"
        "  P                     pause and resume (play also pauses when the window loses the keyboard)\n"
        "  L, plus, minus        on level 1: slow or fast play, finer speed\n"
        "  Return, Escape        close a message box (Space too, once it has been open half a second)\n"
        "  F11                   fullscreen on and off\n"
        "  M                     sound off and on\n"
        "  9, 0                  volume down and up, 3 dB a step\n"
        "  Ctrl+Q                quit, as the window's close button does\n"
        "The window may be resized: the picture grows by whole factors, centred.\n";
    aText += "\nExit status: 0 done, 1 failure (plug-in, resource pack, display), 2 bad option or script.\n";
    return aText;
}

// An empty variable counts as unset. The first one with text decides, whatever LocaleLanguage
// makes of it: with LC_ALL=C and LANG=de_DE, LANG is not looked at.
std::string EnvironmentLanguage() {
    for (const char* pVar : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* pValue = std::getenv(pVar);
        if (pValue && *pValue)
            return LocaleLanguage(pValue);
    }
    return "";
}
