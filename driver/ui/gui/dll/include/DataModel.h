// The value model of one screen: reads feature items, name lists and the
// model name from the capabilities database, writes changed values back,
// resets values, remembers the values the screen started with, and notifies
// the coordinators that display them and the other models of the sheet.
#pragma once
#include <cstdint>
#include <map>
#include <unordered_map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ItemRecord.h"

class CapsDBIF;
class Coordinator;
class DriverInfo;
class FeatureAccess;
class MetaDataAdapter;
class MetaDataIF;

class DataModel : public std::enable_shared_from_this<DataModel> {
 public:
  // Registered with the feature access at once; allocation failures are thrown on.
  static std::shared_ptr<DataModel> create(MetaDataIF* metaData, std::shared_ptr<DriverInfo> owner,
                                           std::shared_ptr<FeatureAccess> featureAccess);
  virtual ~DataModel();

  virtual void notifyUpdate();
  virtual void clear();
  virtual bool setValue(const std::u16string& name, const std::u16string& value, bool notifyOthers);
  virtual void applyValues(const std::map<std::u16string, std::u16string>& values, bool all);
  virtual void resetValues(const std::vector<std::u16string>& names);
  // The item's record; it stays valid while it is held.
  virtual ItemRecord getItem(const std::u16string& name);
  virtual std::u16string getModelName();
  virtual std::vector<std::u16string> getFeatureNames();
  virtual std::vector<std::u16string> getOptionNames();
  virtual int32_t updateFromDevice();
  virtual void restoreDefaults();
  virtual void revertToSnapshot();
  virtual void refresh(bool notifyAttached, bool refreshStrings);
  virtual void notifyOthers();
  virtual bool commitStrings(bool notifyOthers);
  virtual void addListener(const std::shared_ptr<Coordinator>& listener);
  virtual void watchFeature(const std::u16string& name);
  // Records the item's present value as its value before change, once per item.
  virtual void rememberOriginalValue(const std::u16string& name);
  virtual std::pair<int32_t, int32_t> getPaperSize(const std::u16string& paper, int32_t unit);
  virtual void setSuspended(int32_t suspended) { suspended_ = suspended; }
  virtual void attachFeatureAccess(const std::shared_ptr<FeatureAccess>& featureAccess);

  int32_t observerId() const { return observerId_; }
  const std::map<std::u16string, std::u16string>& snapshot() const { return snapshot_; }
  MetaDataIF* metaData() const { return metaData_; }
  const std::shared_ptr<FeatureAccess>& featureAccess() const { return featureAccess_; }

 private:
  DataModel(MetaDataIF* metaData, std::shared_ptr<DriverInfo> owner, std::shared_ptr<FeatureAccess> featureAccess);
  CapsDBIF* caps() const;
  void notifyListeners();
  static std::vector<std::u16string> nameList(const void* list);

  // The records read during one pass of value-changed notices: every
  // observer of the pass sees the same database state, so each item is read
  // once per pass; outside a pass (and after any write) each read is fresh.
  std::unordered_map<std::u16string, ItemRecord> items_;
  bool noticePass_ = false;
  std::vector<std::weak_ptr<Coordinator>> listeners_;
  std::map<std::u16string, std::u16string> snapshot_;
  std::vector<std::u16string> stringItems_;
  std::shared_ptr<MetaDataAdapter> adapter_;
  MetaDataIF* metaData_;
  std::shared_ptr<DriverInfo> owner_;
  int32_t observerId_ = -1;
  std::shared_ptr<FeatureAccess> featureAccess_;
  std::vector<std::shared_ptr<FeatureAccess>> attached_;
  int32_t suspended_ = 0;
};
