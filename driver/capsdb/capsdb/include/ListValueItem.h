// The table item, its row limits, and the chapter-pages and paper-settings
// items built on it.
#pragma once

#include <map>

#include "CapsItem.h"

namespace capsdb {

using Row = std::vector<Text>;
using Rows = std::vector<Row>;

// "a:b;c:d;" -> rows; false when a row has another field count.
bool parseRows(const Text& text, size_t columns, Rows& rows);
Text formatRows(const Rows& rows);
bool checkRowCount(const Rows& rows, const StringLimitSpec& limit);
// The column count is the number of column names in the limit's text
// ("a:b;" = 2 columns).
bool checkTableText(const Text& text, const StringLimitSpec& limit);

class TableRule {
 public:
  TableRule(int32_t smallest, int32_t largest, bool flag, RuleList conditions);
  TableRule() = default;
  virtual ~TableRule() = default;
  virtual StringLimitSpec getSpec() const;
  // Not const, as ConditionSet::evaluate() is not const either: a set remembers whether it held.
  virtual bool isConstrained();
  virtual void serialize(StreamWriter& out) const;
  // Fills a rule made by the default constructor, whose limits and flag start at 0. The table is
  // where the conditions look up the items they name.
  bool readRecord(StreamReader& in, ItemTable* table);
  const RuleList& conditions() const { return conditions_; }
  int32_t smallest() const { return smallest_; }
  int32_t largest() const { return largest_; }

 private:
  int32_t smallest_ = 0;
  int32_t largest_ = 0;
  uint8_t flag_ = 0;
  RuleList conditions_;
};
using TableRuleList = std::vector<std::unique_ptr<TableRule>>;

// Derived items hook in at different points: the two chapter-pages items replace assignValue(),
// the paper-settings item replaces setValue() and the reading of the value. Check all three when
// changing how these methods call each other.
class ListValueItem : public CapsItem {
 public:
  ListValueItem(Text name, Text category, Text valueText, bool hidden, DataInfoList dataInfos, RuleList constraints,
                TextList columns, TableRuleList rules);
  ListValueItem() = default;

  bool setValue(const Text& value, int32_t mode) override;
  bool setValue(const Text& value) override;
  ItemDescriptionPtr getDescription() override;
  bool setDefaultValue(const Text& value) override;
  DataValueList getDataValues() override;
  Text getKind() const override { return u"table"; }
  bool serialize(StreamWriter& out) override;
  // The id is ignored: a table has one text, so each id gets the whole of it.
  Text getDataValueText(int32_t) override { return currentValue_; }
  void collectDependencies(TextList& names) const override;
  virtual bool assignValue(const Text& value, int32_t mode);
  virtual bool checkRows(const Rows& rows);
  // A device setting: parsed, row-checked, stored as default and current value.
  bool applyDeviceSetting(const Text& value);

  static std::unique_ptr<ListValueItem> read(StreamReader& in, ItemTable* table);
  const TextList& columns() const { return columns_; }
  const TableRuleList& tableRules() const { return tableRules_; }

 protected:
  TextList columns_;
  TableRuleList tableRules_;
};

class ChapterPagesSettingItem : public ListValueItem {
 public:
  ChapterPagesSettingItem(ItemTable* table, int32_t maxRows);
  bool assignValue(const Text& value, int32_t mode) override;

 private:
  ItemTable* table_;
};

class ChapterPagesCombinationItem : public ListValueItem {
 public:
  // The table is a parameter only: unlike ChapterPagesSettingItem, this class has no member that
  // keeps it.
  ChapterPagesCombinationItem(ItemTable* table, int32_t maxRows);
  bool assignValue(const Text& value, int32_t mode) override;
  static Rows normalise(const Rows& rows);
};

// The returned pointer owns the item and the table does not yet; the caller passes it on, for
// example to ItemTable::add().
std::unique_ptr<CapsItem> makeChapterPagesSettingItem(ItemTable& table);
std::unique_ptr<CapsItem> makeChapterPagesCombinationItem(ItemTable& table);

class PaperSettingsItem : public ListValueItem {
 public:
  explicit PaperSettingsItem(ItemTable* table);
  // Gives out a reference, so the text has to stay in a member after the call; a value built in a
  // local would dangle.
  const Text& getCurrentValue() override;
  bool setValue(const Text& value, int32_t mode) override;
  using ListValueItem::setValue;
  ItemDescriptionPtr getDescription() override;
  bool resetToDefault() override;
  bool rebuildTrayMap();
  void composeValue();

 private:
  // std::map walks its keys in order, whatever the order of insertion, and compares them as text:
  // a key "10" comes before "2".
  std::map<Text, Text> trayPaperSizes_;
  ItemTable* table_;
};

std::unique_ptr<CapsItem> makePaperSettingsItem(ItemTable& table);

}  // namespace capsdb
