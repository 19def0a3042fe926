#pragma once
#include <cstdint>

// The time of day on the backend's clock, taken at construction, as milliseconds since midnight.
class Time {
public:
    Time();
    int32_t GetTime() const { return mnMs; }
    int32_t GetHour() const { return mnMs / 3600000; }
    int32_t GetMin() const { return mnMs / 60000 % 60; }
    int32_t GetSec() const { return mnMs / 1000 % 60; }

private:
    int32_t mnMs;
};
