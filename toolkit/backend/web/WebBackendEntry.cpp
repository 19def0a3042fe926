// The web backend's row in the table of backends (backend/BackendTable.h).
#include <memory>
#include <string>

#include "backend/BackendTable.h"
#include "backend/web/WebBackend.h"

std::unique_ptr<Backend> CreateWebBackend(const BackendConfig& /*rConfig*/, std::string& /*rError*/) {
    // The page's stage fixes the zoom (the browser window's size) and there is no fullscreen start.
    return std::make_unique<WebBackend>();
}
