#include "host/PluginLoader.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <filesystem>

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
