#pragma once
// The player's settings between runs of the game in a window: sound off or on, volume, scale,
// fullscreen and language, kept in $XDG_CONFIG_HOME/quorvan/settings (else ~/.config/quorvan/settings).
// The file is small text, one setting a line, its name, one space and its value; '#' starts a comment
// line, blank lines are ignored, any setting may be left out:
//
//   mute no              yes or no: start with the sound off
//   volume 70            0 to 100, every 10 is 3 dB, 0 is off (as --volume)
//   scale 2              0 to 16, 0: the largest that fits the screen (as --scale)
//   fullscreen no        yes or no
//   language de          a language name (as --lang)
//
// It is read at start, under the options of the command line (which win for their run only), and
// written when the game window closes if the player changed a setting in the game (M, the volume keys,
// F11), atomically: the old file stays whole until the new one replaces it. Scale and language are
// only read: the player writes them into the file. A file that cannot be read or holds a bad line is ignored
// whole, with one line on stderr; it never stops the game. The high score is not kept.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/Options.h"

struct Settings {
    std::optional<bool> bMute;
    std::optional<int32_t> nVolume;
    std::optional<uint32_t> nScale;
    std::optional<bool> bFullscreen;
    std::optional<std::string> aLang;
};

// The longest settings file read (bytes); a longer one is no settings file.
constexpr size_t kMaxSettingsBytes = 4096;

// Where the settings file is: $XDG_CONFIG_HOME/quorvan/settings when XDG_CONFIG_HOME is an absolute
// path, else $HOME/.config/quorvan/settings; empty when neither is set.
std::string SettingsPath();

// Reads settings from rText; false with "LINE: reason" in rWhy for the first bad line (an unknown
// name, a bad value, a setting given twice).
bool ParseSettings(const std::string& rText, Settings& rSettings, std::string& rWhy);
// The file's text for rSettings, with a comment line saying what it is; the settings not held are
// left out.
std::string FormatSettings(const Settings& rSettings);

// The settings in the file rPath: none when it does not exist; none, with rNote set to one line
// ("PATH: reason" or "PATH:LINE: reason"), when it cannot be read or is broken.
Settings LoadSettings(const std::string& rPath, std::string& rNote);
// Writes rSettings to rPath, making its folder (only for the user) when it is missing; false with a
// one-line reason in rWhy.
bool SaveSettings(const std::string& rPath, const Settings& rSettings, std::string& rWhy);

// The options of the command line rArgs (as parsed into rOptions) with the settings under them: each
// setting is taken where the command line did not give its option.
void ApplySettings(const Settings& rSettings, const std::vector<std::string>& rArgs, Options& rOptions);

// The settings of one game in a window: where they are kept, what was read there, and the command line
// that the run's options came from.
struct KeptSettings {
    std::string aPath; // empty: none are kept (no home folder)
    Settings aRead;
    std::vector<std::string> aArgs;
};

// For a game in a window (Options::Mode::Play): reads the settings and puts them under rOptions
// (ApplySettings), writing one line on stderr when the file is broken or unreadable. Other runs
// (headless, checks, help) neither read nor keep settings: the result's path is empty.
KeptSettings ReadKeptSettings(const std::vector<std::string>& rArgs, Options& rOptions);

// What a run leaves for the next one: what was read, with what the player changed while it ran (the
// sound's mute and amplitude as the sound board has them at the end, fullscreen as the window was
// left) where that differs from how the run started (rOptions). The command line's options are for
// their run only. A changed amplitude is kept as the scale's volume of it.
Settings EndedSettings(const KeptSettings& rKept, const Options& rOptions, bool bMuted, int32_t nAmplitude,
                       bool bFullscreen);

// Writes EndedSettings with the sound board's state to the kept path when they differ from what was
// read; a failure is one line on stderr, never a failed run. Nothing for a run that keeps no settings.
void WriteKeptSettings(const KeptSettings& rKept, const Options& rOptions, bool bFullscreen);
