/*
 * Turns the text of a headless script into a list of checked commands, and shot names into paths
 * that may be written. LoadScript reads the file up to a size limit and passes the text to
 * ParseScript, which cuts it into lines and tokens and has ParseLine check each command against
 * kCommands. The inner steps report a bare reason, to which ParseScript adds file and line. No
 * command runs here: a script with one bad line yields no commands at all. ResolveShotPath stands
 * apart from parsing, since it needs the output folder to exist.
 */
#include "host/Script.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/Options.h"
#include "toolkit/EdgeRules.h"
#include "toolkit/KeyEvent.h"

namespace {

// How the reasons of IsSafeRelativePath name the folder of the shots.
constexpr std::string_view kOutputFolder = "the output folder";

// A token for an error message: its first 40 bytes, shown by PrintableText (every command, key name
// and number is short ASCII, so nothing readable is lost).
std::string Shown(const std::string& rToken) {
    return PrintableText(rToken, 40);
}

std::vector<std::string> SplitBlanks(const std::string& rLine) {
    std::vector<std::string> aTokens;
    std::string aCur;
    for (char c : rLine) {
        // The carriage return counts as a blank, so lines ending in CR LF parse like others:
        // "click\t10  20\r" gives the three tokens click, 10 and 20.
        if (c == ' ' || c == '\t' || c == '\r') {
            if (!aCur.empty())
                aTokens.push_back(std::move(aCur));
            // A string that was moved from holds an unspecified value; clearing it makes the next
            // token start empty.
            aCur.clear();
        } else {
            aCur += c;
        }
    }
    if (!aCur.empty())
        aTokens.push_back(std::move(aCur));
    return aTokens;
}

// A decimal integer in [nMin, nMax], with an optional leading '-'.
bool ParseInteger(const std::string& rText, long long nMin, long long nMax, long long& rValue) {
    size_t i = 0;
    bool bNegative = false;
    if (!rText.empty() && rText[0] == '-') {
        bNegative = true;
        i = 1;
    }
    // Refuses an empty text and a lone "-". At most 12 digits keep n below 10^12, so the sum
    // cannot overflow before the range is tested; leading zeros count as digits too.
    if (i >= rText.size() || rText.size() - i > 12)
        return false;
    long long n = 0;
    for (; i < rText.size(); ++i) {
        if (rText[i] < '0' || rText[i] > '9')
            return false;
        n = n * 10 + (rText[i] - '0');
    }
    if (bNegative)
        n = -n;
    if (n < nMin || n > nMax)
        return false;
    rValue = n;
    return true;
}

// One row of the command table. ParseLine relies on nArgs before it indexes the tokens, so it must
// agree with the arguments that the command's case reads and with pArgs.
struct CommandInfo {
    const char* pName;
    ScriptCommand::Kind eKind;
    const char* pArgs; // the argument names, for messages
    size_t nArgs;
};

constexpr CommandInfo kCommands[] = {
    {"wait", ScriptCommand::Kind::Wait, "MS", 1},  {"key", ScriptCommand::Kind::Key, "NAME", 1},
    {"move", ScriptCommand::Kind::Move, "X Y", 2}, {"click", ScriptCommand::Kind::Click, "X Y", 2},
    {"ok", ScriptCommand::Kind::Ok, "", 0},        {"shot", ScriptCommand::Kind::Shot, "NAME", 1},
    {"close", ScriptCommand::Kind::Close, "", 0},
};

// Coordinates beyond this are refused: no window is that large.
constexpr long long kMaxCoordinate = 32767;

// Parses one line's tokens into rCommand; false with the message (without FILE:LINE) in rError.
bool ParseLine(const std::vector<std::string>& rTokens, ScriptCommand& rCommand, std::string& rError) {
    // The caller must pass at least one token; ParseScript skips lines that have none.
    const CommandInfo* pInfo = nullptr;
    for (const CommandInfo& r : kCommands)
        if (rTokens[0] == r.pName)
            pInfo = &r;
    if (!pInfo) {
        rError = "unknown command '" + Shown(rTokens[0]) + "' (wait, key, move, click, ok, shot, close)";
        return false;
    }
    size_t nGot = rTokens.size() - 1;
    // Once this test has passed, the cases below may read rTokens[1], and rTokens[2] for a command
    // with two arguments, without checking the size again.
    if (nGot != pInfo->nArgs) {
        rError = std::string(pInfo->pName) + " takes " + std::to_string(pInfo->nArgs) +
                 (pInfo->nArgs == 1 ? " argument" : " arguments") +
                 (pInfo->nArgs ? std::string(" (") + pInfo->pArgs + ")" : std::string()) + ", got " +
                 std::to_string(nGot);
        return false;
    }
    rCommand.eKind = pInfo->eKind;
    long long n = 0;
    switch (pInfo->eKind) {
    case ScriptCommand::Kind::Wait:
        // The extra test for '-' refuses "-0", which ParseInteger would take as 0 and so as within
        // the range.
        if (!ParseInteger(rTokens[1], 0, kMaxScriptWaitMs, n) || rTokens[1][0] == '-') {
            rError = "bad number '" + Shown(rTokens[1]) + "' for wait MS (0 to " +
                     std::to_string(kMaxScriptWaitMs) + ")";
            return false;
        }
        rCommand.nMs = uint32_t(n);
        break;
    case ScriptCommand::Kind::Key:
        if (!KeyFromName(rTokens[1], rCommand.nKey)) {
            rError = "unknown key '" + Shown(rTokens[1]) +
                     "' (left right up down space plus minus return escape, a letter, a digit)";
            return false;
        }
        break;
    case ScriptCommand::Kind::Move:
    case ScriptCommand::Kind::Click:
        for (int i = 0; i < 2; ++i) {
            // The first round reads token 1 into nX, the second token 2 into nY: "move 10 -5"
            // gives nX 10 and nY -5. Negative values are allowed.
            if (!ParseInteger(rTokens[size_t(i) + 1], -kMaxCoordinate, kMaxCoordinate, n)) {
                rError = std::string("bad number '") + Shown(rTokens[size_t(i) + 1]) + "' for " +
                         pInfo->pName + (i == 0 ? " X" : " Y") + " (-32767 to 32767)";
                return false;
            }
            (i == 0 ? rCommand.nX : rCommand.nY) = int32_t(n);
        }
        break;
    case ScriptCommand::Kind::Shot: {
        std::string aWhy;
        // Judges the name alone, so that a bad one stops the script before it runs; whether its
        // folder exists is left to ResolveShotPath.
        if (!IsSafeRelativePath(rTokens[1], kOutputFolder, aWhy)) {
            rError = "shot name '" + Shown(rTokens[1]) + "' " + aWhy;
            return false;
        }
        rCommand.aName = rTokens[1];
        break;
    }
    case ScriptCommand::Kind::Ok:
    case ScriptCommand::Kind::Close:
        break;
    }
    return true;
}

} // namespace

bool KeyFromName(const std::string& rName, uint16_t& rCode) {
    static const struct {
        const char* pName;
        uint16_t nCode;
    } kNamed[] = {
        {"left", KEY_LEFT},      {"right", KEY_RIGHT},   {"up", KEY_UP},
        {"down", KEY_DOWN},      {"space", KEY_SPACE},   {"plus", KEY_ADD},
        {"minus", KEY_SUBTRACT}, {"return", KEY_RETURN}, {"escape", KEY_ESCAPE},
    };
    // Named keys match in lower case only, so "Left" is unknown, while a single letter is taken in
    // either case.
    for (const auto& r : kNamed) {
        if (rName == r.pName) {
            rCode = r.nCode;
            return true;
        }
    }
    if (rName.size() == 1) {
        char c = rName[0];
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        if (c >= 'A' && c <= 'Z') {
            // Counts on the letter codes following one another from KEY_A, as the digit codes
            // below must from KEY_0: "c" and "C" both give KEY_A + 2.
            rCode = uint16_t(KEY_A + (c - 'A'));
            return true;
        }
        if (c >= '0' && c <= '9') {
            rCode = uint16_t(KEY_0 + (c - '0'));
            return true;
        }
    }
    return false;
}

bool ResolveShotPath(const std::string& rOutDir, const std::string& rName, std::string& rPath,
                     std::string& rWhy) {
    if (!IsSafeRelativePath(rName, kOutputFolder, rWhy))
        return false;
    namespace fs = std::filesystem;
    std::error_code aErr;
    // Resolves the links in the root as well, since the folder test below compares two resolved
    // paths; a root reached through a link would otherwise not match its own subfolders.
    fs::path aRoot = fs::canonical(rOutDir, aErr);
    if (aErr) {
        rWhy = "cannot be written: output folder " + rOutDir + ": " + aErr.message();
        return false;
    }
    fs::path aName(rName);
    // Just the folder part is resolved, because the file may not exist yet and canonical fails on
    // a missing path. For "a/b.png" the folder a must exist; if a is a link to a place outside the
    // root, the test below refuses it.
    fs::path aParent = fs::canonical(aRoot / aName.parent_path(), aErr);
    if (aErr) {
        rWhy = "cannot be written: folder " + (aRoot / aName.parent_path()).string() + ": " + aErr.message();
        return false;
    }
    if (!IsInsideFolder(aParent.string(), aRoot.string())) {
        rWhy = "leaves the output folder through a symbolic link";
        return false;
    }
    fs::path aFile = aParent / aName.filename();
    struct stat aStat;
    // Uses lstat because stat would follow a link and describe its target. A file that does not
    // exist yet makes the call fail and is accepted, as is a regular file already there.
    if (lstat(aFile.c_str(), &aStat) == 0) {
        if (S_ISLNK(aStat.st_mode)) {
            rWhy = "is a symbolic link: shots are never written through links";
            return false;
        }
        if (!S_ISREG(aStat.st_mode)) {
            rWhy = "exists and is not a regular file";
            return false;
        }
    }
    rPath = aFile.string();
    return true;
}

std::string ScriptMessage(const std::string& rFile, int nLine, const std::string& rMessage) {
    std::string aText = ShownPath(rFile);
    if (nLine > 0)
        aText += ":" + std::to_string(nLine);
    // The message's outside parts are shown by PrintableText already; a second pass changes nothing
    // there and keeps a part that was not (a folder name in a reason) from passing raw.
    return aText + ": " + PrintableText(rMessage);
}

bool ParseScript(const std::string& rFile, const std::string& rText, Script& rScript, std::string& rError) {
    // Filled apart from rScript, so a failure halfway leaves the caller's script as it was.
    Script aScript;
    aScript.aFile = rFile;
    std::stringstream aIn(rText);
    std::string aLine;
    int nLine = 0;
    while (std::getline(aIn, aLine)) {
        // Counted before blank and comment lines are skipped, so the number in a message matches
        // the line in the file.
        ++nLine;
        size_t nHash = aLine.find('#');
        // Cuts at the first '#' wherever it stands, even inside a token: "shot a#b.png" becomes
        // "shot a".
        if (nHash != std::string::npos)
            aLine.resize(nHash);
        std::vector<std::string> aTokens = SplitBlanks(aLine);
        if (aTokens.empty())
            continue;
        ScriptCommand aCommand;
        aCommand.nLine = nLine;
        std::string aWhy;
        if (!ParseLine(aTokens, aCommand, aWhy)) {
            rError = ScriptMessage(rFile, nLine, aWhy);
            return false;
        }
        aScript.aCommands.push_back(std::move(aCommand));
    }
    rScript = std::move(aScript);
    return true;
}

bool LoadScript(const std::string& rFile, Script& rScript, std::string& rError) {
    std::error_code aErr;
    // Tested before opening, since on Linux a folder can be opened as a stream and fails only when
    // read. A missing file passes this test and is reported by the open below.
    if (std::filesystem::is_directory(rFile, aErr)) {
        rError = ScriptMessage(rFile, 0, "is a folder, not a script");
        return false;
    }
    std::ifstream aIn(rFile, std::ios::binary);
    if (!aIn) {
        rError = ScriptMessage(rFile, 0, "cannot read the script");
        return false;
    }
    std::string aText;
    char aBuf[65536];
    // The last, short block makes read fail but still leaves bytes in gcount. A file of 70000
    // bytes gives 65536, then 4464 with a failed read, then 0, which ends the loop.
    while (aIn.read(aBuf, sizeof aBuf) || aIn.gcount() > 0) {
        aText.append(aBuf, size_t(aIn.gcount()));
        // Tested after each block, so an endless input such as a device is given up soon after the
        // limit instead of filling the memory.
        if (aText.size() > kMaxScriptBytes) {
            rError =
                ScriptMessage(rFile, 0, "script larger than " + std::to_string(kMaxScriptBytes) + " bytes");
            return false;
        }
    }
    // The loop ends in the same way at the end of the file and on a read error; bad() tells them
    // apart, so a script cut short by an error is not parsed as if it were whole.
    if (aIn.bad()) {
        rError = ScriptMessage(rFile, 0, "cannot read the script");
        return false;
    }
    return ParseScript(rFile, aText, rScript, rError);
}
