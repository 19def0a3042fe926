#include "toolkit/Time.h"

#include "LoopState.h"
#include "backend/Backend.h"
#include "toolkit/Application.h"

Time::Time() : mnMs(loopstate::RequireBackend("reading the time of day (Time)").GetTimeOfDayMs()) {}
