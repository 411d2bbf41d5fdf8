// The multimedia timer. No timer thread runs here: tests fire the timers on
// their own thread (tesnav::media::fireTimers), as the GUI thread gets them.
#include <algorithm>
#include <mutex>
#include <vector>

#include "MediaInternal.h"
#include "tesnav/Media.h"
#include "windows.h"

namespace tesnav::media {

namespace {

// One pending timer as timeSetEvent took it; user goes back to the callback unchanged, and
// periodic decides whether the timer outlives its first round.
struct Timer {
  UINT id;
  UINT delay;
  LPTIMECALLBACK callback;
  DWORD_PTR user;
  bool periodic;
};

struct Timers {
  std::mutex lock;
  std::vector<Timer> live;
  // The id of the next timer. resetTimers leaves it alone, so an id handed out before a reset does
  // not at once name a new timer.
  UINT next = 1;
};

Timers& timers() {
  static Timers t;
  return t;
}

}  // namespace

// Runs one round over a copy of the live timers and answers how many callbacks ran. The lock is
// released around each callback, because a callback may call timeSetEvent or timeKillEvent, which
// take the same non-recursive lock. A timer set during the round waits for the next one.
int fireTimers() {
  Timers& t = timers();
  std::vector<Timer> due;
  {
    std::lock_guard<std::mutex> guard(t.lock);
    due = t.live;
    // One-shot timers leave the list before their callbacks run, so liveTimers no longer counts
    // them from inside a callback.
    t.live.erase(std::remove_if(t.live.begin(), t.live.end(), [](const Timer& x) { return !x.periodic; }),
                 t.live.end());
  }
  int ran = 0;
  for (const Timer& timer : due) {
    {
      // A callback may kill a timer that has not run yet in this round.
      std::lock_guard<std::mutex> guard(t.lock);
      bool alive = !timer.periodic ||
                   std::any_of(t.live.begin(), t.live.end(), [&](const Timer& x) { return x.id == timer.id; });
      if (!alive) continue;
    }
    timer.callback(timer.id, 0, timer.user, 0, 0);
    ++ran;
  }
  return ran;
}

int liveTimers() {
  std::lock_guard<std::mutex> guard(timers().lock);
  return static_cast<int>(timers().live.size());
}

void resetTimers() {
  std::lock_guard<std::mutex> guard(timers().lock);
  timers().live.clear();
}

}  // namespace tesnav::media

extern "C" {

MMRESULT WINAPI timeSetEvent(UINT delay, UINT, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags) {
  if (delay == 0 || !callback) return 0;
  auto& t = tesnav::media::timers();
  std::lock_guard<std::mutex> guard(t.lock);
  UINT id = t.next++;
  // After the largest UINT the counter wraps to 0, which is the failure answer of timeSetEvent, so
  // 0 is skipped.
  if (t.next == 0) t.next = 1;
  t.live.push_back(tesnav::media::Timer{id, delay, callback, user, (flags & TIME_PERIODIC) != 0});
  return id;
}

MMRESULT WINAPI timeKillEvent(UINT timerId) {
  auto& t = tesnav::media::timers();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = std::find_if(t.live.begin(), t.live.end(), [&](const tesnav::media::Timer& x) { return x.id == timerId; });
  if (it == t.live.end()) return MMSYSERR_INVALPARAM;
  t.live.erase(it);
  return TIMERR_NOERROR;
}
}
