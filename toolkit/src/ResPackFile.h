#pragma once
// Reading a file of a resource pack: the folder as shown and as resolved, the byte budget the files share,
// and the checked read that keeps every file inside the pack. Internal to the toolkit library.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "toolkit/Sound.h"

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

// The file rRelative of the pack (one ReadPackFile read, of nSize bytes) mapped read-only, its pages
// read from the file as they are first touched; null when it cannot be mapped or is no longer nSize
// bytes. The mapping goes with the last holder.
std::shared_ptr<const void> MapPackFile(const PackFolder& rPack, const std::string& rRelative, size_t nSize);

// Reads and checks the pack's WAV file rRelative (within rBudget's WAV bytes) and fills rSound with its
// samples: a mapping of the file where they are stored as they are played, else decoded. On failure
// returns false and sets rWhy (a phrase that follows the file's name).
bool ReadPackSound(const PackFolder& rPack, const std::string& rRelative, ByteBudget& rBudget, Sound& rSound,
                   std::string& rWhy);

} // namespace respack::file
