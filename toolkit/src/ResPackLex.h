#pragma once
// The line lexing that the pack's index and strings parsers share. Internal to the toolkit library.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace respack::lex {

// Calls f(line, number) for every line of aText; "\r\n" endings count as "\n".
template <typename F>
void ForEachLine(std::string_view aText, F&& f) {
    int32_t nLine = 0;
    size_t nStart = 0;
    while (nStart < aText.size()) {
        size_t nEnd = aText.find('\n', nStart);
        if (nEnd == std::string_view::npos)
            nEnd = aText.size();
        std::string_view aLine = aText.substr(nStart, nEnd - nStart);
        if (!aLine.empty() && aLine.back() == '\r')
            aLine.remove_suffix(1);
        f(aLine, ++nLine);
        nStart = nEnd + 1;
    }
}

// Skips a UTF-8 byte order mark at the start of a text file.
void SkipByteOrderMark(std::string_view& rText);
// The line of the first carriage return that no line feed follows (one that ends the text aside), or 0
// when there is none: a file
// whose lines end in CR alone (as old Mac editors write them) reads as one long line otherwise.
int32_t FindBareCarriageReturn(std::string_view aText);
// "FILE:LINE: lines end in a carriage return alone ..." when aText has such a line end; false otherwise.
bool RefuseBareCarriageReturns(std::string_view aText, const std::string& rFile,
                               std::vector<std::string>& rErrors);

bool IsBlank(char c);
// aLine without leading and trailing blanks or tabs.
std::string_view Trim(std::string_view a);
// True for a blank line and a line whose first non-blank character is '#'.
bool IsIgnoredLine(std::string_view aLine);
// Parses a decimal id of 1 to 65535. On failure sets rWhy.
bool ParseId(std::string_view a, uint16_t& rId, std::string& rWhy);
// "0x1F" for a byte in messages.
std::string HexByte(unsigned char c);
bool IsControl(unsigned char c);

} // namespace respack::lex
