/*
 * Remembers for each thread a stack of windows, so that code running there can find the one
 * entered last. An Entry pushes its window when it is made and pops the top when it is destroyed,
 * so entries of one thread must end in the reverse order of their creation. One mutex guards the
 * whole map.
 */
#include "ThreadWindowMap.h"

#include <map>
#include <mutex>
#include <vector>

namespace {

std::mutex& mapLock() {
  static std::mutex lock;
  return lock;
}

std::map<uint32_t, std::vector<HWND>>& windows() {
  static std::map<uint32_t, std::vector<HWND>> map;
  return map;
}

}  // namespace

namespace ThreadWindowMap {

HWND find(uint32_t threadId) {
  std::lock_guard<std::mutex> hold(mapLock());
  auto found = windows().find(threadId);
  return found == windows().end() || found->second.empty() ? nullptr : found->second.back();
}

Entry::Entry(HWND window) : threadId_(GetCurrentThreadId()) {
  std::lock_guard<std::mutex> hold(mapLock());
  windows()[threadId_].push_back(window);
}

// Uses the thread id saved by the constructor, so the right stack is popped even if the destructor
// runs on another thread. An empty stack is erased to keep finished threads out of the map.
Entry::~Entry() {
  std::lock_guard<std::mutex> hold(mapLock());
  auto found = windows().find(threadId_);
  if (found == windows().end()) return;
  found->second.pop_back();
  if (found->second.empty()) windows().erase(found);
}

}  // namespace ThreadWindowMap
