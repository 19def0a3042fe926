/*
 * Holds text rules for data crossing the program's edge: making bytes printable, judging paths and
 * quoting strings. The path checks work on the characters alone and never look at the file system,
 * so links are not resolved here.
 */
#include "toolkit/EdgeRules.h"

namespace {

bool IsControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

} // namespace

// nMaxBytes counts input bytes, while the result may be longer: each escaped byte takes four
// characters, and a cut adds "...". Bytes from 0x80 up are escaped singly, so a UTF-8 C3 A9
// becomes \xC3\xA9.
std::string PrintableText(std::string_view aText, size_t nMaxBytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const std::string_view aShown = aText.substr(0, nMaxBytes);
    std::string aOut;
    aOut.reserve(aShown.size());
    for (char c : aShown) {
        const auto u = static_cast<unsigned char>(c);
        if (IsControl(u) || u >= 0x80) {
            aOut += "\\x";
            aOut += kHex[u >> 4];
            aOut += kHex[u & 0xF];
        } else {
            aOut += c;
        }
    }
    if (aShown.size() < aText.size())
        aOut += "...";
    return aOut;
}

// On failure rWhy gets a phrase without a subject, which the caller puts after the name. On
// success it is left unchanged.
bool IsSafeRelativePath(std::string_view aPath, std::string_view aFolder, std::string& rWhy) {
    if (aPath.empty()) {
        rWhy = "is empty";
        return false;
    }
    if (aPath.front() == '/') {
        rWhy = "is an absolute path, not one inside " + std::string(aFolder);
        return false;
    }
    for (char c : aPath) {
        if (IsControl(static_cast<unsigned char>(c)) || c == '\\') {
            rWhy = "holds a backslash or a control character";
            return false;
        }
    }
    if (aPath.back() == '/') {
        rWhy = "names a folder, not a file";
        return false;
    }
    // ".." anywhere is refused before an empty or "." part is, so that a name that tries to leave
    // always says so.
    bool bEmptyPart = false;
    size_t nStart = 0;
    // Splits at each '/'. For the last part nEnd is the size, so nStart becomes size + 1 and the
    // loop ends.
    while (nStart <= aPath.size()) {
        size_t nEnd = aPath.find('/', nStart);
        if (nEnd == std::string_view::npos)
            nEnd = aPath.size();
        const std::string_view aPart = aPath.substr(nStart, nEnd - nStart);
        if (aPart == "..") {
            rWhy = "leaves " + std::string(aFolder) + " through '..'";
            return false;
        }
        // Only remembered here, so that "a//../b" is reported for its '..' and not for the empty
        // part.
        bEmptyPart = bEmptyPart || aPart.empty() || aPart == ".";
        nStart = nEnd + 1;
    }
    if (bEmptyPart) {
        rWhy = "has an empty or '.' component";
        return false;
    }
    return true;
}

// Both paths must be absolute, and the folder itself counts as inside. "/data" holds "/data/x" but
// not "/database", where the character after the prefix is 'b'.
bool IsInsideFolder(std::string_view aReal, std::string_view aFolder) {
    // Trailing slashes go, but a lone "/" stays, as the root holds every absolute path.
    while (aFolder.size() > 1 && aFolder.back() == '/')
        aFolder.remove_suffix(1);
    if (aFolder.empty() || aFolder.front() != '/' || aReal.empty() || aReal.front() != '/')
        return false;
    if (aReal.compare(0, aFolder.size(), aFolder) != 0)
        return false;
    // The folder's last part must end where aReal's does or where its next part starts.
    return aFolder.size() == 1 || aReal.size() == aFolder.size() || aReal[aFolder.size()] == '/';
}

// Escapes quotes, backslashes and newlines; other characters, control ones included, pass
// unchanged.
std::string EscapeText(std::string_view aText) {
    std::string aOut;
    aOut.reserve(aText.size());
    for (char c : aText) {
        if (c == '"' || c == '\\') {
            aOut += '\\';
            aOut += c;
        } else if (c == '\n') {
            aOut += "\\n";
        } else {
            aOut += c;
        }
    }
    return aOut;
}

std::string QuoteText(std::string_view aText) {
    return "\"" + EscapeText(aText) + "\"";
}
