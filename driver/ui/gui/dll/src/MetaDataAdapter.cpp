/*
 * Stands between the screens and the capability database for items of kind "string". Values set by
 * a screen are kept in pending_; for names in registered_ they stay there until commit, while for
 * other names they also go to the database at once. getItem returns a record in which a registered
 * item already shows its pending text. For example, if the database holds "a" and setValue gives
 * "b", getItem shows "b" and the database keeps "a" until commit.
 */
#include "MetaDataAdapter.h"

#include <new>

#include "CapsDBIF.h"
#include "JsonTextWriters.h"
#include "MetaDataIF.h"

namespace {

// A copy of a record whose current value points at a text of its own.
struct OverlaidRecord {
  CdbItemRecord copy{};
  // The copy is shallow, so its text pointers still lead into the source record, which must stay
  // held as long as the copy is used.
  ItemRecord held;
  std::u16string current;
};

}  // namespace

CapsDBIF* MetaDataAdapter::caps() const { return metaData_ ? metaData_->getCapsDB(0) : nullptr; }

bool MetaDataAdapter::setValue(const std::u16string& name, const std::u16string& value) {
  try {
    ItemRecord item = fetchItemRecord(caps(), name);
    if (!item || !isStringItem(*item)) return false;
    pending_[name] = value;
    if (!registered_.count(name)) caps()->setItemCurrentValue(name.c_str(), value.c_str(), 0);
    return true;
  } catch (...) {
    return false;
  }
}

bool MetaDataAdapter::resetValue(const std::u16string& name) {
  try {
    ItemRecord item = fetchItemRecord(caps(), name);
    if (!item || !isStringItem(*item)) return false;
    // Both sides go back to the default, otherwise a later commit would write the old pending text
    // again.
    pending_[name] = recordText(item->defaultValue);
    caps()->resetItemCurrentValue(name.c_str());
    return true;
  } catch (...) {
    return false;
  }
}

std::map<std::u16string, std::u16string> MetaDataAdapter::filterUnhandled(
    const std::map<std::u16string, std::u16string>& values) {
  std::map<std::u16string, std::u16string> declined;
  try {
    for (const auto& [name, value] : values)
      if (!setValue(name, value)) declined.emplace(name, value);
  } catch (...) {
  }
  return declined;
}

std::vector<std::u16string> MetaDataAdapter::filterReset(const std::vector<std::u16string>& names) {
  std::vector<std::u16string> declined;
  try {
    for (const std::u16string& name : names)
      if (!resetValue(name)) declined.push_back(name);
  } catch (...) {
  }
  return declined;
}

ItemRecord MetaDataAdapter::getItem(const std::u16string& name) {
  try {
    return overlay(name, fetchItemRecord(caps(), name));
  } catch (...) {
    return nullptr;
  }
}

ItemRecord MetaDataAdapter::overlay(const std::u16string& name, const ItemRecord& item) {
  try {
    if (!item || !isStringItem(*item)) return nullptr;
    auto overlaid = std::make_shared<OverlaidRecord>();
    overlaid->copy = *item;
    overlaid->held = item;
    const auto pending = pending_.find(name);
    if (registered_.count(name) && pending != pending_.end()) {
      overlaid->current = pending->second;
      // The pointer leads into this same object, so current must not be changed or moved after
      // this line.
      overlaid->copy.currentValue = overlaid->current.data();
    } else {
      // emplace leaves an existing entry alone, so reading an item does not overwrite its pending
      // text.
      pending_.emplace(name, recordText(item->currentValue));
    }
    // The returned pointer addresses the copy but owns the whole OverlaidRecord, which keeps the
    // text and the source record alive.
    return ItemRecord(overlaid, &overlaid->copy);
  } catch (const std::bad_alloc&) {
    return nullptr;
  } catch (...) {
    return nullptr;
  }
}

void MetaDataAdapter::refresh(const std::vector<std::u16string>& names) {
  try {
    for (const std::u16string& name : names) {
      const auto pending = pending_.find(name);
      if (pending == pending_.end()) continue;
      if (ItemRecord item = fetchItemRecord(caps(), name)) pending->second = recordText(item->currentValue);
    }
  } catch (...) {
  }
}

bool MetaDataAdapter::commit(const std::vector<std::u16string>& names) {
  try {
    std::map<std::u16string, std::u16string> values;
    for (const std::u16string& name : names) {
      const auto pending = pending_.find(name);
      if (pending != pending_.end()) values.emplace(name, pending->second);
    }
    // writeJsonObject empties the map it is given, so it gets a local one and pending_ survives
    // the commit.
    const std::u16string text = writeJsonObject(values);
    if (CapsDBIF* db = caps()) db->setMultiItemCurrentValue(text.c_str());
  } catch (...) {
  }
  return true;
}

void MetaDataAdapter::registerStringItem(const std::u16string& name) {
  try {
    registered_.insert(name);
  } catch (...) {
  }
}
