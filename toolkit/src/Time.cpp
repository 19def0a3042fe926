#include "toolkit/Time.h"

#include "backend/Backend.h"
#include "toolkit/Application.h"

Time::Time() : mnMs(Application::GetBackend()->GetTimeOfDayMs()) {}
