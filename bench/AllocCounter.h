#pragma once
// Counts every allocation of the process made through operator new, so that a benchmark can tell how
// many happened inside its timed region.
#include <cstdint>

namespace alloccount {

// Allocations through any form of operator new since the program started.
uint64_t Total();

} // namespace alloccount
