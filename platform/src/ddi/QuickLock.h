// A lock for the engine's short critical sections (a table lookup, an
// insertion): taking and giving it back free of others is one atomic
// instruction each, inline; a thread that finds it held sleeps on the
// kernel's futex until the holder gives it back.
#pragma once

#include <atomic>

namespace tesnav::ddi::detail {

class QuickLock {
 public:
  QuickLock() = default;
  QuickLock(const QuickLock&) = delete;
  QuickLock& operator=(const QuickLock&) = delete;

  void lock() {
    int free = kFree;
    if (!state_.compare_exchange_strong(free, kHeld, std::memory_order_acquire, std::memory_order_relaxed)) wait();
  }
  void unlock() {
    if (state_.exchange(kFree, std::memory_order_release) == kWaitedFor) wake();
  }

 private:
  static constexpr int kFree = 0, kHeld = 1, kWaitedFor = 2;  // held, and some thread sleeps on it
  void wait();
  void wake();

  std::atomic<int> state_{kFree};
};

}  // namespace tesnav::ddi::detail
