#pragma once
// Small helpers shared by the toolkit tests: a headless loop per test and readable pixel checks.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "backend/headless/HeadlessBackend.h"
#include "toolkit/Toolkit.h"

inline std::string Hex(uint32_t n) {
    char aBuf[16];
    std::snprintf(aBuf, sizeof aBuf, "%06X", unsigned(n));
    return aBuf;
}

// Checks one pixel of a device and says where, what was expected and what was found.
inline ::testing::AssertionResult PixelIs(const OutputDevice& rDev, int32_t nX, int32_t nY,
                                          uint32_t nExpected) {
    const uint32_t nGot = rDev.GetPixel(Point(nX, nY));
    if (nGot == nExpected)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << nX << ", " << nY << ") of " << rDev.GetClassName()
                                         << ": expected " << Hex(nExpected) << ", got " << Hex(nGot);
}

// Every test runs on its own headless backend, in a fresh loop context.
class HeadlessTest : public ::testing::Test {
protected:
    HeadlessTest() {
        Application::ResetLoop();
        Application::SetBackend(&maBackend);
    }
    ~HeadlessTest() override {
        Application::SetObserver(nullptr);
        Application::SetBackend(nullptr);
    }
    HeadlessBackend maBackend;
};
