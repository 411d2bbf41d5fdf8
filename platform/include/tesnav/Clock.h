// The tick count tests set: GetTickCount and GetTickCount64 answer it until
// the real clock is used again.
#pragma once
#include <cstdint>

#define TESNAV_CLOCK_API __attribute__((visibility("default")))

namespace tesnav::clock {

TESNAV_CLOCK_API void setTickCount(uint64_t milliseconds);
TESNAV_CLOCK_API void advanceTickCount(uint64_t milliseconds);
TESNAV_CLOCK_API void useRealTickCount();

}  // namespace tesnav::clock
