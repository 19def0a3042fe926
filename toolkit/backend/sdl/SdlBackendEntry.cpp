// The SDL backend's row in the table of backends (backend/BackendTable.h).
#include <cstdlib>
#include <memory>
#include <string>

#include "backend/BackendTable.h"
#include "backend/sdl/SdlBackend.h"

namespace {

bool HasEnv(const char* pName) {
    const char* pValue = std::getenv(pName);
    return pValue && *pValue;
}

} // namespace

std::unique_ptr<Backend> CreateSdlBackend(const BackendConfig& rConfig, std::string& rError) {
    SdlBackend::Options aOptions;
    aOptions.nScale = rConfig.nScale;
    aOptions.bFullscreen = rConfig.bFullscreen;
    aOptions.aIconPath = rConfig.aIconPath;
    // Without a display SDL would fall back to its offscreen driver and run a game nobody sees; unless the
    // user names a driver, only real displays are tried (Wayland only when one is announced, since its
    // library complains on stderr otherwise).
    if (!HasEnv("SDL_VIDEODRIVER"))
        setenv("SDL_VIDEODRIVER", HasEnv("WAYLAND_DISPLAY") ? "x11,wayland" : "x11", 1);
    return SdlBackend::Create(aOptions, rError);
}
