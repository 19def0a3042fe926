/*
 * Loads, merges and saves the player's settings. At the start ReadKeptSettings parses the file and
 * ApplySettings copies its values into the options the command line left alone. At the end
 * WriteKeptSettings works out what changed during the run and saves only if the resulting text
 * differs. A setting is an optional throughout: an empty one means that nothing is stored, which
 * is different from a stored "no" or 0. The inner functions return failures as text, and the two
 * outer ones print them and carry on.
 */
#include "host/Settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "host/ShotFile.h"
#include "toolkit/EdgeRules.h"
#include "toolkit/ResPackParser.h"
#include "toolkit/SoundBoard.h"
#include "toolkit/VolumeScale.h"

namespace {

// The match is exact, so "Yes" or "1" is refused, and rOut is then left as it was.
bool ParseYesNo(const std::string& rValue, bool& rOut) {
    if (rValue == "yes" || rValue == "no") {
        rOut = rValue == "yes";
        return true;
    }
    return false;
}

// Stores one setting; false with the reason in rWhy.
bool SetOne(const std::string& rName, const std::string& rValue, Settings& r, std::string& rWhy) {
    const std::string aShown = "'" + ShownValue(rValue) + "'";
    if (rName == "mute") {
        bool b = false;
        if (!ParseYesNo(rValue, b)) {
            rWhy = "bad value " + aShown + " for mute (yes or no)";
            return false;
        }
        r.bMute = b;
    } else if (rName == "fullscreen") {
        bool b = false;
        if (!ParseYesNo(rValue, b)) {
            rWhy = "bad value " + aShown + " for fullscreen (yes or no)";
            return false;
        }
        r.bFullscreen = b;
    } else if (rName == "volume") {
        uint32_t n = 0;
        if (!ParseWhole(rValue, 100, n)) {
            rWhy = "bad volume " + aShown + " (0 to 100)";
            return false;
        }
        r.nVolume = int32_t(n);
    } else if (rName == "scale") {
        uint32_t n = 0;
        // The limit is the constant but the message spells the range out, so a change to kMaxScale
        // has to be made in the text as well.
        if (!ParseWhole(rValue, kMaxScale, n)) {
            rWhy = "bad scale " + aShown + " (0 to 16)";
            return false;
        }
        r.nScale = n;
    } else if (rName == "language") {
        if (!respack::IsValidLanguage(rValue)) {
            rWhy = "bad language " + aShown + " (en, de, pt_BR, ...)";
            return false;
        }
        r.aLang = rValue;
    } else {
        rWhy = "unknown setting '" + ShownValue(rName) + "'";
        return false;
    }
    return true;
}

// Matches the option alone or with an attached value: "--volume" and "--volume=70" count,
// "--volumes" does not, because the "=" is part of the prefix compared.
bool Given(const std::vector<std::string>& rArgs, const std::string& rOption) {
    for (const std::string& rArg : rArgs)
        if (rArg == rOption || rArg.rfind(rOption + "=", 0) == 0)
            return true;
    return false;
}

// Makes the folder rDir and those above it that are missing, for the user only.
bool MakeFolders(const std::string& rDir, std::string& rWhy) {
    // Stops at every slash and at the end, so "/home/a/.config" makes "/home", "/home/a" and
    // "/home/a/.config" in turn. Starting at 1 skips the leading slash, which would give an empty
    // name. A folder that already exists passes as EEXIST and keeps its own mode.
    for (size_t nAt = 1; nAt <= rDir.size(); ++nAt) {
        if (nAt != rDir.size() && rDir[nAt] != '/')
            continue;
        const std::string aPart = rDir.substr(0, nAt);
        if (mkdir(aPart.c_str(), 0700) != 0 && errno != EEXIST) {
            rWhy = "cannot make the folder " + aPart + ": " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

} // namespace

// A relative or empty variable is passed over like an unset one. ReadKeptSettings and
// WriteKeptSettings both take an empty result to mean that no settings are kept.
std::string SettingsPath() {
    const char* pConfig = std::getenv("XDG_CONFIG_HOME");
    if (pConfig && pConfig[0] == '/')
        return std::string(pConfig) + "/quorvan/settings";
    const char* pHome = std::getenv("HOME");
    if (pHome && pHome[0] == '/')
        return std::string(pHome) + "/.config/quorvan/settings";
    return "";
}

bool ParseSettings(const std::string& rText, Settings& rSettings, std::string& rWhy) {
    // Lines are collected here and copied out only after the last one has passed, so a bad line
    // leaves rSettings untouched.
    Settings aRead;
    std::set<std::string> aSeen;
    size_t nLine = 0;
    for (size_t nAt = 0; nAt < rText.size();) {
        size_t nEnd = rText.find('\n', nAt);
        if (nEnd == std::string::npos)
            nEnd = rText.size();
        const std::string aLine = rText.substr(nAt, nEnd - nAt);
        // Without a final newline this goes one past the size, which ends the loop too; with one,
        // no extra empty line is seen.
        nAt = nEnd + 1;
        // Counted before comments and blank lines are skipped, so the number in an error is the
        // one an editor shows.
        ++nLine;
        if (aLine.empty() || aLine[0] == '#')
            continue;
        // Only the first space separates. In "mute  no" with two spaces the value is " no", which
        // is refused.
        const size_t nSpace = aLine.find(' ');
        std::string aWhy;
        if (nSpace == std::string::npos) {
            aWhy = "'" + ShownValue(aLine) + "' has no value (NAME VALUE)";
        } else {
            const std::string aName = aLine.substr(0, nSpace);
            // insert reports false for a name already in the set. The result of SetOne is not
            // needed, since it fills aWhy whenever it fails, and aWhy is tested below for all the
            // cases.
            if (!aSeen.insert(aName).second)
                aWhy = aName + " given twice";
            else
                SetOne(aName, aLine.substr(nSpace + 1), aRead, aWhy);
        }
        if (!aWhy.empty()) {
            rWhy = std::to_string(nLine) + ": " + aWhy;
            return false;
        }
    }
    rSettings = aRead;
    return true;
}

// The order of the settings is fixed, so equal settings give equal text; WriteKeptSettings relies
// on that to compare them.
std::string FormatSettings(const Settings& r) {
    std::string aText =
        "# Quorvan's settings, written when the game ends; the command line wins for its run.\n";
    if (r.bMute)
        aText += std::string("mute ") + (*r.bMute ? "yes" : "no") + "\n";
    if (r.nVolume)
        aText += "volume " + std::to_string(*r.nVolume) + "\n";
    if (r.nScale)
        aText += "scale " + std::to_string(*r.nScale) + "\n";
    if (r.bFullscreen)
        aText += std::string("fullscreen ") + (*r.bFullscreen ? "yes" : "no") + "\n";
    if (r.aLang)
        aText += "language " + *r.aLang + "\n";
    return aText;
}

Settings LoadSettings(const std::string& rPath, std::string& rNote) {
    rNote.clear();
    // O_NONBLOCK keeps the open from hanging on a named pipe that has no writer; what was opened
    // is checked afterwards.
    const int nFd = open(rPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (nFd < 0) {
        // A missing file is the normal state before anything was saved, so it leaves no note.
        if (errno != ENOENT)
            rNote = rPath + ": " + std::strerror(errno);
        return Settings();
    }
    struct stat aStat = {};
    std::string aText;
    std::string aWhy;
    // Asked of the open descriptor, not the path, so the file checked is the one that is read.
    if (fstat(nFd, &aStat) != 0)
        aWhy = std::strerror(errno);
    else if (!S_ISREG(aStat.st_mode))
        aWhy = "not a file";
    else {
        char aBuf[1024];
        for (;;) {
            const ssize_t n = read(nFd, aBuf, sizeof aBuf);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                aWhy = std::strerror(errno);
                break;
            }
            if (n == 0)
                break;
            aText.append(aBuf, size_t(n));
            // Tested after each piece, so at most one buffer beyond the limit is held: 4096 + 1024
            // bytes.
            if (aText.size() > kMaxSettingsBytes) {
                aWhy = "longer than " + std::to_string(kMaxSettingsBytes) + " bytes";
                break;
            }
        }
    }
    close(nFd);
    Settings aSettings;
    if (aWhy.empty() && !ParseSettings(aText, aSettings, aWhy)) {
        // The parser's reason begins with its line number, hence no space after the colon:
        // "PATH:3: reason". The other reasons come from reading and get one.
        rNote = rPath + ":" + aWhy;
        return Settings();
    }
    if (!aWhy.empty()) {
        rNote = rPath + ": " + aWhy;
        return Settings();
    }
    return aSettings;
}

bool SaveSettings(const std::string& rPath, const Settings& rSettings, std::string& rWhy) {
    const size_t nSlash = rPath.rfind('/');
    if (rPath.empty() || rPath[0] != '/' || nSlash == std::string::npos || nSlash + 1 == rPath.size()) {
        rWhy = "no place for the settings file";
        return false;
    }
    const std::string aDir = rPath.substr(0, nSlash);
    if (!MakeFolders(aDir, rWhy))
        return false;
    char aReal[PATH_MAX];
    // WriteFileInFolder refuses a folder whose opened path differs from the one given, so links,
    // such as a linked ~/.config, must be resolved first. realpath needs the folder to exist,
    // which is why MakeFolders runs before it.
    if (!realpath(aDir.c_str(), aReal)) {
        rWhy = "cannot open the folder " + aDir + ": " + std::strerror(errno);
        return false;
    }
    const std::string aText = FormatSettings(rSettings);
    const std::vector<uint8_t> aBytes(aText.begin(), aText.end());
    if (!WriteFileInFolder(aReal, rPath.substr(nSlash + 1), aBytes, rWhy)) {
        rWhy = rPath + ": " + rWhy;
        return false;
    }
    return true;
}

void ApplySettings(const Settings& r, const std::vector<std::string>& rArgs, Options& rOptions) {
    // The first test asks whether the file held the setting, the dereference gives its value, so a
    // stored "mute no" is applied too.
    if (r.bMute && !Given(rArgs, "--mute"))
        rOptions.bMute = *r.bMute;
    if (r.nVolume && !Given(rArgs, "--volume"))
        rOptions.nVolume = *r.nVolume;
    if (r.nScale && !Given(rArgs, "--scale"))
        rOptions.nScale = *r.nScale;
    if (r.bFullscreen && !Given(rArgs, "--fullscreen"))
        rOptions.bFullscreen = *r.bFullscreen;
    if (r.aLang && !Given(rArgs, "--lang"))
        rOptions.aLang = *r.aLang;
}

KeptSettings ReadKeptSettings(const std::vector<std::string>& rArgs, Options& rOptions) {
    KeptSettings aKept;
    // The empty path returned here is also what makes WriteKeptSettings do nothing for such a run.
    if (rOptions.eMode != Options::Mode::Play)
        return aKept;
    aKept.aPath = SettingsPath();
    aKept.aArgs = rArgs;
    if (aKept.aPath.empty())
        return aKept;
    std::string aNote;
    // After an unreadable or broken file this is empty, so ApplySettings below changes nothing.
    aKept.aRead = LoadSettings(aKept.aPath, aNote);
    if (!aNote.empty())
        std::fprintf(stderr, "quorvan: %s; the settings are not used\n", PrintableText(aNote).c_str());
    ApplySettings(aKept.aRead, rArgs, rOptions);
    return aKept;
}

Settings EndedSettings(const KeptSettings& rKept, const Options& rOptions, bool bMuted, int32_t nAmplitude,
                       bool bFullscreen) {
    // Starting from what was read keeps command line values out of the file: with "volume 70"
    // stored and --volume 30 given, a run that leaves the volume alone still ends with 70.
    Settings aEnded = rKept.aRead;
    if (bMuted != rOptions.bMute)
        aEnded.bMute = bMuted;
    // The starting volume is converted so that both sides are amplitudes. Only a changed one is
    // converted back, so an untouched volume keeps the number from the file.
    if (nAmplitude != AmplitudeOfVolume(rOptions.nVolume))
        aEnded.nVolume = VolumeOfAmplitude(nAmplitude);
    if (bFullscreen != rOptions.bFullscreen)
        aEnded.bFullscreen = bFullscreen;
    return aEnded;
}

// rOptions must still be the options the run started with, after ReadKeptSettings has merged the
// file into them, because each difference from them counts as the player's change.
void WriteKeptSettings(const KeptSettings& rKept, const Options& rOptions, bool bFullscreen) {
    if (rKept.aPath.empty())
        return;
    const Settings aEnded =
        EndedSettings(rKept, rOptions, SoundBoard::IsMuted(), SoundBoard::GetVolume(), bFullscreen);
    // A run that changed nothing leaves the file as it is (also one that was not used).
    if (FormatSettings(aEnded) == FormatSettings(rKept.aRead))
        return;
    std::string aWhy;
    if (!SaveSettings(rKept.aPath, aEnded, aWhy))
        std::fprintf(stderr, "quorvan: the settings were not kept: %s\n", PrintableText(aWhy).c_str());
}
