/*
 * Keeps weak references to data models under integer ids and refreshes the others when one of them
 * reports a change. ObserverIdPool hands out the ids, reusing the most recently released one
 * before it counts further.
 */
#include "FeatureAccess.h"

#include "DataModel.h"

int32_t ObserverIdPool::take() {
  if (!released_.empty()) {
    const int32_t id = released_.back();
    released_.pop_back();
    return id;
  }
  if (exhausted_) return kInvalid;
  // The flag marks the end of the range, because stepping next_ past kHighest would leave it.
  const int32_t id = next_;
  if (next_ == kHighest)
    exhausted_ = true;
  else
    ++next_;
  return id;
}

void ObserverIdPool::release(int32_t id) {
  if (id >= kLowest && id <= kHighest && id != kInvalid) released_.push_back(id);
}

int32_t FeatureAccess::registerObserver(const std::shared_ptr<DataModel>& observer, int32_t id) {
  // kInvalid asks for a fresh id; an id already in use keeps its present observer.
  if (id == ObserverIdPool::kInvalid) {
    id = ids_.take();
  } else if (observers_.count(id)) {
    return id;
  }
  observers_[id] = observer;
  return id;
}

void FeatureAccess::unregisterObserver(int32_t id) {
  if (!observers_.erase(id)) return;
  ids_.release(id);
}

void FeatureAccess::notifyOthers(int32_t senderId, bool refreshStrings) {
  // A copy: observers may register or leave while they are refreshed.
  const auto observers = observers_;
  for (const auto& [id, weak] : observers) {
    if (id == senderId) continue;
    if (auto observer = weak.lock()) observer->refresh(false, refreshStrings);
  }
}
