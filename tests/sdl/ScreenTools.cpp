/*
 * Runs command-line X tools through a shell and turns their output into values for tests. Exit
 * statuses are not passed on, so callers judge by the returned text, the geometry or the decoded
 * picture.
 */
#include "ScreenTools.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "media/PngCodec.h"

std::string RunCommand(const std::string& rCommand) {
    std::string aOut;
    if (FILE* pPipe = popen(rCommand.c_str(), "r")) {
        char aBuf[4096];
        size_t n;
        // Appending by count keeps zero bytes; aBuf is never terminated.
        while ((n = fread(aBuf, 1, sizeof(aBuf), pPipe)) > 0)
            aOut.append(aBuf, n);
        pclose(pPipe);
    }
    return aOut;
}

XGeometry QueryGeometry(const std::string& rWhich) {
    XGeometry aGeo;
    std::istringstream aLines(RunCommand("xwininfo " + rWhich + " 2>&1"));
    std::string aLine;
    // A line without the key leaves rValue alone, so a window that is not found keeps -1
    // throughout. stoi skips the blanks before the number.
    auto Field = [&aLine](const char* pKey, int& rValue) {
        const size_t nAt = aLine.find(pKey);
        if (nAt != std::string::npos)
            rValue = std::stoi(aLine.substr(nAt + std::string(pKey).size()));
    };
    while (std::getline(aLines, aLine)) {
        Field("Absolute upper-left X:", aGeo.nX);
        Field("Absolute upper-left Y:", aGeo.nY);
        Field("Width:", aGeo.nWidth);
        Field("Height:", aGeo.nHeight);
    }
    return aGeo;
}

Bitmap Screenshot(const std::string& rName) {
    RunCommand("import -window root " + rName + " 2>&1");
    Bitmap aShot;
    std::string aError;
    // EXPECT, because ASSERT cannot return from a non-void function.
    EXPECT_TRUE(png::DecodeFile(rName, aShot, aError)) << rName << ": " << aError;
    return aShot;
}

void Xdotool(const std::string& rArgs) {
    RunCommand("xdotool " + rArgs + " 2>&1");
}

std::string WindowManager() {
    const char* pWm = std::getenv("QUORVAN_TEST_WM");
    // A std::string must not be built from null.
    return pWm ? pWm : "";
}
