/*
 * Lists a folder's effect files, then takes each one through reading, parsing, rendering and
 * writing as a mono WAV. The listing is finished before the first WAV is written, so the folder
 * does not change under the iterator. A failure in one effect adds to the shared error list and
 * moves on to the next, while a failed listing ends the call with nothing made.
 */
#include "host/web/WebSounds.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "toolkit/ResPackParser.h"
#include "toolkit/WavFile.h"
#include "tools/packtool/SfxFile.h"

namespace fs = std::filesystem;

namespace {

bool ReadText(const fs::path& rPath, std::string& rText, std::vector<std::string>& rErrors) {
    std::error_code aEc;
    const auto nSize = fs::file_size(rPath, aEc);
    if (aEc) {
        rErrors.push_back(rPath.string() + ": cannot be read: " + aEc.message());
        return false;
    }
    // The size is checked before any content is loaded, so an oversized file costs no memory; a
    // file of exactly the limit passes.
    if (nSize > respack::MAX_TEXT_FILE_BYTES) {
        rErrors.push_back(rPath.string() + ": is " + std::to_string(nSize) + " bytes, more than the " +
                          std::to_string(respack::MAX_TEXT_FILE_BYTES) + " an effect may have");
        return false;
    }
    std::ifstream aIn(rPath, std::ios::binary);
    rText.assign(std::istreambuf_iterator<char>(aIn), std::istreambuf_iterator<char>());
    // A failed open leaves the stream failed without end of file and is caught here; an empty file
    // passes.
    if (!aIn.good() && !aIn.eof()) {
        rErrors.push_back(rPath.string() + ": cannot be read");
        return false;
    }
    return true;
}

} // namespace

int MakePackSounds(const std::string& rDir, std::vector<std::string>& rErrors) {
    std::error_code aEc;
    std::vector<fs::path> aEffects;
    for (fs::directory_iterator it(rDir, aEc), aEnd; !aEc && it != aEnd; it.increment(aEc)) {
        if (it->path().extension() == ".sfx" && it->is_regular_file(aEc))
            aEffects.push_back(it->path());
    }
    if (aEc) {
        rErrors.push_back(rDir + ": cannot be listed: " + aEc.message());
        return 0;
    }
    // Directory order is unspecified; sorting keeps the order of error messages stable.
    std::sort(aEffects.begin(), aEffects.end());
    int nMade = 0;
    for (const fs::path& rEffect : aEffects) {
        fs::path aWav = rEffect;
        aWav.replace_extension(".wav");
        if (fs::exists(aWav, aEc))
            continue;
        std::string aText;
        SfxEffect aParsed;
        if (!ReadText(rEffect, aText, rErrors) || !ParseSfx(aText, rEffect.string(), aParsed, rErrors))
            continue;
        const std::vector<int16_t> aSamples = RenderSfx(aParsed);
        const std::string aBytes = respack::EncodeWav(aSamples.data(), aSamples.size(), SFX_RATE, 1);
        std::ofstream aOut(aWav, std::ios::binary | std::ios::trunc);
        aOut.write(aBytes.data(), std::streamsize(aBytes.size()));
        // Closing flushes the buffer, so a write that fails only then still shows in the test
        // below.
        aOut.close();
        if (!aOut) {
            rErrors.push_back(aWav.string() + ": cannot be written");
            // A partial WAV left behind would make the next call skip this effect as already made.
            fs::remove(aWav, aEc);
            continue;
        }
        ++nMade;
    }
    return nMade;
}
