// The registry that ties together the value models of one property sheet,
// page or sub-dialog: it hands out observer ids, lets one model tell all the
// others that values changed, and gives out the shared metadata adapter.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class DataModel;
class MetaDataAdapter;

class ObserverIdPool {
 public:
  virtual ~ObserverIdPool() = default;
  static constexpr int32_t kLowest = 0;
  static constexpr int32_t kHighest = 2147483647;
  static constexpr int32_t kInvalid = -1;
  // The last released id first, else the next one; kInvalid when used up.
  int32_t take();
  void release(int32_t id);

 private:
  int32_t next_ = kLowest;
  bool exhausted_ = false;
  std::vector<int32_t> released_;
};

class FeatureAccess {
 public:
  explicit FeatureAccess(std::shared_ptr<MetaDataAdapter> adapter) : adapter_(std::move(adapter)) {}
  virtual ~FeatureAccess() = default;

  // Id -1 asks for a new id; an id already registered keeps its first observer.
  virtual int32_t registerObserver(const std::shared_ptr<DataModel>& observer, int32_t id);
  virtual void unregisterObserver(int32_t id);
  // Refreshes every living observer but the sender, in ascending id order.
  virtual void notifyOthers(int32_t senderId, bool refreshStrings);
  virtual std::shared_ptr<MetaDataAdapter> getMetaDataAdapter() { return adapter_; }

  size_t observerCount() const { return observers_.size(); }

 private:
  std::map<int32_t, std::weak_ptr<DataModel>> observers_;
  ObserverIdPool ids_;
  std::shared_ptr<MetaDataAdapter> adapter_;
};
