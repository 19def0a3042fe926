#pragma once
// The command line of the quorvan program.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A message never echoes all of a value from outside. An option, its value or a word from the
// environment is shown by its first kShownValueBytes bytes (as a script's tokens are), a file or folder
// name by its first kShownPathBytes; both with PrintableText's escapes, and "..." where cut.
constexpr size_t kShownValueBytes = 40;
constexpr size_t kShownPathBytes = 256;
// A whole message line is shown up to this many bytes, whatever its parts.
constexpr size_t kShownLineBytes = 1024;
std::string ShownValue(std::string_view aValue);
std::string ShownPath(std::string_view aPath);

// What the program was asked to do, as read from its arguments.
struct Options {
    enum class Mode { Play, Help, Version, CheckResources, Headless };
    Mode eMode = Mode::Play;

    std::string aResources;              // --resources DIR; empty: the installed default pack
    std::string aLang;                   // --lang LANG, a well-formed language name; empty: from the locale
    std::string aScript;                 // --script FILE (headless)
    std::string aOutDir;                 // --out DIR (headless); empty: the current directory
    bool bTrace = false;                 // --trace (headless)
    int32_t nClockMs = 12 * 3600 * 1000; // --clock HH:MM:SS as ms since midnight (headless)
    uint32_t nScale = 0;                 // --scale N; 0: the largest factor that fits the screen
    bool bFullscreen = false;            // --fullscreen
    bool bMute = false;                  // --mute: start muted (M toggles it in the game)
    int32_t nVolume = 100;               // --volume 0..100
    bool bSoundLog = false;              // --sound-log (headless): log "T sound ID" lines
    std::string aRecord;                 // --record FILE: write the game's journal (in a window)
    std::string aReplay;                 // --replay FILE: play a journal (in a window, or headless)
    uint32_t nShotEvery = 0;             // --shot-every N (headless replay): a shot every N turns; 0: none
};

// Reads the arguments after the program name. Returns false with a one-line reason in rError (without
// the program name or the hint to --help) for an unknown option, a missing argument, a bad value, an
// option given twice or options that do not go together.
bool ParseOptions(const std::vector<std::string>& rArgs, Options& rOptions, std::string& rError);

// The text of --help: every option with a line of what it does.
std::string GetHelpText();

// The largest zoom factor of --scale and of the kept settings.
constexpr uint32_t kMaxScale = 16;

// A whole number from 0 to nMax, digits only: at most three of them (seven for an nMax over 999), so
// that no long run of zeros passes. False for anything else, rValue then unchanged.
bool ParseWhole(const std::string& rText, uint32_t nMax, uint32_t& rValue);

// Parses "HH:MM:SS" (two digits each, 00:00:00 to 23:59:59) into milliseconds since midnight.
bool ParseClock(const std::string& rText, int32_t& rMs);

// The language the user's environment asks for: the first set of LC_ALL, LC_MESSAGES and LANG, reduced
// by LocaleLanguage (toolkit/Language.h); "" when none is set or it names no language.
std::string EnvironmentLanguage();
