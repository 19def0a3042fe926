// quorvan-packtool: turns text pixel art into PNG and effect text into WAV, lays out a resource pack
// from its sources, checks a pack and draws a contact sheet of its pictures.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "game/ResourceIds.h"
#include "host/ShotFile.h"
#include "media/PngCodec.h"
#include "toolkit/ResMgr.h"
#include "toolkit/ResPack.h"
#include "toolkit/ResPackParser.h"
#include "toolkit/WavFile.h"
#include "tools/packtool/ArtFile.h"
#include "tools/packtool/ContactSheet.h"
#include "tools/packtool/SfxFile.h"

namespace fs = std::filesystem;

namespace {

// Exit status shared by the commands. Each one gathers its messages in a vector of strings, prints
// them at the end and returns kExitProblems if the vector holds any, otherwise 0. A helper that
// fails must therefore append a message: its false result alone does not change the status.
constexpr int kExitProblems = 1;
constexpr int kExitUsage = 2;

const char* const kUsage =
    "Usage: quorvan-packtool COMMAND ARGS...\n"
    "\n"
    "  art IN.art OUT.png              convert text pixel art to PNG\n"
    "  icon IN.art OUT.png SIDE        render art as a SIDE x SIDE icon, scaled by whole pixels\n"
    "  sfx IN.sfx OUT.wav              render effect text as a 16-bit 44100 Hz mono WAV\n"
    "  pack SRC_DIR OUT_DIR            lay out a pack: every SRC_DIR/art/NAME.art as OUT_DIR/NAME.png,\n"
    "                                  every SRC_DIR/sound/NAME.sfx as OUT_DIR/NAME.wav,\n"
    "                                  pack.txt and strings.*.txt copied\n"
    "  check PACK_DIR [LANG] [--bases DIR]\n"
    "                                  check a pack in LANG (default: every language it has); a pack\n"
    "                                  with a \"base NAME\" line is checked over the pack NAME of DIR\n"
    "                                  (default: the folder that holds PACK_DIR)\n"
    "  contact-sheet PACK_DIR OUT.png [--zoom N]\n"
    "                                  draw every bitmap of the pack with its id on one PNG\n"
    "  --help                          show this text\n"
    "\n"
    "Problems are printed one a line as FILE:LINE: message (id N); the exit status is 1 when there\n"
    "was any, 2 on a usage error.\n";

// Returns the exit status as well as printing, so that a command can leave with a single return
// statement. Wrong arguments thus end with status 2 and never mix with the status 1 of a bad
// source or pack.
int UsageError(const std::string& rMessage) {
    std::cerr << "quorvan-packtool: " << rMessage << "; see quorvan-packtool --help\n";
    return kExitUsage;
}

void PrintErrors(const std::vector<std::string>& rErrors) {
    for (const std::string& r : rErrors)
        std::cerr << r << '\n';
}

// Reads a whole source file of at most nMax bytes. On failure appends "FILE: why" to rErrors.
bool ReadSource(const std::string& rPath, size_t nMax, std::string& rText,
                std::vector<std::string>& rErrors) {
    // The error_code overloads keep a missing or unreadable path from throwing; it is reported as
    // a message like other failures. Folders and devices are turned away here, before anything is
    // opened.
    std::error_code aEc;
    if (!fs::is_regular_file(rPath, aEc)) {
        rErrors.push_back(rPath + ": " + (fs::exists(rPath, aEc) ? "not a regular file" : "no such file"));
        return false;
    }
    std::ifstream aIn(rPath, std::ios::binary);
    if (!aIn) {
        rErrors.push_back(rPath + ": cannot be opened: " + std::strerror(errno));
        return false;
    }
    // Asks for one byte more than is allowed, so an oversized file shows itself without being read
    // whole. With nMax 10, a file of 10 bytes gives gcount 10 and passes, while one of 11 or 5000
    // bytes gives 11 and is refused. The resize then cuts the zero padding off a shorter file; an
    // empty file gives an empty text and true.
    rText.assign(nMax + 1, '\0');
    aIn.read(rText.data(), std::streamsize(rText.size()));
    rText.resize(size_t(aIn.gcount()));
    if (rText.size() > nMax) {
        rErrors.push_back(rPath + ": too large (more than " + std::to_string(nMax) + " bytes)");
        return false;
    }
    return true;
}

// Writes the bytes as the file rPath as the game writes its shots (host/ShotFile.h): into a new file of
// a random name in the same folder, made exclusively and never through a link, every write checked,
// then renamed over rPath; a link at rPath is replaced, never written through. A failure appends
// "PATH: cannot be written: why" to rErrors and leaves nothing behind.
bool WriteBytes(const std::string& rPath, const std::vector<uint8_t>& rBytes,
                std::vector<std::string>& rErrors) {
    const fs::path aPath(rPath);
    // A bare name such as "out.png" has an empty parent path, which realpath would refuse, so it
    // is taken as the current folder.
    const fs::path aParent = aPath.parent_path().empty() ? fs::path(".") : aPath.parent_path();
    std::string aWhy;
    // Given a null buffer, realpath allocates the result, which has to be released with free. It
    // also fails when the folder does not exist, so missing output folders are reported here, not
    // made.
    char* pDir = realpath(aParent.c_str(), nullptr);
    if (!pDir) {
        // errno has to be read at once, before another library call can change it.
        aWhy = std::strerror(errno);
    } else {
        const bool bWritten = WriteFileInFolder(pDir, aPath.filename().string(), rBytes, aWhy);
        std::free(pDir);
        if (bWritten)
            return true;
    }
    rErrors.push_back(rPath + ": cannot be written: " + aWhy);
    return false;
}

// Overload for text and WAV data held in a string; it copies the bytes into a vector and goes
// through the same replace-by-rename path.
bool WriteBytes(const std::string& rPath, const std::string& rBytes, std::vector<std::string>& rErrors) {
    return WriteBytes(rPath, std::vector<uint8_t>(rBytes.begin(), rBytes.end()), rErrors);
}

// Encodes the whole picture in memory first, so a failure to encode leaves an existing file at
// rPath as it was.
bool WritePng(const std::string& rPath, const Bitmap& rBitmap, std::vector<std::string>& rErrors) {
    std::vector<uint8_t> aPng;
    std::string aWhy;
    if (!png::EncodeMemory(rBitmap.GetPixels().data(), rBitmap.GetSizePixel(), aPng, aWhy)) {
        rErrors.push_back(rPath + ": cannot be written: " + aWhy);
        return false;
    }
    return WriteBytes(rPath, aPng, rErrors);
}

// Renders effect text into WAV bytes; false with rErrors filled when the text does not parse.
bool RenderSfxFile(const std::string& rPath, std::string& rWav, std::vector<std::string>& rErrors) {
    std::string aText;
    SfxEffect aEffect;
    // The order matters: ParseSfx runs only when the text was read, so an unreadable file yields
    // its read error and no parse errors on an empty text.
    if (!ReadSource(rPath, respack::MAX_TEXT_FILE_BYTES, aText, rErrors) ||
        !ParseSfx(aText, rPath, aEffect, rErrors))
        return false;
    const std::vector<int16_t> aSamples = RenderSfx(aEffect);
    rWav = respack::EncodeWav(aSamples.data(), aSamples.size(), SFX_RATE, 1);
    return true;
}

int CmdSfx(const std::vector<std::string>& rArgs) {
    if (rArgs.size() != 2)
        return UsageError("sfx takes IN.sfx OUT.wav");
    std::vector<std::string> aErrors;
    std::string aWav;
    // The result of WriteBytes can be ignored because a failed write has added its message to
    // aErrors, and the status is taken from there.
    if (RenderSfxFile(rArgs[0], aWav, aErrors))
        WriteBytes(rArgs[1], aWav, aErrors);
    PrintErrors(aErrors);
    return aErrors.empty() ? 0 : kExitProblems;
}

// Reads and parses one art file for both the art, icon and pack commands. On false rArt may be
// incomplete and must not be drawn; the callers skip it.
bool LoadArt(const std::string& rPath, ArtPicture& rArt, std::vector<std::string>& rErrors) {
    std::string aText;
    return ReadSource(rPath, respack::MAX_TEXT_FILE_BYTES, aText, rErrors) &&
           ParseArt(aText, rPath, rArt, rErrors);
}

int CmdArt(const std::vector<std::string>& rArgs) {
    if (rArgs.size() != 2)
        return UsageError("art takes IN.art OUT.png");
    std::vector<std::string> aErrors;
    ArtPicture aArt;
    if (LoadArt(rArgs[0], aArt, aErrors))
        WritePng(rArgs[1], RenderArt(aArt), aErrors);
    PrintErrors(aErrors);
    return aErrors.empty() ? 0 : kExitProblems;
}

int CmdIcon(const std::vector<std::string>& rArgs) {
    if (rArgs.size() != 3)
        return UsageError("icon takes IN.art OUT.png SIDE");
    int nSide = 0;
    std::istringstream aIn(rArgs[2]);
    // The eof test demands that the number reaches the end of the argument: "64" passes, "64x" and
    // "64 " stop early and are refused. A value too large for int fails the extraction itself.
    if (!(aIn >> nSide) || !aIn.eof() || nSide < 1 || nSide > 1024)
        return UsageError("icon side \"" + rArgs[2] + "\" is not a number from 1 to 1024");
    std::vector<std::string> aErrors;
    ArtPicture aArt;
    if (LoadArt(rArgs[0], aArt, aErrors))
        WritePng(rArgs[1], RenderIcon(aArt, nSide), aErrors);
    PrintErrors(aErrors);
    return aErrors.empty() ? 0 : kExitProblems;
}

// Decides both which files pack copies from the source folder and which text files in the output
// folder it may delete, so widening it widens both.
bool IsPackTextFile(const std::string& rName) {
    if (rName == respack::INDEX_FILE)
        return true;
    // "strings." is 8 characters and ".txt" is 4, so a name needs more than 12 to have a language
    // between them. "strings.en.txt" has 14, and substr(8, 2) gives "en". The size test must come
    // before substr: in "strings.txt", 11 characters, prefix and suffix share the dot, and 11 - 12
    // would wrap around to a huge length.
    return rName.starts_with("strings.") && rName.ends_with(".txt") && rName.size() > 12 &&
           respack::IsValidLanguage(std::string_view(rName).substr(8, rName.size() - 12));
}

// Carries on after a bad source file, so one run reports the problems of all of them and still
// writes the good ones. aWritten collects the names that were really written and drives the
// clean-up at the end.
int CmdPack(const std::vector<std::string>& rArgs) {
    if (rArgs.size() != 2)
        return UsageError("pack takes SRC_DIR OUT_DIR");
    const fs::path aSrc = rArgs[0];
    const fs::path aOut = rArgs[1];
    std::vector<std::string> aErrors;
    std::error_code aEc;
    // These two early returns also protect the output: with a mistyped SRC_DIR nothing would be
    // written, and the clean-up below would then empty OUT_DIR of its pictures, sounds and texts.
    if (!fs::is_directory(aSrc, aEc)) {
        std::cerr << aSrc.string() << ": not a folder\n";
        return kExitProblems;
    }
    fs::create_directories(aOut, aEc);
    if (aEc) {
        std::cerr << aOut.string() << ": cannot be made: " << aEc.message() << '\n';
        return kExitProblems;
    }

    // Plain file names without a folder, as the clean-up compares them with the names it finds
    // directly in OUT_DIR.
    std::vector<std::string> aWritten;
    for (const auto& rEntry : fs::directory_iterator(aSrc, aEc)) {
        const std::string aName = rEntry.path().filename().string();
        if (!rEntry.is_regular_file() || !IsPackTextFile(aName))
            continue;
        std::string aText;
        if (!ReadSource(rEntry.path().string(), respack::MAX_TEXT_FILE_BYTES, aText, aErrors))
            continue;
        if (WriteBytes((aOut / aName).string(), aText, aErrors))
            aWritten.push_back(aName);
    }
    // A source without an art folder is no error here; it just gives no pictures. The same holds
    // for the sound folder below.
    std::vector<fs::path> aArtFiles;
    if (fs::is_directory(aSrc / "art", aEc))
        for (const auto& rEntry : fs::directory_iterator(aSrc / "art", aEc))
            if (rEntry.is_regular_file() && rEntry.path().extension() == ".art")
                aArtFiles.push_back(rEntry.path());
    // directory_iterator gives entries in no set order; sorting keeps the order of the messages
    // the same from run to run.
    std::sort(aArtFiles.begin(), aArtFiles.end());
    for (const fs::path& rArtPath : aArtFiles) {
        ArtPicture aArt;
        if (!LoadArt(rArtPath.string(), aArt, aErrors))
            continue;
        // Only the last extension is replaced, so "hero.big.art" becomes "hero.big.png".
        const std::string aName = rArtPath.stem().string() + ".png";
        if (WritePng((aOut / aName).string(), RenderArt(aArt), aErrors))
            aWritten.push_back(aName);
    }
    std::vector<fs::path> aSfxFiles;
    if (fs::is_directory(aSrc / "sound", aEc))
        for (const auto& rEntry : fs::directory_iterator(aSrc / "sound", aEc))
            if (rEntry.is_regular_file() && rEntry.path().extension() == ".sfx")
                aSfxFiles.push_back(rEntry.path());
    // Sorted for the same reason as the art files.
    std::sort(aSfxFiles.begin(), aSfxFiles.end());
    for (const fs::path& rSfxPath : aSfxFiles) {
        std::string aWav;
        if (!RenderSfxFile(rSfxPath.string(), aWav, aErrors))
            continue;
        const std::string aName = rSfxPath.stem().string() + ".wav";
        if (WriteBytes((aOut / aName).string(), aWav, aErrors))
            aWritten.push_back(aName);
    }
    // A picture or sound whose source is gone must not linger in the pack and hide that it is missing.
    for (const auto& rEntry : fs::directory_iterator(aOut, aEc)) {
        const std::string aName = rEntry.path().filename().string();
        // Only these kinds of file are candidates for removal; anything else in OUT_DIR stays. A
        // PNG or WAV put there by hand does count and is deleted, as is the old output of a source
        // that failed in this run. Subfolders are not entered.
        const bool bOurs = rEntry.path().extension() == ".png" || rEntry.path().extension() == ".wav" ||
                           IsPackTextFile(aName);
        if (bOurs && rEntry.is_regular_file() &&
            std::find(aWritten.begin(), aWritten.end(), aName) == aWritten.end())
            fs::remove(rEntry.path(), aEc);
    }
    PrintErrors(aErrors);
    return aErrors.empty() ? 0 : kExitProblems;
}

// Opens the pack once per language through ResMgr::OpenPack and merges the messages. The summary
// goes to standard output only when no language gave a message.
int CmdCheck(const std::vector<std::string>& rAll) {
    // --bases DIR: where the pack's "base NAME" line finds NAME (default: the folder holding the pack).
    std::vector<std::string> rArgs;
    std::string aBases;
    for (size_t i = 0; i < rAll.size(); ++i) {
        if (rAll[i] != "--bases") {
            rArgs.push_back(rAll[i]);
        } else if (i + 1 == rAll.size() || rAll[i + 1].empty()) {
            // An empty value is refused because an empty aBases already means that the option was
            // not given.
            return UsageError("--bases needs the folder of the installed packs");
        } else {
            // The increment steps over the value, so it is not also taken as PACK_DIR or LANG. If
            // the option is repeated, the last one counts.
            aBases = rAll[++i];
        }
    }
    if (rArgs.empty() || rArgs.size() > 2)
        return UsageError("check takes PACK_DIR [LANG] [--bases DIR]");
    std::vector<std::string> aLangs;
    if (rArgs.size() == 2) {
        aLangs.push_back(rArgs[1]);
    } else {
        aLangs = respack::ListPackLanguages(rArgs[0], aBases);
        // With no language at all, one check still reports everything else that is wrong.
        if (aLangs.empty())
            aLangs.push_back("en");
    }
    std::vector<std::string> aAll;
    size_t nBitmaps = 0;
    size_t nStrings = 0;
    size_t nSounds = 0;
    for (const std::string& rLang : aLangs) {
        std::vector<std::string> aErrors;
        std::unique_ptr<ResMgr> pMgr =
            ResMgr::OpenPack(rArgs[0], rLang, GameResources(), aErrors, nullptr, aBases);
        if (pMgr) {
            // Overwritten for each language, not added up, so the summary shows the counts of the
            // last language opened: two languages of 40 strings each print 40, not 80.
            nBitmaps = pMgr->GetBitmaps().size();
            nStrings = pMgr->GetStrings().size();
            nSounds = pMgr->GetSounds().size();
        }
        // The index and the pictures are checked once per language; report each problem once.
        for (std::string& r : aErrors)
            if (std::find(aAll.begin(), aAll.end(), r) == aAll.end())
                aAll.push_back(std::move(r));
    }
    PrintErrors(aAll);
    if (!aAll.empty()) {
        std::cerr << rArgs[0] << ": " << aAll.size() << (aAll.size() == 1 ? " problem\n" : " problems\n");
        return kExitProblems;
    }
    std::string aJoined;
    for (const std::string& r : aLangs)
        aJoined += (aJoined.empty() ? "" : ", ") + r;
    std::cout << rArgs[0] << ": ok (" << nBitmaps << " bitmaps; " << nSounds << " sounds; " << nStrings
              << " strings in " << aJoined << ")\n";
    return 0;
}

int CmdContactSheet(const std::vector<std::string>& rArgs) {
    std::vector<std::string> aPositional;
    // The zoom used when the option is absent; --zoom may stand before, between or after the two
    // paths.
    int nZoom = 2;
    for (size_t i = 0; i < rArgs.size(); ++i) {
        if (rArgs[i] == "--zoom") {
            if (i + 1 == rArgs.size())
                return UsageError("--zoom needs a number");
            std::istringstream aIn(rArgs[++i]);
            // The same whole-argument test as for the icon side: "3" passes, "3x", "0" and "9" are
            // refused.
            if (!(aIn >> nZoom) || !aIn.eof() || nZoom < 1 || nZoom > 8)
                return UsageError("--zoom \"" + rArgs[i] + "\" is not a number from 1 to 8");
        } else {
            aPositional.push_back(rArgs[i]);
        }
    }
    if (aPositional.size() != 2)
        return UsageError("contact-sheet takes PACK_DIR OUT.png [--zoom N]");
    std::vector<std::string> aLangs = respack::ListPackLanguages(aPositional[0]);
    // Prefers "en" when the pack has it or lists no language at all, otherwise takes the first one
    // listed: "de, en" gives "en", "de, fr" gives "de".
    const std::string aLang =
        aLangs.empty() || std::count(aLangs.begin(), aLangs.end(), "en") ? "en" : aLangs[0];
    std::vector<std::string> aErrors;
    std::unique_ptr<ResMgr> pMgr = ResMgr::OpenPack(aPositional[0], aLang, GameResources(), aErrors);
    // The sheet is drawn whenever a manager comes back, even if messages came with it; those are
    // still printed and make the status 1.
    if (pMgr)
        WritePng(aPositional[1], DrawContactSheet(*pMgr, nZoom), aErrors);
    PrintErrors(aErrors);
    return aErrors.empty() ? 0 : kExitProblems;
}

} // namespace

int main(int argc, char** argv) {
    // Skips the program name. After the command word is erased below, each command sees only its
    // own arguments, so their counts start at its first operand.
    std::vector<std::string> aArgs(argv + 1, argv + argc);
    if (aArgs.empty())
        return UsageError("no command given");
    const std::string aCommand = aArgs.front();
    aArgs.erase(aArgs.begin());
    // Help is recognised only as the first word and goes to standard output with status 0, while
    // usage errors go to standard error.
    if (aCommand == "--help" || aCommand == "-h" || aCommand == "help") {
        std::cout << kUsage;
        return 0;
    }
    if (aCommand == "art")
        return CmdArt(aArgs);
    if (aCommand == "sfx")
        return CmdSfx(aArgs);
    if (aCommand == "icon")
        return CmdIcon(aArgs);
    if (aCommand == "pack")
        return CmdPack(aArgs);
    if (aCommand == "check")
        return CmdCheck(aArgs);
    if (aCommand == "contact-sheet")
        return CmdContactSheet(aArgs);
    return UsageError("unknown command \"" + aCommand + "\"");
}
