/*
 * Reads files of a pack after checking that they lie inside its folder. Resolve follows the links
 * in a path, and ReadPackFile compares its result with the folder's own resolved path before
 * opening anything. Size and budget are checked on the open file, and only then is it read.
 * Callers must fill PackFolder::aReal through Resolve first, and hand the same ByteBudget to each
 * file that is to share it.
 */
#include "ResPackFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "toolkit/EdgeRules.h"

namespace respack::file {

std::string Resolve(const std::string& rPath, int& rErr) {
    char aBuf[PATH_MAX];
    if (!::realpath(rPath.c_str(), aBuf)) {
        rErr = errno;
        return {};
    }
    rErr = 0;
    return aBuf;
}

bool ReadPackFile(const PackFolder& rPack, const std::string& rRelative, size_t nMax, std::string& rBytes,
                  std::string& rWhy, ByteBudget* pBudget) {
    int nErr = 0;
    const std::string aReal = Resolve(rPack.aReal + "/" + rRelative, nErr);
    if (aReal.empty()) {
        rWhy = nErr == ENOENT ? "is missing" : std::string("cannot be opened: ") + std::strerror(nErr);
        return false;
    }
    // Both paths are resolved by now, so ".." and links are judged by where they lead. A name that
    // resolves to the folder itself is refused too.
    if (aReal == rPack.aReal || !IsInsideFolder(aReal, rPack.aReal)) {
        rWhy = "is a link that points outside the pack folder (to " + aReal + ")";
        return false;
    }
    // O_NONBLOCK keeps a FIFO put in place of a picture from stalling the open; O_NOFOLLOW refuses a
    // link swapped in after the path was resolved.
    const int nFd = ::open(aReal.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (nFd < 0) {
        rWhy = std::string("cannot be opened: ") + std::strerror(errno);
        return false;
    }
    struct stat aStat {};
    // Asks about the open descriptor rather than the path, so the answers are about the very file
    // that is read.
    bool bOk = ::fstat(nFd, &aStat) == 0;
    if (!bOk || !S_ISREG(aStat.st_mode)) {
        rWhy = "is not a regular file";
        ::close(nFd);
        return false;
    }
    if (uint64_t(aStat.st_size) > nMax) {
        rWhy = "is too large (" + std::to_string(aStat.st_size) + " bytes; at most " + std::to_string(nMax) +
               " are allowed)";
        ::close(nFd);
        return false;
    }
    // With 100 bytes left, a file of 150 is refused and sets bSpent but leaves nLeft at 100.
    if (pBudget && uint64_t(aStat.st_size) > pBudget->nLeft) {
        rWhy = "would take the pack's " + std::string(pBudget->pKind) + " files past " +
               std::to_string(pBudget->nTotal) + " bytes in all";
        pBudget->bSpent = true;
        ::close(nFd);
        return false;
    }
    if (pBudget)
        pBudget->nLeft -= uint64_t(aStat.st_size);
    rBytes.clear();
    // Reads at most one byte past the limit, so a file that grows while it is read is caught too.
    char aChunk[65536];
    while (true) {
        const ssize_t nGot = ::read(nFd, aChunk, sizeof aChunk);
        if (nGot < 0) {
            if (errno == EINTR)
                continue;
            rWhy = std::string("cannot be read: ") + std::strerror(errno);
            bOk = false;
            break;
        }
        if (nGot == 0)
            break;
        rBytes.append(aChunk, size_t(nGot));
        if (rBytes.size() > nMax) {
            rWhy = "is too large (more than " + std::to_string(nMax) + " bytes)";
            bOk = false;
            break;
        }
    }
    ::close(nFd);
    return bOk;
}

} // namespace respack::file
