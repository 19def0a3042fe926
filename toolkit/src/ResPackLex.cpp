// Line lexing and the checks shared by the pack's text formats: lines, blanks, ids, well-formed UTF-8,
// language names, the error line.
#include "ResPackLex.h"

#include <cstdio>

#include "toolkit/EdgeRules.h"
#include "toolkit/ResPackParser.h"

namespace respack::lex {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view a) {
    while (!a.empty() && IsBlank(a.front()))
        a.remove_prefix(1);
    while (!a.empty() && IsBlank(a.back()))
        a.remove_suffix(1);
    return a;
}

// A # starts a comment only as the first character that is not a blank; later in a line it is
// ordinary text.
bool IsIgnoredLine(std::string_view aLine) {
    std::string_view a = Trim(aLine);
    return a.empty() || a.front() == '#';
}

// Takes decimal digits only, so signs and blanks are refused, while "007" gives 7. rId is left
// alone on failure.
bool ParseId(std::string_view a, uint16_t& rId, std::string& rWhy) {
    if (a.empty()) {
        rWhy = "missing id";
        return false;
    }
    uint32_t nValue = 0;
    for (char c : a) {
        if (c < '0' || c > '9') {
            rWhy = "id \"" + std::string(a) + "\" is not a number";
            return false;
        }
        nValue = nValue * 10 + uint32_t(c - '0');
        // Stops at the first value past the limit, so a long run of digits cannot overflow: the
        // largest value reached is 65535 * 10 + 9 = 655359.
        if (nValue > 65535)
            break;
    }
    if (nValue < 1 || nValue > 65535) {
        rWhy = "id " + std::string(a) + " is out of range 1 to 65535";
        return false;
    }
    rId = uint16_t(nValue);
    return true;
}

std::string HexByte(unsigned char c) {
    char aBuf[8];
    std::snprintf(aBuf, sizeof aBuf, "0x%02X", unsigned(c));
    return aBuf;
}

bool IsControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

void SkipByteOrderMark(std::string_view& rText) {
    static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (rText.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        rText.remove_prefix(kByteOrderMark.size());
}

// Returns the line, counted from 1, of the first carriage return that is followed by something
// other than a line feed, or 0 if there is none. "a\nb\rc" gives 2.
int32_t FindBareCarriageReturn(std::string_view aText) {
    int32_t nLine = 1;
    for (size_t i = 0; i < aText.size(); ++i) {
        if (aText[i] == '\n')
            ++nLine;
        else if (aText[i] == '\r' && i + 1 < aText.size() && aText[i + 1] != '\n')
            return nLine; // a carriage return that ends the file is taken for a CR LF cut short
    }
    return 0;
}

bool RefuseBareCarriageReturns(std::string_view aText, const std::string& rFile,
                               std::vector<std::string>& rErrors) {
    const int32_t nLine = FindBareCarriageReturn(aText);
    if (nLine == 0)
        return false;
    rErrors.push_back(FormatError(rFile, nLine,
                                  "the line ends in a carriage return alone (CR, as old Mac editors write); "
                                  "lines must end in LF or CR LF"));
    return true;
}

} // namespace respack::lex

namespace respack {

std::string FormatError(const std::string& rFile, int32_t nLine, const std::string& rMessage, int32_t nId) {
    // Words, ids and file names from the pack and the folder's own name are outside text: shown so that
    // none can break the line or act on the terminal.
    std::string a = PrintableText(rFile);
    if (nLine > 0)
        a += ":" + std::to_string(nLine);
    a += ": " + PrintableText(rMessage);
    if (nId >= 0)
        a += " (id " + std::to_string(nId) + ")";
    return a;
}

// Returns the byte offset at which the first bad sequence starts, not the byte in it that broke
// the rule.
size_t FindInvalidUtf8(std::string_view aText) {
    const auto* p = reinterpret_cast<const unsigned char*>(aText.data());
    const size_t n = aText.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t nMore;
        uint32_t nCode;
        uint32_t nMin;
        if ((c & 0xE0) == 0xC0) {
            nMore = 1, nCode = c & 0x1F, nMin = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            nMore = 2, nCode = c & 0x0F, nMin = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            nMore = 3, nCode = c & 0x07, nMin = 0x10000;
        } else {
            return i;
        }
        // A sequence cut off by the end of the text is refused before its missing bytes are read.
        if (n - i <= nMore)
            return i;
        for (size_t k = 1; k <= nMore; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return i;
            // Each further byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
            nCode = (nCode << 6) | (p[i + k] & 0x3F);
        }
        // Refuses forms longer than needed (C0 80 gives 0, below 0x80), codes past the end of
        // Unicode and the surrogates.
        if (nCode < nMin || nCode > 0x10FFFF || (nCode >= 0xD800 && nCode <= 0xDFFF))
            return i;
        i += nMore + 1;
    }
    return std::string_view::npos;
}

// Accepts two or three lower-case letters, alone or followed by - or _ and two to eight letters or
// digits. No slash or dot can pass, so LoadStrings can put the name into a file name.
bool IsValidLanguage(std::string_view aLang) {
    auto IsLower = [](char c) {
        return c >= 'a' && c <= 'z';
    };
    auto IsAlnum = [&](char c) {
        return IsLower(c) || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    };
    size_t i = 0;
    while (i < aLang.size() && IsLower(aLang[i]))
        ++i;
    if (i < 2 || i > 3)
        return false;
    if (i == aLang.size())
        return true;
    if (aLang[i] != '-' && aLang[i] != '_')
        return false;
    const size_t nRest = aLang.size() - i - 1;
    if (nRest < 2 || nRest > 8)
        return false;
    // A second separator fails here, as in "zh_Hant_TW".
    for (size_t k = i + 1; k < aLang.size(); ++k)
        if (!IsAlnum(aLang[k]))
            return false;
    return true;
}

} // namespace respack
