/*
 * Reads the backend's time of day once, at construction.
 */
#include "toolkit/Time.h"

#include "Backend.h"
#include "LoopContext.h"
#include "toolkit/Application.h"

Time::Time() : mnMs(LoopContext::Get().RequireBackend("reading the time of day (Time)").GetTimeOfDayMs()) {}
