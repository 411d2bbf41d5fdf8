/*
 * Hands out control ids, last released first, then fresh ones up to last_, and invalid_ when none
 * is left.
 */
#include "ControlIdPool.h"

int32_t ControlIdPool::acquire() {
  int32_t id = invalid_;
  if (!released_.empty()) {
    id = released_.back();
    released_.pop_back();
  } else if (next_ <= last_) {
    id = next_++;
  } else {
    return invalid_;
  }
  given_.insert(id);
  return id;
}

void ControlIdPool::release(int32_t id) {
  // Ids not currently given out are ignored, so a double release cannot hand one id to two
  // controls.
  if (given_.erase(id)) released_.push_back(id);
}
