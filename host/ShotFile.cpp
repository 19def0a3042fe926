#include "host/ShotFile.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <string>

namespace {

// The stop signals blocked for as long as the object lives; a signal that came meanwhile acts when the
// old mask returns.
class StopSignalsHeld {
public:
    StopSignalsHeld() {
        sigset_t aStop;
        sigemptyset(&aStop);
        for (int n : {SIGTERM, SIGINT, SIGHUP, SIGQUIT})
            sigaddset(&aStop, n);
        sigprocmask(SIG_BLOCK, &aStop, &maOld);
    }
    ~StopSignalsHeld() { sigprocmask(SIG_SETMASK, &maOld, nullptr); }
    StopSignalsHeld(const StopSignalsHeld&) = delete;
    StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;

private:
    sigset_t maOld;
};

// ".quorvan-" and 16 random hex digits: short enough beside any name, and not to be guessed.
std::string RandomName() {
    // getentropy (the system's random source, as getrandom, up to 256 bytes at once) is in the
    // browser's C library too. Should it fail, the name is all zeros: the file is still made
    // exclusively, never over one that is there.
    uint8_t aRandom[8] = {};
    if (getentropy(aRandom, sizeof aRandom) != 0)
        std::fill(std::begin(aRandom), std::end(aRandom), uint8_t(0));
    static const char kHex[] = "0123456789abcdef";
    std::string aName = ".quorvan-";
    for (uint8_t b : aRandom) {
        aName += kHex[b >> 4];
        aName += kHex[b & 15];
    }
    return aName + ".tmp";
}

bool WriteAll(int nFd, const uint8_t* p, size_t nLen) {
    while (nLen > 0) {
        const ssize_t n = write(nFd, p, nLen);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        p += n;
        nLen -= size_t(n);
    }
    return true;
}

// The path the kernel holds for an open descriptor, links resolved; empty when it cannot be read.
std::string OpenedPath(int nFd) {
    char aBuf[4096];
    const std::string aLink = "/proc/self/fd/" + std::to_string(nFd);
    const ssize_t n = readlink(aLink.c_str(), aBuf, sizeof aBuf);
    return n > 0 && size_t(n) < sizeof aBuf ? std::string(aBuf, size_t(n)) : std::string();
}

} // namespace

bool WriteFileInFolder(const std::string& rDir, const std::string& rName, const std::vector<uint8_t>& rBytes,
                       std::string& rWhy) {
    if (rName.empty() || rName.find('/') != std::string::npos || rName == "." || rName == "..") {
        rWhy = "not a file name";
        return false;
    }
    StopSignalsHeld aHeld;
    const int nDir = open(rDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (nDir < 0) {
        rWhy = "cannot open the folder " + rDir + ": " + std::strerror(errno);
        return false;
    }
    // rDir was resolved and checked by the caller; a link put in its way since then would have been
    // followed by the open, so the folder actually opened must be the one that was checked.
    if (OpenedPath(nDir) != rDir) {
        rWhy = "the folder " + rDir + " is not where it was checked (a symbolic link on the way)";
        close(nDir);
        return false;
    }
    std::string aTemp;
    int nFd = -1;
    for (int nTry = 0; nTry < 16 && nFd < 0; ++nTry) {
        aTemp = RandomName();
        nFd = openat(nDir, aTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (nFd < 0 && errno != EEXIST)
            break;
    }
    if (nFd < 0) {
        rWhy = std::strerror(errno);
        close(nDir);
        return false;
    }
    bool bOk = WriteAll(nFd, rBytes.data(), rBytes.size()) && fsync(nFd) == 0;
    int nErr = errno;
    if (close(nFd) != 0 && bOk) {
        bOk = false;
        nErr = errno;
    }
    if (bOk && renameat(nDir, aTemp.c_str(), nDir, rName.c_str()) != 0) {
        bOk = false;
        nErr = errno;
    }
    if (!bOk) {
        unlinkat(nDir, aTemp.c_str(), 0);
        rWhy = std::strerror(nErr);
    }
    close(nDir);
    return bOk;
}
