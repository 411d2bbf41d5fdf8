// The engine's live objects of one kind (paths, clips, brushes, transforms),
// and a few that were deleted, kept emptied for the next ones made: a
// document makes and deletes a path, a clip and a brush or two for every
// item it draws, so that the next item's objects are the last item's, their
// storage already there. An object is looked up by its address under the
// kind's lock, so that a stale or foreign handle is refused.
#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

#include "PointerSet.h"
#include "QuickLock.h"

namespace tesnav::ddi::detail {

// T::recycle() empties an object for its next use, keeping its storage; it
// answers false where the object holds what it must give back first (it is
// then deleted, and its destructor gives it back, outside the lock).
template <typename T>
class ObjectTable {
 public:
  // A fresh object known to the engine: a kept one, or a new one.
  T* make() {
    {
      std::lock_guard<QuickLock> guard(lock_);
      if (!spare_.empty()) {
        T* t = spare_.back();
        spare_.pop_back();
        live_.insert(t);
        return t;
      }
    }
    auto* t = new T;
    std::lock_guard<QuickLock> guard(lock_);
    live_.insert(t);
    return t;
  }

  // The live object at p; null for anything else.
  T* find(const void* p) {
    auto* t = static_cast<T*>(const_cast<void*>(p));
    std::lock_guard<QuickLock> guard(lock_);
    return live_.contains(t) ? t : nullptr;
  }

  // Ends a live object: kept for reuse while there is room, deleted
  // otherwise. False, touching nothing, where t is not alive (deleted
  // before, or never made here).
  bool end(T* t) {
    {
      std::lock_guard<QuickLock> guard(lock_);
      if (!live_.erase(t)) return false;
      if (spare_.size() < kSpares && t->recycle()) {
        spare_.push_back(t);
        return true;
      }
    }
    delete t;
    return true;
  }

 private:
  static constexpr size_t kSpares = 8;
  QuickLock lock_;
  PointerSet live_;
  std::vector<T*> spare_;
};

// The table of a kind. It lives as long as the process: objects may still
// be deleted while the process's statics go.
template <typename T>
ObjectTable<T>& objectTable() {
  static ObjectTable<T>& all = *new ObjectTable<T>;
  return all;
}

// Empties a vector for reuse, giving its storage back where it grew beyond
// what a usual object needs.
template <typename V>
void emptyKeeping(V& v, size_t most) {
  v.clear();
  if (v.capacity() > most) V().swap(v);
}

}  // namespace tesnav::ddi::detail
