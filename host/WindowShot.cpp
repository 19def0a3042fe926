/*
 * Encodes the window's composed pixels to PNG bytes in memory and only then touches the disk, so a
 * failed encoding writes no file.
 */
#include "host/WindowShot.h"

#include <cstdint>
#include <filesystem>
#include <vector>

#include "host/ShotFile.h"
#include "media/PngCodec.h"
#include "toolkit/EdgeRules.h"
#include "toolkit/Window.h"

bool WriteWindowShot(const Window& rWindow, const std::string& rDir, const std::string& rName,
                     std::string& rError) {
    std::vector<uint32_t> aPixels;
    rWindow.Compose(aPixels);
    std::vector<uint8_t> aBytes;
    if (!png::EncodeMemory(aPixels.data(), rWindow.GetOutputSizePixel(), aBytes, rError))
        return false;
    // Kept apart from rError because this reason is only the tail of the message built below.
    std::string aWhy;
    if (!WriteFileInFolder(rDir, rName, aBytes, aWhy)) {
        rError =
            PrintableText("cannot write " + (std::filesystem::path(rDir) / rName).string() + ": " + aWhy);
        return false;
    }
    return true;
}
