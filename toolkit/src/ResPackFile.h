#pragma once
// Reading a file of a resource pack: the folder as shown and as resolved, the byte budget the files share,
// and the checked read that keeps every file inside the pack. Internal to the toolkit library.
#include <cstddef>
#include <cstdint>
#include <string>

namespace respack::file {

// A pack folder: the path as the caller gave it (for messages) and as the system resolves it.
struct PackFolder {
    std::string aShown;
    std::string aReal;

    std::string Shown(const std::string& rRelative) const {
        if (rRelative.empty() || aShown.back() == '/')
            return aShown + rRelative;
        return aShown + "/" + rRelative;
    }
};

// What is left of the bytes the pack's files may take together.
struct ByteBudget {
    uint64_t nLeft;
    uint64_t nTotal;
    const char* pKind; // "PNG", "WAV"
    bool bSpent = false;
};

// The path the system resolves rPath to; empty, with errno in rErr, when it cannot.
std::string Resolve(const std::string& rPath, int& rErr);

// Reads the file rRelative of the pack whole, after checking that it resolves to a regular file inside
// the pack folder and holds at most nMax bytes. With pBudget, the file's size must also fit in what is
// left of the budget, which it then uses up; a file too big for it sets bSpent. On failure returns false
// and sets rWhy (a phrase that follows the file's name).
bool ReadPackFile(const PackFolder& rPack, const std::string& rRelative, size_t nMax, std::string& rBytes,
                  std::string& rWhy, ByteBudget* pBudget = nullptr);

} // namespace respack::file
