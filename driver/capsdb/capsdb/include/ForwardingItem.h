// Items that stand in the place of another item and forward to it, and the
// post-load repairs of the model that build them.
#pragma once

#include "CapsItem.h"

namespace capsdb {

// A value applied while all its conditions hold.
class ConditionalValue {
 public:
  ConditionalValue(ValueText value, ConditionList conditions, ItemTable* table);
  virtual ~ConditionalValue() = default;
  // Not const, because ConditionExpression::evaluate() is not const either: a condition keeps what
  // it matched and the item it looked up.
  virtual bool applies();
  virtual Text value() const;
  void collectNames(TextList& names) const;

 private:
  ValueText value_;
  ConditionList conditions_;
  ItemTable* table_;
};

// A value pushed to another item when the wrapped item is set to the trigger.
class ForwardingTarget {
 public:
  ForwardingTarget(Text triggerValue, Text itemName, Text newValue, ConditionList conditions);
  virtual ~ForwardingTarget() = default;
  Text triggerValue, itemName, newValue;
  ConditionList conditions;
};

// Answers under the wrapped item's own name, so the table can put it in that item's place. The
// forwarding is written out method by method: a virtual method added to CapsItem and not forwarded
// here would answer from the wrapper's own CapsItem state instead of the target's.
class ForwardingItemBase : public CapsItem {
 public:
  // Takes ownership of the target once constructed.
  ForwardingItemBase(CapsItem* target, ItemTable* table);
  ~ForwardingItemBase() override;

  // Passes the question down the chain, while getBaseItem() takes off one layer. With a wrapper A
  // around a wrapper B around an item, A.getRealItem() asks B, which asks the item;
  // A.getBaseItem() stops at B.
  CapsItem* getRealItem() override { return target_->getRealItem(); }
  CapsItem* getBaseItem() override { return target_; }
  Text getName() const override { return target_->getName(); }
  Text getCategory() const override { return target_->getCategory(); }
  Text getReservedText() const override { return target_->getReservedText(); }
  int32_t getReserved() const override { return target_->getReserved(); }
  int32_t getOrder() const override { return target_->getOrder(); }
  const Text& getCurrentValue() override { return target_->getCurrentValue(); }
  Text getCurrentValueCopy() override { return target_->getCurrentValueCopy(); }
  bool valueCopyIs(const Text& value) override { return target_->valueCopyIs(value); }
  bool setValue(const Text& v, int32_t mode) override { return target_->setValue(v, mode); }
  DataValueList getDataValues() override { return target_->getDataValues(); }
  ItemDescriptionPtr getDescription() override { return target_->getDescription(); }
  bool refresh() override { return target_->refresh(); }
  bool applyRules() override { return target_->applyRules(); }
  bool setDefaultValue(const Text& v) override { return target_->setDefaultValue(v); }
  bool resetToDefault() override { return target_->resetToDefault(); }
  ItemStaticInfo getStaticInfo() override { return target_->getStaticInfo(); }
  void applyDeviceValues(Text k, Int32List ids) override { target_->applyDeviceValues(k, ids); }
  // The names are dropped and the target does not see them, unlike the device values above.
  void applyPluginNames(TextList) override {}
  bool setTexts(Text a, Text b, Text c) override { return target_->setTexts(a, b, c); }
  bool setFixedValue(std::unique_ptr<FixedValue>& f) override { return target_->setFixedValue(f); }
  bool filterFixedValue(Text& v, TextList& l) override { return target_->filterFixedValue(v, l); }
  Text getKind() const override { return target_->getKind(); }
  bool setValue(const Text& v) override { return target_->setValue(v); }
  Text getBaseElement(const Text& o) override { return target_->getBaseElement(o); }
  bool applyRuleValue(ConditionSet& r) override { return target_->applyRuleValue(r); }
  bool isHidden() const override { return target_->isHidden(); }
  bool hasDataInfo() const override { return target_->hasDataInfo(); }
  void setDataInfo(const DataInfoList& d) override { target_->setDataInfo(d); }
  bool hasOrder() const override { return target_->hasOrder(); }
  void setOrder(int32_t o) override { target_->setOrder(o); }
  bool isUsable() override { return target_->isUsable(); }
  bool hasOption(const Text& n) override { return target_->hasOption(n); }
  bool setSwitch(bool on) override { return target_->setSwitch(on); }
  void releaseFixedValue() override { target_->releaseFixedValue(); }
  bool isPluginItem() const override { return target_->isPluginItem(); }
  // Writes the target's record and nothing of the wrapper, so a model read back from the stream
  // has the bare item until the repairs below wrap it again.
  bool serialize(StreamWriter& out) override { return target_->serialize(out); }
  // This and the next two methods give fixed answers instead of forwarding, so the target's value
  // source, kind data and data value text cannot be had through them; getBaseItem() leads to the
  // target.
  Text getValueSource() const override { return u"nooption"; }
  ItemValueEntryList getKindData() override { return {}; }
  Text getDataValueText(int32_t) override { return Text(); }
  void collectDependencies(TextList& names) const override { target_->collectDependencies(names); }
  bool isConstrained() const override { return target_->isConstrained(); }

  // Swaps the pointer without deleting the item held so far, which is then the caller's to free.
  // The forwarding methods use target_ unchecked, so the new item must not be null.
  virtual void setTarget(CapsItem* item) { target_ = item; }
  virtual Text ownName() const { return ownName_; }

 protected:
  CapsItem* target_;  // owned
  ItemTable* table_;
  Text ownName_;
};

class ForwardingItem : public ForwardingItemBase {
 public:
  // The inherited constructor takes only the target and the table; the rules come in here, and an
  // item built by the constructor alone has none.
  static std::unique_ptr<ForwardingItem> create(CapsItem* target, ItemTable* table,
                                                std::vector<std::unique_ptr<ConditionalValue>> rules);
  bool applyRules() override;
  bool refresh() override;
  // Overridden because the target knows nothing of rules_: item names in their conditions have to
  // reach the table too, or a change of such an item would not refresh this one.
  void collectDependencies(TextList& names) const override;

 private:
  using ForwardingItemBase::ForwardingItemBase;
  void applyConditionalValues();
  std::vector<std::unique_ptr<ConditionalValue>> rules_;
};

// Overrides setValue() alone, so the pushes belong to a set of the item, while refresh() and
// applyRules() go straight to the target.
class ForwardingListItem : public ForwardingItemBase {
 public:
  static std::unique_ptr<ForwardingListItem> create(CapsItem* target, ItemTable* table,
                                                    std::vector<std::unique_ptr<ForwardingTarget>> targets);
  bool setValue(const Text& value, int32_t mode) override;
  using ForwardingItemBase::setValue;

 private:
  using ForwardingItemBase::ForwardingItemBase;
  std::vector<std::unique_ptr<ForwardingTarget>> targets_;
};

// The four repairs, in the order the load runs them.
bool repairReduceEnlarge(ItemTable& table);
bool repairPrintSize(ItemTable& table);
bool repairTabStockPrinting(ItemTable& table);
bool repairDocumentSize(ItemTable& table);
// A repair can put a wrapper in an item's place, after which ItemTable::find() gives the wrapper
// for that name. Look items up again after this call instead of keeping pointers from before it.
void repairLoadedModel(ItemTable& table);

}  // namespace capsdb
