#pragma once
// What every fuzz target checks besides the sanitizers: a broken promise of the code under test stops
// the run with a message, so that libFuzzer keeps the input as a crash.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace fuzzcheck {

// Stops the run when bCondition is false.
inline void Require(bool bCondition, const char* pWhat) {
    if (bCondition)
        return;
    std::fprintf(stderr, "fuzz check failed: %s\n", pWhat);
    std::abort();
}

// Every message of the code under test is one line that begins with the file it is about.
inline void RequireOneLineMessages(const std::vector<std::string>& rMessages, const std::string& rFile) {
    for (const std::string& r : rMessages) {
        Require(!r.empty(), "a message is empty");
        Require(r.find('\n') == std::string::npos, "a message spans more than one line");
        Require(r.compare(0, rFile.size(), rFile) == 0, "a message does not begin with the file's name");
    }
}

} // namespace fuzzcheck
