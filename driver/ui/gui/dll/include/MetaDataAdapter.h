// Gives the capabilities database's free-text ("string") items a two-step
// life: what the user types waits here as a pending value, shown to every
// screen as the item's current value, and reaches the database when a model
// commits it. Items of every other kind are declined and go to the database
// directly.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ItemRecord.h"

class CapsDBIF;
class MetaDataIF;

class MetaDataAdapter {
 public:
  explicit MetaDataAdapter(MetaDataIF* metaData) : metaData_(metaData) {}
  virtual ~MetaDataAdapter() = default;

  // A string item's value becomes pending (false for other items). A string
  // item no model watches is set in the database at once as well, since no
  // commit would ever carry it there.
  virtual bool setValue(const std::u16string& name, const std::u16string& value);
  virtual bool resetValue(const std::u16string& name);
  virtual std::map<std::u16string, std::u16string> filterUnhandled(
      const std::map<std::u16string, std::u16string>& values);
  virtual std::vector<std::u16string> filterReset(const std::vector<std::u16string>& names);
  // A string item's record with its pending value laid over the current one;
  // null for other items. Each record stays valid while it is held.
  virtual ItemRecord getItem(const std::u16string& name);
  // The same for a record already read from the database (null unless it is
  // a string item).
  virtual ItemRecord overlay(const std::u16string& name, const ItemRecord& item);
  virtual void refresh(const std::vector<std::u16string>& names);
  virtual bool commit(const std::vector<std::u16string>& names);
  virtual void registerStringItem(const std::u16string& name);

  bool hasPending(const std::u16string& name) const { return pending_.count(name) != 0; }

 private:
  CapsDBIF* caps() const;

  std::set<std::u16string> registered_;
  std::map<std::u16string, std::u16string> pending_;
  MetaDataIF* metaData_;
};
