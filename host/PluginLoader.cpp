#include "host/PluginLoader.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <vector>

#include "game/PluginInterface.h"

namespace {

// The folder that holds the running program, from /proc/self/exe (symbolic links resolved).
bool GetProgramDir(std::filesystem::path& rDir, std::string& rError) {
    char aBuf[4096];
    ssize_t n = readlink("/proc/self/exe", aBuf, sizeof aBuf - 1);
    if (n <= 0 || size_t(n) >= sizeof aBuf - 1) {
        rError = std::string("cannot find the program's own path in /proc/self/exe: ") +
                 (n < 0 ? std::strerror(errno) : "path too long");
        return false;
    }
    aBuf[n] = '\0';
    rDir = std::filesystem::path(aBuf).parent_path();
    return true;
}

// A field of width nWidth at p that ends at its first zero, or at its end when it holds none.
std::string Field(const unsigned char* p, size_t nWidth) {
    const char* s = reinterpret_cast<const char*>(p);
    return std::string(s, strnlen(s, nWidth));
}

// An open file descriptor, closed when the object goes.
class OwnedFd {
public:
    explicit OwnedFd(int nFd) : mnFd(nFd) {}
    ~OwnedFd() {
        if (mnFd >= 0)
            close(mnFd);
    }
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;

    int Get() const { return mnFd; }

private:
    int mnFd;
};

// The ELF class and byte order of this build, which a plug-in must share.
constexpr unsigned char kElfClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
constexpr unsigned char kElfData = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;

// Checks that the file at rPath is a whole ELF shared object of this machine: the loader maps its
// loadable segments, and one that lies past the end of a file cut short faults when it is touched
// (SIGBUS) instead of failing. False with rWhy set when the file cannot be loaded safely.
bool CheckElfFile(const std::string& rPath, std::string& rWhy) {
    const OwnedFd aFd(open(rPath.c_str(), O_RDONLY | O_CLOEXEC));
    const int nFd = aFd.Get();
    if (nFd < 0) {
        rWhy = std::string("cannot read it: ") + std::strerror(errno);
        return false;
    }
    struct stat aStat = {};
    ElfW(Ehdr) aHeader;
    std::memset(&aHeader, 0, sizeof aHeader);
    const ssize_t nHeader = fstat(nFd, &aStat) == 0 ? pread(nFd, &aHeader, sizeof aHeader, 0) : -1;
    const uint64_t nSize = uint64_t(aStat.st_size);
    if (nHeader < SELFMAG || std::memcmp(aHeader.e_ident, ELFMAG, SELFMAG) != 0) {
        rWhy = "not a shared library (no ELF header)";
        return false;
    }
    if (nHeader < ssize_t(sizeof aHeader)) {
        rWhy = "the file is cut short: the file of " + std::to_string(nSize) +
               " bytes ends inside its ELF header; reinstall it";
        return false;
    }
    if (aHeader.e_ident[EI_CLASS] != kElfClass || aHeader.e_ident[EI_DATA] != kElfData ||
        aHeader.e_type != ET_DYN || aHeader.e_phentsize != sizeof(ElfW(Phdr))) {
        rWhy = "not a shared library for this machine";
        return false;
    }
    const uint64_t nTable = uint64_t(aHeader.e_phnum) * sizeof(ElfW(Phdr));
    if (aHeader.e_phnum == 0 || aHeader.e_phoff > nSize || nTable > nSize - aHeader.e_phoff) {
        rWhy = "the file is cut short: its program headers run past the end of the file (" +
               std::to_string(nSize) + " bytes); reinstall it";
        return false;
    }
    // The section table comes last in the file: when it is not all there, the end of the file is gone.
    const uint64_t nSections = uint64_t(aHeader.e_shnum) * aHeader.e_shentsize;
    if (aHeader.e_shoff > nSize || nSections > nSize - aHeader.e_shoff) {
        rWhy = "the file is cut short: its section table ends at byte " +
               std::to_string(aHeader.e_shoff + nSections) + " of a file of " + std::to_string(nSize) +
               " bytes; reinstall it";
        return false;
    }
    std::vector<ElfW(Phdr)> aSegments(aHeader.e_phnum);
    errno = 0; // a short read sets none
    if (pread(nFd, aSegments.data(), nTable, off_t(aHeader.e_phoff)) != ssize_t(nTable)) {
        rWhy = std::string("cannot read it: ") + std::strerror(errno ? errno : EIO);
        return false;
    }
    bool bLoadable = false;
    for (const ElfW(Phdr) & r : aSegments) {
        if (r.p_type != PT_LOAD && r.p_type != PT_DYNAMIC)
            continue;
        bLoadable = bLoadable || r.p_type == PT_LOAD;
        if (r.p_offset > nSize || r.p_filesz > nSize - r.p_offset) {
            rWhy = "the file is cut short: a loadable segment ends at byte " +
                   std::to_string(r.p_offset + r.p_filesz) + " of a file of " + std::to_string(nSize) +
                   " bytes; reinstall it";
            return false;
        }
    }
    if (!bLoadable) {
        rWhy = "not a shared library (no loadable segment)";
        return false;
    }
    return true;
}

} // namespace

PluginLoader::~PluginLoader() {
    if (mpHandle)
        dlclose(mpHandle);
}

bool PluginLoader::GetDefaultPath(std::string& rPath, std::string& rError) {
    std::filesystem::path aDir;
    if (!GetProgramDir(aDir, rError))
        return false;
    rPath = (aDir / QUORVAN_BIN_TO_LIB / "libquorvan.so").lexically_normal().string();
    return true;
}

bool PluginLoader::GetDefaultPackDir(std::string& rDir, std::string& rError) {
    std::filesystem::path aDir;
    if (!GetProgramDir(aDir, rError))
        return false;
    rDir = (aDir / QUORVAN_BIN_TO_DATA / "packs" / "default").lexically_normal().string();
    return true;
}

bool PluginLoader::Load(const std::string& rPath, std::string& rError) {
    if (rPath.empty() || rPath[0] != '/') {
        rError = "plug-in path is not absolute: '" + rPath + "'";
        return false;
    }
    struct stat aStat;
    if (stat(rPath.c_str(), &aStat) != 0) {
        rError = "plug-in " + rPath + " not found: " + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(aStat.st_mode)) {
        rError = "plug-in " + rPath + " is not a regular file";
        return false;
    }
    std::string aWhy;
    if (!CheckElfFile(rPath, aWhy)) {
        rError = "cannot load plug-in " + rPath + ": " + aWhy;
        return false;
    }
    dlerror();
    void* pHandle = dlopen(rPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!pHandle) {
        const char* pWhy = dlerror();
        rError = "cannot load plug-in " + rPath + ": " + (pWhy ? pWhy : "unknown error");
        return false;
    }
    void* pSyms[2] = {};
    const char* pNames[2] = {kStartQuorvanExport, kGetVersionInfoExport};
    for (int i = 0; i < 2; ++i) {
        dlerror();
        pSyms[i] = dlsym(pHandle, pNames[i]);
        if (!pSyms[i] || dlerror()) {
            rError = "plug-in " + rPath + " lacks the export " + pNames[i];
            dlclose(pHandle);
            return false;
        }
    }
    mpHandle = pHandle;
    mpStart = reinterpret_cast<StartQuorvanFn>(pSyms[0]);
    mpVersion = reinterpret_cast<GetVersionInfoFn>(pSyms[1]);
    maPath = rPath;
    return true;
}

bool PluginLoader::GetVersion(VersionStamp& rStamp, std::string& rError) const {
    VersionRecord* pRecord = mpVersion();
    if (!pRecord) {
        rError = "plug-in " + maPath + ": GetVersionInfo returned no record";
        return false;
    }
    rStamp = ReadVersionRecord(reinterpret_cast<const unsigned char*>(pRecord));
    delete pRecord;
    return true;
}

VersionStamp ReadVersionRecord(const unsigned char* p) {
    VersionStamp aStamp;
    // Each field by its offset and width in the record that the plug-in and this program share.
    using R = VersionRecord;
    aStamp.aBuildTime = Field(p + offsetof(R, aBuildTime), sizeof(R::aBuildTime));
    aStamp.aBuildDate = Field(p + offsetof(R, aBuildDate), sizeof(R::aBuildDate));
    aStamp.aUpdateNo = Field(p + offsetof(R, aUpdateNo), sizeof(R::aUpdateNo));
    aStamp.cMinorLetter = char(p[offsetof(R, cMinorLetter)]);
    aStamp.aBuildNo = Field(p + offsetof(R, aBuildNo), sizeof(R::aBuildNo));
    return aStamp;
}
