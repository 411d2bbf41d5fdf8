// Items that plug-ins own: their values live in the plug-in, reached through
// the host's plug-in folder.
#pragma once

#include <cstddef>

#include "ItemTable.h"
#include "PsdLoader.h"

extern "C" {
// Records a plug-in returns (64-bit layout; texts are NUL-terminated UTF-16;
// a flag counts as set only when it equals 1).
struct CDB_PluginTextNode {
  // With 8-byte pointers this takes bytes 0 to 7, which puts next at 8 and text at 16, as asserted
  // below.
  void* reserved;
  CDB_PluginTextNode* next;
  const char16_t* text;
};
struct CDB_PluginTermNode {
  void* reserved;
  CDB_PluginTermNode* next;
  const char16_t* first;
  const char16_t* second;
  const char16_t* third;
};
// Lists nest here: next leads to the following set and terms to the first term of this one, each a
// chain of its own.
struct CDB_PluginConstraintSet {
  void* reserved;
  CDB_PluginConstraintSet* next;
  int32_t flag;
  // flag ends at byte 20 and a pointer needs a multiple of 8, so these four bytes bring terms to
  // 24.
  int32_t pad;
  CDB_PluginTermNode* terms;
};
struct CDB_PluginItemRecord {
  void* reserved;
  CDB_PluginItemRecord* next;
  const char16_t* name;
  // Cannot be dropped: it fills bytes 24 to 31 and keeps value at 32.
  void* unused;
  const char16_t* value;
  int32_t hidden;
  int32_t order;
  const char16_t* kind;
  int32_t resettable;
  int32_t pad;
};
struct CDB_PluginOptionRecord {
  void* reserved;
  CDB_PluginOptionRecord* next;
  const char16_t* name;
  const char16_t* displayText;
  int32_t disabled;
  int32_t pad;
  CDB_PluginTextNode* dataValues;
  CDB_PluginConstraintSet* constraints;
};
struct CDB_PluginStringData {
  int32_t reserved;
  int32_t minLength;
  int32_t maxLength;
  int32_t pad;
  const char16_t* charType;
  int32_t extraFlag;
  int32_t required;
};
// Five 32-bit fields and no pointer, so nothing needs padding. A decimals of 2 gives a
// magnification of 100, and 0 gives 1.
struct CDB_PluginRangeData {
  int32_t reserved;
  int32_t minValue;
  int32_t maxValue;
  int32_t step;
  int32_t decimals;  // the plug-in's digits after the point; items carry 10^decimals as magnification
};
struct CDB_PluginItemInfo {
  void* reserved0;
  void* reserved1;
  const char16_t* currentValue;
  int32_t disabled;
  int32_t hidden;
  const char16_t* kind;
  // Untyped: kind has to be read first, as it tells which record this points to, and a cast to the
  // wrong one reads fields at wrong offsets.
  void* kindData;
  int32_t count;
  int32_t pad;
  CDB_PluginConstraintSet* constraints;
};
}
// Compile-time guard on the layout shared with plug-ins. A build with 4-byte pointers would put
// next at 4 and stop here, and a field inserted ahead of text would move it and stop the build as
// well.
static_assert(offsetof(CDB_PluginTextNode, next) == 8 && offsetof(CDB_PluginTextNode, text) == 16, "text node");
static_assert(offsetof(CDB_PluginTermNode, first) == 16 && offsetof(CDB_PluginTermNode, third) == 32, "term node");
static_assert(offsetof(CDB_PluginConstraintSet, flag) == 16 && offsetof(CDB_PluginConstraintSet, terms) == 24,
              "constraint set");
static_assert(offsetof(CDB_PluginItemRecord, name) == 16 && offsetof(CDB_PluginItemRecord, value) == 32 &&
                  offsetof(CDB_PluginItemRecord, hidden) == 40 && offsetof(CDB_PluginItemRecord, order) == 44 &&
                  offsetof(CDB_PluginItemRecord, kind) == 48 && offsetof(CDB_PluginItemRecord, resettable) == 56,
              "item record");
static_assert(offsetof(CDB_PluginOptionRecord, name) == 16 && offsetof(CDB_PluginOptionRecord, disabled) == 32 &&
                  offsetof(CDB_PluginOptionRecord, dataValues) == 40 &&
                  offsetof(CDB_PluginOptionRecord, constraints) == 48,
              "option record");
static_assert(offsetof(CDB_PluginStringData, minLength) == 4 && offsetof(CDB_PluginStringData, maxLength) == 8 &&
                  offsetof(CDB_PluginStringData, charType) == 16 && offsetof(CDB_PluginStringData, extraFlag) == 24 &&
                  offsetof(CDB_PluginStringData, required) == 28,
              "string data");
static_assert(offsetof(CDB_PluginRangeData, minValue) == 4 && offsetof(CDB_PluginRangeData, decimals) == 16,
              "range data");
static_assert(offsetof(CDB_PluginItemInfo, currentValue) == 16 && offsetof(CDB_PluginItemInfo, disabled) == 24 &&
                  offsetof(CDB_PluginItemInfo, hidden) == 28 && offsetof(CDB_PluginItemInfo, kind) == 32 &&
                  offsetof(CDB_PluginItemInfo, kindData) == 40 && offsetof(CDB_PluginItemInfo, count) == 48 &&
                  offsetof(CDB_PluginItemInfo, constraints) == 56,
              "item information record");

namespace capsdb {

// The plug-in functions of the host's plug-in folder that the database
// calls (40 open, 42 list items, 44 set a value, 45 describe an item,
// 46 check an item, 47 release a record). The database object adapts the
// host's folder to it.
class PluginHost {
 public:
  virtual ~PluginHost() = default;
  virtual void openPlugin(const Text& plugin) = 0;
  // The result is the plug-in's memory: copy the texts you need, then hand the record back through
  // releaseRecord() with the same plug-in name instead of deleting it.
  virtual CDB_PluginItemRecord* listItems(const Text& plugin) = 0;
  virtual int32_t setItemValue(const Text& plugin, const Text& item, const Text& value) = 0;
  virtual CDB_PluginItemInfo* getItemInfo(const Text& plugin, const Text& item) = 0;
  // The call returns nothing and answers through result, so give it a start value: a plug-in that
  // writes nothing leaves it unchanged.
  virtual void checkItem(const Text& plugin, const Text& item, int32_t* result) = 0;
  virtual void releaseRecord(const Text& plugin, void* record) = 0;
};

// One item a plug-in declares.
struct PluginItemDefinition {
  Text name;
  // The plug-in's item record has no field for a category, so this default stands unless code sets
  // another.
  Text category = u"feature";
  Text defaultText;
  bool hidden = false;
  int32_t order = 0;
  Text kind;
  bool resettable = false;
};

// The binding to one plug-in; also the source of its items for the loader.
class PluginAccess : public PluginItemSource {
 public:
  // The host is borrowed and has to outlive this object, which in turn has to outlive the items
  // that point to it through access_.
  PluginAccess(Text name, PluginHost* host) : name_(std::move(name)), host_(host) {}
  std::vector<PluginItemDefinition> listDefinitions();
  Text getPluginValue(const Text& item);
  ItemDescriptionPtr describeFromPlugin(const Text& item);
  bool setItemValue(const Text& item, const Text& value);
  bool checkItem(const Text& item);
  std::vector<std::unique_ptr<CapsItem>> makeItems(ItemTable& table) override;
  const Text& name() const { return name_; }
  // The items the plug-in declared at the last listing.
  const TextList& itemNames() const { return itemNames_; }

 private:
  Text name_;
  PluginHost* host_;
  TextList itemNames_;
};

class PluginItem : public CapsItem {
 public:
  PluginItem(const PluginItemDefinition& definition, PluginAccess* access);
  // Returns a reference while PluginAccess::getPluginValue() returns a copy, so the plug-in's text
  // must be stored in the item before it is given out.
  const Text& getCurrentValue() override;
  Text getCurrentValueCopy() override;
  // Goes straight to the virtual writeValue(). Range and table items keep this form; pick-one and
  // string items replace it.
  bool setValue(const Text& value, int32_t mode) override { return writeValue(value, mode); }
  using CapsItem::setValue;
  DataValueList getDataValues() override { return {}; }
  ItemDescriptionPtr getDescription() override;
  bool refresh() override;
  bool setDefaultValue(const Text& value) override;
  bool resetToDefault() override;
  ItemStaticInfo getStaticInfo() override { return ItemStaticInfo(); }
  Text getKind() const override { return kind_; }
  // Writes nothing yet reports success: such items come from PluginAccess::makeItems(), not from a
  // stored record.
  bool serialize(StreamWriter&) override { return true; }
  Text getDataValueText(int32_t) override { return Text(); }
  // A plug-in keeps its own items consistent with each other: each one is
  // refreshed after a change of another of the same plug-in.
  void collectDependencies(TextList& names) const override;

  virtual bool writeValue(const Text& value, int32_t mode);
  // Separate from isSelectable(): PluginPickOneItem::hasOption() asks this one, so a value refused
  // here does not exist as an option.
  virtual bool isAllowed(const Text& value) = 0;
  virtual bool isSelectable(const Text& value) = 0;

 protected:
  Text kind_;
  PluginAccess* access_;
  bool resettable_;
};

class PluginPickOneItem : public PluginItem {
 public:
  using PluginItem::PluginItem;
  bool setValue(const Text& value, int32_t mode) override;
  using PluginItem::setValue;
  bool refresh() override;
  bool filterFixedValue(Text& value, TextList& values) override;
  bool hasOption(const Text& name) override { return isAllowed(name); }
  bool isAllowed(const Text& value) override;
  bool isSelectable(const Text& value) override;
};

// Replaces writeValue() as well as setValue(), so a virtual call of writeValue() from the base
// class also lands here.
class PluginStringItem : public PluginItem {
 public:
  using PluginItem::PluginItem;
  bool setValue(const Text& value, int32_t mode) override;
  using PluginItem::setValue;
  bool filterFixedValue(Text& value, TextList& values) override;
  bool writeValue(const Text& value, int32_t mode) override;
  bool isAllowed(const Text& value) override;
  bool isSelectable(const Text& value) override;
};

class PluginRangeItem : public PluginItem {
 public:
  using PluginItem::PluginItem;
  // isAllowed() is this check and no more, so a change here moves both.
  virtual bool isValueInRange(const Text& value);
  bool isAllowed(const Text& value) override { return isValueInRange(value); }
  bool isSelectable(const Text& value) override;
};

// Supplies just the two pure virtual checks; reading, writing, refresh and reset all come from
// PluginItem.
class PluginTableItem : public PluginItem {
 public:
  using PluginItem::PluginItem;
  bool isAllowed(const Text& value) override;
  bool isSelectable(const Text& value) override;
};

// Null without an access record.
std::unique_ptr<CapsItem> makePluginItem(PluginAccess* access, const PluginItemDefinition& definition);

}  // namespace capsdb
