// The pick-one item and its options.
#pragma once

#include <map>

#include "CapsItem.h"

namespace capsdb {

class OptionDataValue {
 public:
  OptionDataValue(int32_t id, Text text) : id_(id), text_(std::move(text)) {}
  virtual ~OptionDataValue() = default;
  virtual Text getText() const { return text_; }
  virtual int32_t getId() const { return id_; }
  virtual void serialize(StreamWriter& out) const {
    out.putI32(id_);
    out.putText(text_);
  }

 private:
  int32_t id_;
  Text text_;
};
using DataValuePtrList = std::vector<std::unique_ptr<OptionDataValue>>;

class PickOneOption {
 public:
  PickOneOption(Text name, RuleList constraints, DataValuePtrList dataValues, TextPairList attributes,
                TextList pluginFunctions, Int32List localOptionIds, Int32List optionIds);
  virtual ~PickOneOption() = default;
  PickOneOption(const PickOneOption&) = delete;
  PickOneOption& operator=(const PickOneOption&) = delete;

  virtual std::shared_ptr<ItemValueSet> getDescription();
  virtual Text getDataValueText(int32_t id) const;
  virtual bool isConstrained();
  virtual Text getName() const { return data_->name; }
  virtual Text getDisplayText() const { return displayText_; }
  virtual std::shared_ptr<ItemValueEntry> getEntry() const;
  virtual Int32List getOptionIds() const { return data_->optionIds; }
  virtual Int32List getLocalOptionIds() const { return data_->localOptionIds; }
  virtual TextList getPluginFunctions() const { return data_->pluginFunctions; }
  virtual Text getBaseName() const { return data_->name; }
  // Whether getBaseName() gives this text, without the copy.
  virtual bool baseNameIs(const Text& name) const { return data_->name == name; }
  virtual bool hasDataValues() const { return !data_->dataValues.empty(); }
  virtual void setDataValues(DataValuePtrList& values);
  virtual TextPairList getAttributes() const { return data_->attributes; }
  virtual bool serialize(StreamWriter& out) const;
  virtual bool isAlias() const { return false; }

  // Reads an option body; false when the stream ended early.
  bool readRecord(StreamReader& in, ItemTable* table);
  // An option made from its body.
  static std::unique_ptr<PickOneOption> read(StreamReader& in, ItemTable* table);
  virtual std::unique_ptr<PickOneOption> copyFor(ItemTable* table) const;
  void collectDependencies(TextList& names) const { collectRuleNames(constraints_, names); }
  const RuleList& constraints() const { return constraints_; }
  const DataValuePtrList& dataValues() const { return data_->dataValues; }
  // The option's own name, without a copy.
  const Text& name() const { return data_->name; }

 protected:
  // What the model data says of the option. It is not changed in place once
  // made, so the copies of one model's option (its databases) share it; a
  // change makes the option a new one of its own.
  struct Data {
    Text name;
    DataValuePtrList dataValues;
    Int32List optionIds;
    Int32List localOptionIds;
    TextList pluginFunctions;
    TextPairList attributes;
  };
  explicit PickOneOption(std::shared_ptr<const Data> data) : data_(std::move(data)) {}
  void writeBody(StreamWriter& out) const;
  void copyInto(PickOneOption& to, ItemTable* table) const;

  std::shared_ptr<const Data> data_;
  RuleList constraints_;
  Text displayText_;
};

class AliasOption : public PickOneOption {
 public:
  using PickOneOption::PickOneOption;
  std::shared_ptr<ItemValueSet> getDescription() override;
  bool isConstrained() override;
  Text getBaseName() const override { return baseOption_ ? baseOption_->getName() : Text(); }
  bool baseNameIs(const Text& name) const override { return baseOption_ ? baseOption_->name() == name : name.empty(); }
  bool serialize(StreamWriter& out) const override;
  bool isAlias() const override { return true; }
  virtual void setBaseOption(PickOneOption* option) { baseOption_ = option; }
  virtual void setDisplayText(const Text& text) { displayText_ = text; }
  PickOneOption* baseOption() const { return baseOption_; }
  // The copy's base option is linked again by its item.
  std::unique_ptr<PickOneOption> copyFor(ItemTable* table) const override;
  static std::unique_ptr<PickOneOption> read(StreamReader& in, ItemTable* table);

 private:
  PickOneOption* baseOption_ = nullptr;
};
using OptionList = std::vector<std::unique_ptr<PickOneOption>>;

// Links every "+" alias of a media-type item to its option "plain".
void linkMediaTypeAliases(const Text& itemName, const OptionList& options);

class PickOneItem : public CapsItem {
 public:
  PickOneItem(Text name, Text category, Text valueText, bool hidden, int32_t order, DataInfoList dataInfos,
              RuleList constraints, OptionList options);
  PickOneItem() = default;
  ~PickOneItem() override = default;

  Text getCurrentValueCopy() override;
  bool valueCopyIs(const Text& value) override;
  bool setValue(const Text& value, int32_t mode) override;
  using CapsItem::setValue;
  ItemDescriptionPtr getDescription() override;
  bool refresh() override;
  bool setDefaultValue(const Text& value) override;
  void applyDeviceValues(Text kind, Int32List ids) override;
  void applyPluginNames(TextList names) override;
  bool setTexts(Text optionName, Text baseName, Text displayText) override;
  bool filterFixedValue(Text& value, TextList& values) override;
  Text getKind() const override { return u"pickone"; }
  Text getBaseElement(const Text& optionName) override;
  bool applyRuleValue(ConditionSet& rule) override;
  bool isUsable() override;
  bool hasOption(const Text& name) override { return findOption(name) != nullptr; }
  bool serialize(StreamWriter& out) override;
  ItemValueEntryList getKindData() override;
  Text getDataValueText(int32_t id) override;
  void collectDependencies(TextList& names) const override;

  virtual std::vector<PickOneOption*> getOptions() const;
  const OptionList& options() const { return options_; }
  virtual PickOneOption* findOption(const Text& name) const;
  virtual void setCurrentOption(PickOneOption* option) { currentOption_ = option; }
  virtual bool selectOption(const Text& name, int32_t mode);
  virtual bool selectFallbackOption();

  PickOneOption* currentOption() const { return currentOption_; }
  static std::unique_ptr<PickOneItem> read(StreamReader& in, ItemTable* table);
  std::unique_ptr<CapsItem> copyFor(ItemTable* table) const override;

 private:
  void indexOptions();
  PickOneOption* firstNamed(const Text& name) const;

  PickOneOption* currentOption_ = nullptr;
  OptionList options_;
  // Positions in options_ ordered by option name, the first option of a
  // name only; the copies of an item share it, as their options' names.
  std::shared_ptr<const std::vector<uint32_t>> byName_;
};

}  // namespace capsdb
