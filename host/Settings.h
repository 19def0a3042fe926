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
// It is read at start, under the options of the command line (which win for their run), and written
// when the game window closes, with what the run ended with, atomically: the old file stays whole until
// the new one replaces it. A file that cannot be read or holds a bad line is ignored whole, with one
// line on stderr; it never stops the game. The high score is not kept.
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
