/*
 * Measures CPU and wall time over a DriverTimer's lifetime and adds both to a shared DriverTime,
 * whose totals report writes out at the end.
 */
#include "DriverHook.h"

#include <cstdio>
#include <cstdlib>

namespace {

double seconds(const timespec& t) { return double(t.tv_sec) + double(t.tv_nsec) / 1e9; }

}  // namespace

bool DriverTime::wanted() {
  const char* path = std::getenv("TESNAV_PRINT_DRIVER_TIME");
  return path && *path;
}

void DriverTime::report() const {
  if (!wanted()) return;
  const char* path = std::getenv("TESNAV_PRINT_DRIVER_TIME");
  if (FILE* out = std::fopen(path, "w")) {
    std::fprintf(out, "%.6f %.6f\n", cpu, wall);
    std::fclose(out);
  }
}

// A DriverTime that is off is treated like none, so neither the constructor nor the destructor
// reads a clock.
DriverTimer::DriverTimer(DriverTime* time) : time_(time && time->on ? time : nullptr) {
  if (!time_) return;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu_);
  clock_gettime(CLOCK_MONOTONIC, &wall_);
}

DriverTimer::~DriverTimer() {
  if (!time_) return;
  timespec cpu{}, wall{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
  clock_gettime(CLOCK_MONOTONIC, &wall);
  // Differences are added up, so timers that overlap on one DriverTime count the shared time
  // twice.
  time_->cpu += seconds(cpu) - seconds(cpu_);
  time_->wall += seconds(wall) - seconds(wall_);
}
