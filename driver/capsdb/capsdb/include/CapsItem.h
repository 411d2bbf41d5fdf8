// The item base of the capabilities database, its description records and
// the storage item.
#pragma once

#include <array>
#include <memory>

#include "ByteStream.h"
#include "CapsDbBase.h"
#include "Conditions.h"

namespace capsdb {

class ItemTable;
class CapsItem;

// Description of one option (source of a PICK record).
struct ItemValueSet {
  virtual ~ItemValueSet() = default;
  Text name;
  Text displayText;
  bool disabled = false;
  bool locked = false;
  bool reservedFlag = false;
  TextList dataValueTexts;
  ConditionSetResultList constraintDescriptions;
};
using ItemValueSetList = std::vector<std::shared_ptr<ItemValueSet>>;

// Short entry of one option (source of a POEI record).
struct ItemValueEntry {
  virtual ~ItemValueEntry() = default;
  Text name;
  Text displayText;
  TextList dataValueTexts;
};
using ItemValueEntryList = std::vector<std::shared_ptr<ItemValueEntry>>;

// Limit record of a string rule or a table rule (source of STRN and TABL).
struct StringLimitSpec {
  uint32_t minLength = 0;
  uint32_t maxLength = 0;
  Text charType;
  uint8_t extraFlag = 0;
  uint8_t required = 0;
};

// The four numbers of a range item (source of RANG).
struct RangeBlock {
  int32_t minValue = 0;
  int32_t maxValue = 0;
  int32_t step = 0;
  int32_t magnification = 0;
};

// Kind data of a description, by its kind text.
struct KindData {
  ItemValueSetList options;  // "pickone"
  bool hasRange = false;     // "range"
  RangeBlock range;
  bool hasLimit = false;  // "string", "table"
  StringLimitSpec limit;
};

// One item at the moment it is asked for.
struct ItemDescription {
  virtual ~ItemDescription() = default;
  Text name;
  Text text;
  Text currentValue;
  Text defaultValue;
  bool disabled = false;
  Text kind;
  KindData kindData;
  int32_t optionCount = 0;
  bool locked = false;
  bool hidden = false;
  ConditionSetResultList constraintResults;
};
using ItemDescriptionPtr = std::shared_ptr<ItemDescription>;

// Static information of one item (source of ITIN).
struct ItemStaticInfo {
  virtual ~ItemStaticInfo() = default;
  Text name;
  Text reservedText;
  DataInfoList dataInfos;
  Text kind;
  ItemValueEntryList options;  // kind data of "pickone"; empty otherwise
};

// The value a customization feature lock leaves on an item. The
// customization document builds it; the items use it through this interface.
class FixedValue {
 public:
  virtual ~FixedValue() = default;
  virtual Text fixedText() const = 0;
  virtual bool allows(const Text& value) const = 0;
  virtual bool applyToItem(CapsItem& item) = 0;
  virtual void lockDescription(ItemDescription& description) const = 0;
};

class CapsItem {
 public:
  CapsItem(Text name, Text category, Text valueText, bool hidden, int32_t order, DataInfoList dataInfos,
           RuleList constraints);
  CapsItem();
  virtual ~CapsItem();
  CapsItem(const CapsItem&) = delete;
  CapsItem& operator=(const CapsItem&) = delete;

  virtual CapsItem* getRealItem() { return this; }
  virtual CapsItem* getBaseItem() { return this; }
  virtual Text getName() const { return texts_->name; }
  virtual Text getCategory() const { return texts_->category; }
  virtual Text getReservedText() const { return texts_->reservedText; }
  virtual int32_t getReserved() const { return reserved_; }
  virtual int32_t getOrder() const { return order_; }
  virtual const Text& getCurrentValue() { return currentValue_; }
  virtual Text getCurrentValueCopy() { return currentValue_; }
  // Whether getCurrentValueCopy() gives this text, without the copy.
  virtual bool valueCopyIs(const Text& value) { return getCurrentValueCopy() == value; }
  virtual bool setValue(const Text& value, int32_t mode) = 0;
  virtual DataValueList getDataValues();
  virtual ItemDescriptionPtr getDescription();
  virtual bool refresh() { return applyRules(); }
  virtual bool applyRules();
  virtual bool setDefaultValue(const Text&) { return false; }
  virtual bool resetToDefault();
  virtual ItemStaticInfo getStaticInfo();
  virtual void applyDeviceValues(Text, Int32List) {}
  virtual void applyPluginNames(TextList) {}
  virtual bool setTexts(Text, Text, Text) { return false; }
  virtual bool setFixedValue(std::unique_ptr<FixedValue>& fixed);
  virtual bool filterFixedValue(Text& value, TextList& values);
  virtual Text getKind() const = 0;
  virtual bool setValue(const Text& value) { return setValue(value, 1); }
  virtual Text getBaseElement(const Text&) { return Text(); }
  virtual bool applyRuleValue(ConditionSet& rule);
  virtual bool isHidden() const { return hidden_; }
  virtual bool hasDataInfo() const { return !dataInfos_.empty(); }
  virtual void setDataInfo(const DataInfoList& infos) { dataInfos_ = infos; }
  virtual bool hasOrder() const { return order_ >= 0; }
  virtual void setOrder(int32_t order) { order_ = order; }
  virtual bool isUsable() { return true; }
  virtual bool hasOption(const Text&) { return false; }
  virtual bool setSwitch(bool) { return false; }
  virtual void releaseFixedValue();
  virtual bool isPluginItem() const { return pluginItem_; }
  virtual bool serialize(StreamWriter& out);
  virtual Text getValueSource() const { return texts_->valueSource; }
  virtual ItemValueEntryList getKindData() { return {}; }
  virtual Text getDataValueText(int32_t id) = 0;

  // Beyond the item interface of the model data: the names of the items
  // whose values this item's rules read (dependency index of the recompute),
  // and the disabled state.
  virtual void collectDependencies(TextList& names) const;
  virtual bool isConstrained() const { return constrained_; }

  // A copy of the item as it stands, its rules reading the items of
  // another table; null for a kind of item that is not copied this way.
  virtual std::unique_ptr<CapsItem> copyFor(ItemTable*) const { return nullptr; }

  // Fills the item from its base record; false when the stream ended early.
  static bool readRecord(StreamReader& in, CapsItem& item, ItemTable* table);

  const Text& defaultValue() const { return defaultValue_; }
  const Text& valueText() const { return texts_->valueText; }
  bool initialHidden() const { return initialHidden_; }
  const DataInfoList& dataInfos() const { return dataInfos_; }
  const RuleList& constraints() const { return constraints_; }
  FixedValue* fixedValue() const { return fixedValue_.get(); }

 protected:
  void writeBaseRecord(StreamWriter& out) const;
  // Takes the base state of another item (not a fixed value: false when it
  // has one).
  bool copyBase(const CapsItem& from, ItemTable* table);
  // First value of the value expansion without a table (construction rule).
  static Text firstValue(const Text& valueText);

  // What the model data says of the item besides its value, flags and rules.
  // It is not changed once the item is made, so an item's copies (the
  // databases opened on one model) share it.
  struct Texts {
    Text name, category, valueText, reservedText, valueSource;
  };
  static const std::shared_ptr<const Texts>& noTexts();

  int32_t order_ = 0;
  std::shared_ptr<const Texts> texts_ = noTexts();
  Text currentValue_;
  bool constrained_ = false;
  Text defaultValue_;
  bool hidden_ = false;
  bool initialHidden_ = false;
  DataInfoList dataInfos_;
  std::unique_ptr<FixedValue> fixedValue_;
  RuleList constraints_;
  bool pluginItem_ = false;
  int32_t reserved_ = 0;
};
using ItemPtr = std::unique_ptr<CapsItem>;

// An item whose value is plain text kept in the item; any text is accepted.
class StorageItem : public CapsItem {
 public:
  StorageItem(Text name, Text category, Text valueText);
  StorageItem() = default;
  bool setValue(const Text& value, int32_t mode) override;
  using CapsItem::setValue;
  ItemDescriptionPtr getDescription() override;
  Text getKind() const override { return texts_->category; }
  bool serialize(StreamWriter& out) override;
  Text getDataValueText(int32_t) override { return currentValue_; }
  static std::unique_ptr<StorageItem> read(StreamReader& in, ItemTable* table);
  std::unique_ptr<CapsItem> copyFor(ItemTable* table) const override;
};

// Copies of items as they stand, bound to another table: false, and nothing
// copied, when one of them is of a kind that is not copied.
bool copyItems(const std::vector<ItemPtr>& from, ItemTable* table, std::vector<ItemPtr>& to);

// The minimum bytes of a serialised base item record.
constexpr uint32_t kMinBaseRecord = 4 + 4 * 6 + 3 + 4 + 4 + 4 + 4;

}  // namespace capsdb
