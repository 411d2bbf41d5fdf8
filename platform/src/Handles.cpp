/*
 * Maps Windows handle values to shared objects through one process-wide table, and holds the mutex
 * and condition variable that waits share. A handle is a number computed from a slot index, so
 * lookup needs no search. Closing a handle frees its slot for the next insertion.
 */
#include <pthread.h>

#include <condition_variable>
#include <vector>

#include "Internal.h"

namespace tesnav::detail {

namespace {

// Slot i has the handle 0x1000 + 4 * i, so slot 3 is 0x100C, and null is never a valid handle.
constexpr uintptr_t kFirstHandle = 0x1000;

struct HandleTable {
  std::mutex mutex;
  std::vector<std::shared_ptr<Object>> slots;
  // Indices of emptied slots, reused last in, first out: a closed handle's value may soon name
  // another object.
  std::vector<size_t> freeSlots;
};

HandleTable& table() {
  static HandleTable* t = new HandleTable;  // lives until exit, after every static user
  return *t;
}

std::condition_variable_any& changed() {
  static auto* cv = new std::condition_variable_any;
  return *cv;
}

long indexOf(HANDLE handle) {
  auto value = reinterpret_cast<uintptr_t>(handle);
  if (value < kFirstHandle || (value - kFirstHandle) % 4 != 0) return -1;
  return static_cast<long>((value - kFirstHandle) / 4);
}

}  // namespace

HANDLE insertHandle(std::shared_ptr<Object> object) {
  auto& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  size_t index;
  if (!t.freeSlots.empty()) {
    index = t.freeSlots.back();
    t.freeSlots.pop_back();
    t.slots[index] = std::move(object);
  } else {
    index = t.slots.size();
    t.slots.push_back(std::move(object));
  }
  return reinterpret_cast<HANDLE>(kFirstHandle + index * 4);
}

// The shared pointer keeps the object alive for the caller even if another thread closes the
// handle meanwhile.
std::shared_ptr<Object> findHandle(HANDLE handle) {
  long index = indexOf(handle);
  if (index < 0) return nullptr;
  auto& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  if (static_cast<size_t>(index) >= t.slots.size()) return nullptr;
  return t.slots[index];
}

std::shared_ptr<Object> removeHandle(HANDLE handle) {
  long index = indexOf(handle);
  if (index < 0) return nullptr;
  auto& t = table();
  std::shared_ptr<Object> object;
  {
    std::lock_guard<std::mutex> lock(t.mutex);
    // Refusing an empty slot keeps a second close from listing the index as free twice, which
    // would give two objects the same handle.
    if (static_cast<size_t>(index) >= t.slots.size() || !t.slots[index]) return nullptr;
    object = std::move(t.slots[index]);
    t.slots[index].reset();
    t.freeSlots.push_back(index);
  }
  return object;  // destroyed by the caller, outside the table lock
}

std::mutex& syncMutex() {
  static auto* m = new std::mutex;
  return *m;
}

void notifyWaiters() { changed().notify_all(); }

std::condition_variable_any& waitersCondition() { return changed(); }

}  // namespace tesnav::detail
