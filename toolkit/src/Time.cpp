/*
 * Reads the time of day through the loop context's required backend.
 */
#include "toolkit/Time.h"

#include "LoopContext.h"
#include "backend/Backend.h"
#include "toolkit/Application.h"

Time::Time() : mnMs(LoopContext::Get().RequireBackend("reading the time of day (Time)").GetTimeOfDayMs()) {}
