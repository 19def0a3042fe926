// The environment of the video driver SDL takes (SdlDrivers.h).
#include "backend/sdl/SdlDrivers.h"

#include <SDL.h>
#include <dirent.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool HasEnv(const char* pName) {
    const char* pValue = std::getenv(pName);
    return pValue && *pValue;
}

// The folder libdecor loads its plugins from: LIBDECOR_PLUGIN_DIR, else libdecor/plugins-1 beside the
// library itself, where it is installed with them. Empty when the library is not there.
std::string DecorPluginFolder() {
    if (HasEnv("LIBDECOR_PLUGIN_DIR"))
        return std::getenv("LIBDECOR_PLUGIN_DIR");
    void* pLibrary = dlopen("libdecor-0.so.0", RTLD_LAZY | RTLD_LOCAL);
    if (!pLibrary)
        return std::string();
    std::string aFolder;
    Dl_info aInfo{};
    void* pSymbol = dlsym(pLibrary, "libdecor_new");
    if (pSymbol && dladdr(pSymbol, &aInfo) && aInfo.dli_fname) {
        aFolder = aInfo.dli_fname;
        const size_t nSlash = aFolder.rfind('/');
        aFolder =
            nSlash == std::string::npos ? std::string() : aFolder.substr(0, nSlash) + "/libdecor/plugins-1";
    }
    dlclose(pLibrary);
    return aFolder;
}

// True when the folder holds a plugin (a shared object) for libdecor to draw frames with.
bool HasDecorPlugin(const std::string& rFolder) {
    DIR* pDir = rFolder.empty() ? nullptr : opendir(rFolder.c_str());
    if (!pDir)
        return false;
    bool bFound = false;
    while (const dirent* pEntry = readdir(pDir)) {
        const size_t nLength = std::strlen(pEntry->d_name);
        if (nLength > 3 && std::strcmp(pEntry->d_name + nLength - 3, ".so") == 0) {
            bFound = true;
            break;
        }
    }
    closedir(pDir);
    return bFound;
}

} // namespace

bool SdlTakesX11(const char* pDrivers, bool bDisplay) {
    const std::string aList = pDrivers && *pDrivers ? pDrivers : "x11,wayland";
    size_t nStart = 0;
    while (nStart <= aList.size()) {
        const size_t nEnd = std::min(aList.find(',', nStart), aList.size());
        const std::string aName = aList.substr(nStart, nEnd - nStart);
        if (SDL_strcasecmp(aName.c_str(), "x11") == 0 && bDisplay)
            return true;
        if (SDL_strcasecmp(aName.c_str(), "wayland") == 0)
            return false;
        nStart = nEnd + 1;
    }
    return false;
}

void SdlPrepareVideoDriver() {
    if (SdlTakesX11(std::getenv("SDL_VIDEODRIVER"), HasEnv("DISPLAY"))) {
        // The backend reads keys, never composed text, but SDL opens Xlib's input method for every
        // program, and the input method parses the locale's whole compose table (some 6,000 lines: 14 ms
        // and half a megabyte at each start). Unless the user named a compose file, it gets an empty
        // one. (Wayland's keyboard library cannot read that file and says so: it keeps the table.)
        setenv("XCOMPOSEFILE", "/dev/null", 0);
        return;
    }
    // SDL draws a Wayland window's frame through libdecor, which draws it through a plugin. Without one
    // it says so on stderr at every start and leaves the window without a frame, as SDL's own way does
    // where the compositor draws none; SDL then goes its own way, asking the compositor for a frame.
    if (!HasDecorPlugin(DecorPluginFolder()))
        SDL_SetHintWithPriority(SDL_HINT_VIDEO_WAYLAND_ALLOW_LIBDECOR, "0", SDL_HINT_DEFAULT);
}
