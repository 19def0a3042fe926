#pragma once
// The rules for what comes in from outside the program (option values, script lines, pack files) and
// goes back out in messages and logs. Each rule lives here once; the options, the script runner and the
// resource pack all call these.
#include <cstddef>
#include <string>
#include <string_view>

// aText as it may appear inside a one-line message: every byte that is not printable ASCII (below 0x20,
// 0x7F and above) is written as \xNN with two upper-case hex digits, so that no outside text can break
// the line, move the cursor or pass for another text. Everything else, the backslash included, is kept.
// With nMaxBytes, only the first nMaxBytes bytes are shown, followed by "..." when there were more.
std::string PrintableText(std::string_view aText, size_t nMaxBytes = std::string_view::npos);

// True when aPath names a file that stays inside the folder it is relative to, by its text alone: not
// empty, not absolute, not ending in '/', no backslash or control character, no ".." and no empty or "."
// part. Otherwise false with the reason in rWhy, worded to follow the name ("is empty", "leaves the
// pack folder through '..'"); aFolder names the folder in the reasons ("the pack folder"). Links on the
// way are the caller's to check.
bool IsSafeRelativePath(std::string_view aPath, std::string_view aFolder, std::string& rWhy);

// True when the resolved path aReal is the folder aFolder itself or lies beneath it, compared part by
// part: "/a/out/x" is inside "/a/out" (or "/a/out/"), "/a/outside" is not. Both must already be
// resolved (absolute, links followed, no "." or ".."), as the checks after realpath() want; "/" holds
// every absolute path.
bool IsInsideFolder(std::string_view aReal, std::string_view aFolder);

// aText with '"', '\' and the line feed escaped as \" \\ \n, all other bytes as they are: the escapes
// of the strings files and of the script log.
std::string EscapeText(std::string_view aText);

// EscapeText(aText) in double quotes, as the script log writes every text.
std::string QuoteText(std::string_view aText);
