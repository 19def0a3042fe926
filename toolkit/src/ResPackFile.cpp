#include "ResPackFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "toolkit/EdgeRules.h"
#include "toolkit/WavFile.h"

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

namespace {

// Opens the file rRelative of the pack for reading, after checking that it resolves to a regular file
// inside the pack folder; -1, with rWhy, when it does not. rStat is the open file's.
int OpenPackFile(const PackFolder& rPack, const std::string& rRelative, struct stat& rStat,
                 std::string& rWhy) {
    int nErr = 0;
    const std::string aReal = Resolve(rPack.aReal + "/" + rRelative, nErr);
    if (aReal.empty()) {
        rWhy = nErr == ENOENT ? "is missing" : std::string("cannot be opened: ") + std::strerror(nErr);
        return -1;
    }
    if (aReal == rPack.aReal || !IsInsideFolder(aReal, rPack.aReal)) {
        rWhy = "is a link that points outside the pack folder (to " + aReal + ")";
        return -1;
    }
    // O_NONBLOCK keeps a FIFO put in place of a picture from stalling the open; O_NOFOLLOW refuses a
    // link swapped in after the path was resolved.
    const int nFd = ::open(aReal.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (nFd < 0) {
        rWhy = std::string("cannot be opened: ") + std::strerror(errno);
        return -1;
    }
    if (::fstat(nFd, &rStat) != 0 || !S_ISREG(rStat.st_mode)) {
        rWhy = "is not a regular file";
        ::close(nFd);
        return -1;
    }
    return nFd;
}

} // namespace

std::shared_ptr<const void> MapPackFile(const PackFolder& rPack, const std::string& rRelative, size_t nSize) {
#if defined(__EMSCRIPTEN__)
    (void)rPack;
    (void)rRelative;
    (void)nSize;
    return nullptr; // the web build's files are in memory already
#else
    struct stat aStat {};
    std::string aWhy;
    const int nFd = OpenPackFile(rPack, rRelative, aStat, aWhy);
    if (nFd < 0)
        return nullptr;
    void* pBase = MAP_FAILED;
    if (nSize > 0 && uint64_t(aStat.st_size) == uint64_t(nSize))
        pBase = ::mmap(nullptr, nSize, PROT_READ, MAP_PRIVATE, nFd, 0);
    ::close(nFd);
    if (pBase == MAP_FAILED)
        return nullptr;
    return std::shared_ptr<const void>(pBase,
                                       [nSize](const void* p) { ::munmap(const_cast<void*>(p), nSize); });
#endif
}

bool ReadPackFile(const PackFolder& rPack, const std::string& rRelative, size_t nMax, std::string& rBytes,
                  std::string& rWhy, ByteBudget* pBudget) {
    struct stat aStat {};
    const int nFd = OpenPackFile(rPack, rRelative, aStat, rWhy);
    if (nFd < 0)
        return false;
    bool bOk = true;
    if (uint64_t(aStat.st_size) > nMax) {
        rWhy = "is too large (" + std::to_string(aStat.st_size) + " bytes; at most " + std::to_string(nMax) +
               " are allowed)";
        ::close(nFd);
        return false;
    }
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

bool ReadPackSound(const PackFolder& rPack, const std::string& rRelative, ByteBudget& rBudget, Sound& rSound,
                   std::string& rWhy) {
    rSound = Sound();
    std::string aBytes;
    WavHeader aHeader;
    if (!ReadPackFile(rPack, rRelative, MAX_WAV_FILE_BYTES, aBytes, rWhy, &rBudget) ||
        !CheckWav(aBytes, aHeader, rWhy))
        return false;
    // Samples stored as they are played stay in the file, mapped: a sound's memory is taken when it
    // first plays, and a sound that never plays takes none. The bytes read are what was checked; a file
    // that cannot be mapped, or changed size since, is decoded from them instead.
    std::shared_ptr<const void> pMapped;
    if (SamplesAsPlayed(aHeader))
        pMapped = MapPackFile(rPack, rRelative, aBytes.size());
    if (!pMapped)
        return DecodeWav(aBytes, rSound, rWhy);
    rSound.nRate = aHeader.nRate;
    rSound.nChannels = aHeader.nChannels;
    const auto* pSamples =
        reinterpret_cast<const int16_t*>(static_cast<const char*>(pMapped.get()) + aHeader.nDataOffset);
    rSound.SetMapped(std::move(pMapped), pSamples, size_t(aHeader.nFrames) * size_t(aHeader.nChannels));
    return true;
}

} // namespace respack::file
