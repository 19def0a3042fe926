#pragma once
// A headless run's script: one command a line, parsed whole before anything runs.
//
//   wait MS      advance the virtual clock by MS milliseconds
//   key NAME     press and release a key: left right up down space plus minus return escape, a letter,
//                a digit
//   move X Y     the pointer moves to (X, Y) in the game window's client coordinates
//   click X Y    the pointer moves there, button 1 goes down and up
//   ok           OK on the message box that runs modally (an error when none does)
//   shot NAME    the game window's picture as PNG file NAME inside the output folder (a safe relative
//                path: IsSafeRelativePath in toolkit/EdgeRules.h)
//   close        the game window's close request
//
// '#' starts a comment; blank lines are ignored.
#include <cstdint>
#include <string>
#include <vector>

struct ScriptCommand {
    enum class Kind { Wait, Key, Move, Click, Ok, Shot, Close };
    Kind eKind = Kind::Wait;
    int nLine = 0;          // 1-based line in the script file
    uint32_t nMs = 0;       // wait
    uint16_t nKey = 0;      // key: the toolkit's key code
    int32_t nX = 0, nY = 0; // move, click
    std::string aName;      // shot: the file name relative to the output folder
};

struct Script {
    std::string aFile; // as named on the command line, for messages
    std::vector<ScriptCommand> aCommands;
};

// Longest wait of one line: an hour of virtual time.
constexpr uint32_t kMaxScriptWaitMs = 3600u * 1000u;
// Largest script file read.
constexpr size_t kMaxScriptBytes = 1u << 20;

// A message about the script rFile, in the one form every script message has: "FILE:LINE: message", or
// "FILE: message" for nLine 0. File name and message are shown by PrintableText (toolkit/EdgeRules.h),
// so that no byte of a name from the command line or of a script line reaches the terminal raw.
std::string ScriptMessage(const std::string& rFile, int nLine, const std::string& rMessage);

// Parses the text of the script named rFile. False with "FILE:LINE: message" in rError at the first bad
// line; rScript is filled only on success.
bool ParseScript(const std::string& rFile, const std::string& rText, Script& rScript, std::string& rError);
// Reads and parses the script file. False with "FILE: message" when it cannot be read or is too large,
// or with the parser's message.
bool LoadScript(const std::string& rFile, Script& rScript, std::string& rError);

// The key code for a key name of the script; false for an unknown name.
bool KeyFromName(const std::string& rName, uint16_t& rCode);

// Resolves the shot file rName inside the existing folder rOutDir: the name must pass IsSafeRelativePath
// (toolkit/EdgeRules.h) and its folder must exist and, with every
// symbolic link resolved, lie inside rOutDir; the file itself must not be a symbolic link or a folder.
// Gives the path to write in rPath; false with the reason in rWhy.
bool ResolveShotPath(const std::string& rOutDir, const std::string& rName, std::string& rPath,
                     std::string& rWhy);
