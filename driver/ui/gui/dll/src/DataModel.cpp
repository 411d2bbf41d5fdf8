/*
 * Stands between a sheet's coordinators and the places where values live: the capabilities
 * database and, asked first, an adapter that can take a value itself or overlay a record.
 * setValue, updateFromDevice and restoreDefaults change values and then call the listeners through
 * refresh. Other observers of the same FeatureAccess are told through notifyOthers, under this
 * model's observerId_. watchFeature and rememberOriginalValue fill snapshot_, from which
 * restoreDefaults and revertToSnapshot later work.
 */
#include "DataModel.h"

#include <new>

#include "CapsDBIF.h"
#include "Coordinator.h"
#include "FeatureAccess.h"
#include "JsonTextWriters.h"
#include "MakeShared.h"
#include "MetaDataAdapter.h"
#include "MetaDataIF.h"
#include "PaperDB.h"

DataModel::DataModel(MetaDataIF* metaData, std::shared_ptr<DriverInfo> owner,
                     std::shared_ptr<FeatureAccess> featureAccess)
    : adapter_(featureAccess ? featureAccess->getMetaDataAdapter() : nullptr),
      metaData_(metaData),
      owner_(std::move(owner)),
      featureAccess_(std::move(featureAccess)) {}

std::shared_ptr<DataModel> DataModel::create(MetaDataIF* metaData, std::shared_ptr<DriverInfo> owner,
                                             std::shared_ptr<FeatureAccess> featureAccess) {
  try {
    std::shared_ptr<DataModel> model = makeShared(new DataModel(metaData, std::move(owner), featureAccess));
    // Registration needs a shared pointer to the finished model, which a constructor cannot
    // supply. The id returned identifies this model in later notices and is reused for attached
    // FeatureAccess objects.
    if (featureAccess) model->observerId_ = featureAccess->registerObserver(model, -1);
    return model;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    return {};
  }
}

DataModel::~DataModel() {
  try {
    clear();
    if (featureAccess_) featureAccess_->unregisterObserver(observerId_);
    for (const auto& attached : attached_) attached->unregisterObserver(observerId_);
  } catch (...) {
  }
}

// Null when there is no metadata or it has no database; callers have to check.
CapsDBIF* DataModel::caps() const { return metaData_ ? metaData_->getCapsDB(0) : nullptr; }

namespace {

// Marks a pass of notices for its lifetime (passes may nest through writes
// an observer makes); the records read in it are dropped at both ends.
class NoticePass {
 public:
  NoticePass(bool& flag, std::unordered_map<std::u16string, ItemRecord>& items)
      : flag_(flag), items_(items), outer_(flag) {
    items_.clear();
    flag_ = true;
  }
  ~NoticePass() {
    // Restores the outer state instead of false, so the end of a nested pass does not switch off
    // caching for the pass around it.
    flag_ = outer_;
    items_.clear();
  }
  NoticePass(const NoticePass&) = delete;
  NoticePass& operator=(const NoticePass&) = delete;

 private:
  bool& flag_;
  std::unordered_map<std::u16string, ItemRecord>& items_;
  bool outer_;
};

}  // namespace

void DataModel::notifyListeners() {
  if (suspended_) return;
  // Works on a copy, since a listener may add others to the list while it is being called. Those
  // added get their first call in the next pass.
  const auto listeners = listeners_;
  NoticePass pass(noticePass_, items_);
  for (const auto& weak : listeners)
    if (auto listener = weak.lock()) listener->onValueChanged();
}

// Runs update on the whole list before the first onValueChanged. Suspension holds back just the
// second round.
void DataModel::notifyUpdate() {
  try {
    const auto listeners = listeners_;
    for (const auto& weak : listeners)
      if (auto listener = weak.lock()) listener->update();
    notifyListeners();
  } catch (...) {
  }
}

void DataModel::clear() {
  try {
    listeners_.clear();
    snapshot_.clear();
    items_.clear();
  } catch (...) {
  }
}

bool DataModel::setValue(const std::u16string& name, const std::u16string& value, bool notifyOthers) {
  bool taken = false;
  try {
    // Listeners can write during a notice pass, and records cached before the write would then be
    // served as current.
    items_.clear();
    taken = adapter_ && adapter_->setValue(name, value);
    if (!taken && caps()) taken = caps()->setItemCurrentValue(name.c_str(), value.c_str(), 0);
    // Runs even if the value was refused, so listeners read the value that is really in force.
    refresh(true, false);
    if (taken && notifyOthers && featureAccess_) featureAccess_->notifyOthers(observerId_, true);
  } catch (...) {
  }
  return taken;
}

// Sends the values to the database as one JSON object. The adapter's filter is run in either case;
// all then decides whether the database gets the filtered values or the full set. Listeners are
// not called from here.
void DataModel::applyValues(const std::map<std::u16string, std::u16string>& values, bool all) {
  try {
    std::map<std::u16string, std::u16string> toSend = adapter_ ? adapter_->filterUnhandled(values) : values;
    if (all) toSend = values;
    const std::u16string text = writeJsonObject(toSend);
    items_.clear();
    if (caps()) caps()->setMultiItemCurrentValue(text.c_str());
  } catch (...) {
  }
}

void DataModel::resetValues(const std::vector<std::u16string>& names) {
  try {
    std::vector<std::u16string> others = adapter_ ? adapter_->filterReset(names) : names;
    const std::u16string text = writeJsonList(others);
    items_.clear();
    if (caps()) caps()->resetMultiItemCurrentValue(text.c_str());
  } catch (...) {
  }
}

ItemRecord DataModel::getItem(const std::u16string& name) {
  try {
    // The cache is trusted just within a pass of notices, where many listeners may ask for the
    // same item. Outside a pass each call reads afresh.
    if (noticePass_) {
      const auto read = items_.find(name);
      if (read != items_.end()) return read->second;
    }
    ItemRecord item = fetchItemRecord(caps(), name);
    // An empty overlay leaves the database's record in place. The adapter is asked even if the
    // database has no such item, so it can supply one alone.
    if (adapter_)
      if (ItemRecord overlaid = adapter_->overlay(name, item)) item = overlaid;
    if (item)
      items_[name] = item;
    else
      items_.erase(name);
    return item;
  } catch (...) {
    return nullptr;
  }
}

std::u16string DataModel::getModelName() {
  try {
    return caps() ? recordText(caps()->getModelName()) : std::u16string();
  } catch (...) {
    return {};
  }
}

// The list arrives untyped and must be a chain of CdbNameRecord; null gives an empty vector. The
// texts are copied out.
std::vector<std::u16string> DataModel::nameList(const void* list) {
  std::vector<std::u16string> names;
  for (auto* node = static_cast<const CdbNameRecord*>(list); node; node = node->next)
    names.push_back(recordText(node->text));
  return names;
}

std::vector<std::u16string> DataModel::getFeatureNames() {
  try {
    return caps() ? nameList(caps()->getFeatureNameList()) : std::vector<std::u16string>();
  } catch (...) {
    return {};
  }
}

std::vector<std::u16string> DataModel::getOptionNames() {
  try {
    return caps() ? nameList(caps()->getOptionNameList()) : std::vector<std::u16string>();
  } catch (...) {
    return {};
  }
}

// The result 0 is also what a missing database or an exception gives, so it does not prove that
// the query ran.
int32_t DataModel::updateFromDevice() {
  try {
    if (!caps()) return 0;
    items_.clear();
    const int32_t result = static_cast<int32_t>(caps()->doUpdateNow());
    refresh(true, true);
    if (featureAccess_) featureAccess_->notifyOthers(observerId_, true);
    return result;
  } catch (...) {
    return 0;
  }
}

// Resets just the names in snapshot_, so a feature that nobody watched keeps its value. The string
// items are refreshed before the listeners are called.
void DataModel::restoreDefaults() {
  try {
    std::vector<std::u16string> names;
    for (const auto& entry : snapshot_) names.push_back(entry.first);
    resetValues(names);
    if (adapter_) adapter_->refresh(stringItems_);
    refresh(true, true);
    if (featureAccess_) featureAccess_->notifyOthers(observerId_, false);
  } catch (...) {
  }
}

void DataModel::revertToSnapshot() {
  try {
    // Passing true sends every remembered value to the database, including those the adapter's
    // filter would have held back.
    applyValues(snapshot_, true);
    if (featureAccess_) featureAccess_->notifyOthers(observerId_, false);
  } catch (...) {
  }
}

void DataModel::refresh(bool notifyAttached, bool refreshStrings) {
  try {
    // Strings are reloaded first so that listeners do not read the old ones.
    if (refreshStrings && adapter_) adapter_->refresh(stringItems_);
    notifyListeners();
    if (notifyAttached) {
      const auto attached = attached_;
      for (const auto& access : attached) access->notifyOthers(observerId_, refreshStrings);
    }
  } catch (...) {
  }
}

void DataModel::notifyOthers() {
  try {
    if (featureAccess_) featureAccess_->notifyOthers(observerId_, true);
  } catch (...) {
  }
}

bool DataModel::commitStrings(bool notifyOthers) {
  try {
    const bool committed = adapter_ && adapter_->commit(stringItems_);
    // Others are told whether or not anything was committed; the return value speaks for the
    // adapter alone.
    if (notifyOthers && featureAccess_) featureAccess_->notifyOthers(observerId_, false);
    return committed;
  } catch (...) {
    return false;
  }
}

void DataModel::addListener(const std::shared_ptr<Coordinator>& listener) {
  try {
    listeners_.push_back(listener);
  } catch (...) {
  }
}

void DataModel::rememberOriginalValue(const std::u16string& name) {
  try {
    // The first value remembered stays, so later changes do not alter what a revert goes back to.
    if (snapshot_.count(name)) return;
    if (ItemRecord item = getItem(name)) snapshot_[name] = recordText(item->currentValue);
  } catch (...) {
  }
}

void DataModel::watchFeature(const std::u16string& name) {
  try {
    if (snapshot_.count(name)) return;
    ItemRecord item = getItem(name);
    // A name without a record stays out of the snapshot, so a later call can still start watching
    // it.
    if (!item) return;
    rememberOriginalValue(name);
    if (isStringItem(*item)) {
      stringItems_.push_back(name);
      if (adapter_) adapter_->registerStringItem(name);
    }
  } catch (...) {
  }
}

// Gives 0 by 0 if there is no paper database, the name is not found or the lookup throws.
std::pair<int32_t, int32_t> DataModel::getPaperSize(const std::u16string& paper, int32_t unit) {
  try {
    PaperDB* papers = metaData_ ? metaData_->getPaperDB() : nullptr;
    int32_t pair[2] = {0, 0};
    if (papers && papers->getPaperSizeByName(pair, paper.c_str(), unit, 0)) return {pair[0], pair[1]};
  } catch (...) {
  }
  return {0, 0};
}

void DataModel::attachFeatureAccess(const std::shared_ptr<FeatureAccess>& featureAccess) {
  try {
    if (!featureAccess) return;
    attached_.push_back(featureAccess);
    // Uses the id obtained in create, which lets the destructor unregister everywhere with one id.
    // The model must be owned by a shared pointer.
    featureAccess->registerObserver(shared_from_this(), observerId_);
  } catch (...) {
  }
}
