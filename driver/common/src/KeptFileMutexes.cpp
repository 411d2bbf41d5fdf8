/*
 * Keeps an extra handle open to each of the most recently used file mutexes, so that the named
 * kernel object outlives the single lock that created it. A list holds the order of use and a map
 * finds the list node of a name. Past the limit the least recently used handle is closed.
 */
#include "KeptFileMutexes.h"

#include <list>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "SecurityDescriptor.h"
#include "windows.h"

namespace {

class KeptMutexes {
 public:
  ~KeptMutexes() {
    for (auto& kept : order_) CloseHandle(kept.second);
  }

  void keep(const std::u16string& name) {
    std::lock_guard<std::mutex> guard(lock_);
    const auto found = index_.find(name);
    if (found != index_.end()) {
      // splice() moves the node without copying it, so the iterator stored in index_ stays valid.
      order_.splice(order_.begin(), order_, found->second);
      return;
    }
    HANDLE mutex = CreateFileMutex(name);
    if (!mutex) return;
    order_.emplace_front(name, mutex);
    index_[name] = order_.begin();
    if (order_.size() <= kKeptFileMutexes) return;
    CloseHandle(order_.back().second);
    // The key is read from the last node, so this has to come before pop_back().
    index_.erase(order_.back().first);
    order_.pop_back();
  }

 private:
  using Order = std::list<std::pair<std::u16string, HANDLE>>;
  std::mutex lock_;
  Order order_;  // most recently used first
  std::unordered_map<std::u16string, Order::iterator> index_;
};

KeptMutexes& kept() {
  static KeptMutexes mutexes;
  return mutexes;
}

}  // namespace

void KeepFileMutexOpen(const std::u16string& name) {
  const DWORD lastError = GetLastError();
  try {
    kept().keep(name);
  } catch (...) {
  }
  SetLastError(lastError);
}
