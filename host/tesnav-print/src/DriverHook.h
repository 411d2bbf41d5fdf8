// The driver's hooks as the host calls them. Every call is timed into the
// run's DriverTime, so that the time spent inside the driver can be told
// apart from the host's own reading and drawing of the description.
#pragma once

#include <ctime>
#include <string>

#include "windows.h"
#include "winddi.h"

// CPU and wall-clock seconds spent inside the driver (its hooks, its load and
// the printer interface's document events).
struct DriverTime {
  double cpu = 0, wall = 0;
  // Timed only where the environment asks for the figures: the process's
  // CPU clock is a system call each time it is read.
  bool on = wanted();

  static bool wanted();

  // Writes "<cpu seconds> <wall seconds>" to the file the environment's
  // TESNAV_PRINT_DRIVER_TIME names; nothing when it names none.
  void report() const;
};

// Adds the time from its making to its end to a DriverTime (none: nothing).
class DriverTimer {
 public:
  explicit DriverTimer(DriverTime* time);
  ~DriverTimer();
  DriverTimer(const DriverTimer&) = delete;
  DriverTimer& operator=(const DriverTimer&) = delete;

 private:
  DriverTime* time_;
  timespec cpu_{}, wall_{};
};

template <typename Fn>
class TimedHook;

// A hook of the driver's function table; called like the function it holds.
template <typename R, typename... Args>
class TimedHook<R (*)(Args...)> {
 public:
  TimedHook(R (*fn)(Args...), DriverTime* time) : fn_(fn), time_(time) {}
  explicit operator bool() const { return fn_ != nullptr; }
  R operator()(Args... args) const {
    DriverTimer timer(time_);
    return fn_(args...);
  }

 private:
  R (*fn_)(Args...);
  DriverTime* time_;
};

// The driver's function of the given index (a null hook when it has none).
template <typename Fn>
TimedHook<Fn> driverHook(const DRVENABLEDATA& ded, ULONG index, DriverTime* time) {
  for (ULONG i = 0; i < ded.c; ++i)
    if (ded.pdrvfn[i].iFunc == index)
      return TimedHook<Fn>(reinterpret_cast<Fn>(reinterpret_cast<void*>(ded.pdrvfn[i].pfn)), time);
  return TimedHook<Fn>(nullptr, time);
}
