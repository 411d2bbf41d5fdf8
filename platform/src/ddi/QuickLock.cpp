// The waiting side of the engine's quick lock: the classic three-state
// futex lock (free, held, held with sleepers).
#include "QuickLock.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tesnav::ddi::detail {

namespace {
static_assert(sizeof(std::atomic<int>) == sizeof(int), "the futex word is the atomic's int");
int* word(std::atomic<int>& state) { return reinterpret_cast<int*>(&state); }
}  // namespace

void QuickLock::wait() {
  // Marked as waited for before sleeping, so that the holder's unlock wakes
  // a sleeper; taken when it was found free meanwhile.
  while (state_.exchange(kWaitedFor, std::memory_order_acquire) != kFree)
    syscall(SYS_futex, word(state_), FUTEX_WAIT_PRIVATE, kWaitedFor, nullptr, nullptr, 0);
}

void QuickLock::wake() { syscall(SYS_futex, word(state_), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0); }

}  // namespace tesnav::ddi::detail
