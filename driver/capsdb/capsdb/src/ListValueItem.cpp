/*
 * Handles settings whose value is a table written as text, with ":" between fields and ";" after
 * each row. A new value is parsed into rows, checked against the row limits of the rules and
 * written back from the rows. The chapter page items first filter or merge the rows, and the
 * setting item passes its mode and tray columns to the combination item before it stores its own
 * value. The paper settings item instead keeps a map from tray to size and composes its text from
 * that map when the value is asked for.
 */
#include "ListValueItem.h"

#include "ItemTable.h"
#include "PickOneItem.h"
#include "StringUtil.h"

namespace capsdb {

// Fills rows only on success, so after a failed parse the caller's rows are as they were. With two
// columns, "a:b;c:d;" gives two rows, while "a:b" without its final ";" yields one field and is
// refused. Empty text succeeds with no rows.
bool parseRows(const Text& text, size_t columns, Rows& rows) {
  Rows parsed;
  size_t i = 0;
  while (i < text.size()) {
    size_t end = text.find(u';', i);
    bool closed = end != Text::npos;
    Text rowText = text.substr(i, closed ? end - i : Text::npos);
    i = closed ? end + 1 : text.size();
    Row row;
    size_t start = 0;
    for (size_t k = 0; k < rowText.size(); ++k) {
      if (rowText[k] == u':') {
        row.push_back(rowText.substr(start, k - start));
        start = k + 1;
      }
    }
    // The last field counts only when ";" closes it.
    if (closed) row.push_back(rowText.substr(start));
    // A bare ";" is one row with a single empty field, so it passes only where one column is
    // expected.
    if (rowText.empty() && closed) row = {Text()};
    if (row.size() != columns) return false;
    parsed.push_back(std::move(row));
  }
  rows.swap(parsed);
  return true;
}

Text formatRows(const Rows& rows) {
  Text out;
  for (const Row& row : rows) {
    for (size_t k = 0; k < row.size(); ++k) {
      if (k) out += u':';
      out += row[k];
    }
    out += u';';
  }
  return out;
}

// getSpec casts the signed limits to unsigned, and the casts here turn them back. A negative upper
// limit therefore refuses every row count, zero included.
bool checkRowCount(const Rows& rows, const StringLimitSpec& limit) {
  int64_t n = int64_t(rows.size());
  if (n < int64_t(int32_t(limit.minLength))) return false;
  return n <= int64_t(int32_t(limit.maxLength));
}

// charType holds the column header in the form getDescription builds, and the column count is its
// colons plus one: "a:b;" has one colon and so two columns.
bool checkTableText(const Text& text, const StringLimitSpec& limit) {
  size_t columns = 0;
  if (!limit.charType.empty()) {
    size_t colons = 0;
    for (char16_t c : limit.charType)
      if (c == u':') ++colons;
    columns = colons + 1;
  }
  Rows rows;
  return parseRows(text, columns, rows) && checkRowCount(rows, limit);
}

TableRule::TableRule(int32_t smallest, int32_t largest, bool flag, RuleList conditions)
    : smallest_(smallest), largest_(largest), flag_(flag ? 1 : 0), conditions_(std::move(conditions)) {}

StringLimitSpec TableRule::getSpec() const { return {uint32_t(smallest_), uint32_t(largest_), Text(), flag_, 0}; }

bool TableRule::isConstrained() { return evaluateFirst(conditions_); }

void TableRule::serialize(StreamWriter& out) const {
  out.putI32(smallest_);
  out.putI32(largest_);
  out.putU8(flag_);
  writeRules(out, conditions_);
}

// The fields are read in the order serialize writes them, so the two have to change together.
bool TableRule::readRecord(StreamReader& in, ItemTable* table) {
  in.getI32(smallest_);
  in.getI32(largest_);
  in.getU8(flag_);
  readRules(in, table, conditions_);
  return !in.isShort();
}

ListValueItem::ListValueItem(Text name, Text category, Text valueText, bool hidden, DataInfoList dataInfos,
                             RuleList constraints, TextList columns, TableRuleList rules)
    : CapsItem(std::move(name), std::move(category), std::move(valueText), hidden, 0, std::move(dataInfos),
               std::move(constraints)),
      columns_(std::move(columns)),
      tableRules_(std::move(rules)) {}

// Mode 1 goes past both the constraint and a fixed value. Other modes are refused as soon as
// either is present.
bool ListValueItem::setValue(const Text& value, int32_t mode) {
  if (mode == 1 || (!constrained_ && !fixedValue_)) return assignValue(value, mode);
  return false;
}

// Looks at the table rules alone, not at constrained_ or fixedValue_: at least one rule must be
// unconstrained, and the rows must then pass the check.
bool ListValueItem::setValue(const Text& value) {
  bool anyFree = false;
  for (auto& r : tableRules_)
    if (!r->isConstrained()) anyFree = true;
  if (!anyFree) return false;
  Rows rows;
  if (!parseRows(value, columns_.size(), rows) || !checkRows(rows)) return false;
  currentValue_ = formatRows(rows);
  return true;
}

// The column count is checked in every mode, the row limits only in mode 0. A refused value leaves
// the current one in place.
bool ListValueItem::assignValue(const Text& value, int32_t mode) {
  Rows rows;
  if (!parseRows(value, columns_.size(), rows)) return false;
  if (mode == 0 && !checkRows(rows)) return false;
  currentValue_ = formatRows(rows);
  return true;
}

// Each unconstrained rule overwrites the result of the one before, so the last of them decides.
// When all rules are constrained, or there are none, the rows are refused.
bool ListValueItem::checkRows(const Rows& rows) {
  bool result = false;
  for (auto& r : tableRules_)
    if (!r->isConstrained()) result = checkRowCount(rows, r->getSpec());
  return result;
}

// Default and current value move together, and neither changes when the text does not parse or the
// row check fails.
bool ListValueItem::applyDeviceSetting(const Text& value) {
  Rows rows;
  if (!parseRows(value, columns_.size(), rows) || !checkRows(rows)) return false;
  defaultValue_ = formatRows(rows);
  currentValue_ = defaultValue_;
  return true;
}

bool ListValueItem::setDefaultValue(const Text& value) {
  Rows rows;
  if (!parseRows(value, columns_.size(), rows) || !checkRows(rows)) return false;
  defaultValue_ = formatRows(rows);
  currentValue_ = defaultValue_;
  return true;
}

DataValueList ListValueItem::getDataValues() {
  const Text& value = getCurrentValue();
  return {DataValue(-1, u"string", int32_t(value.size() + 1), value)};
}

ItemDescriptionPtr ListValueItem::getDescription() {
  auto d = CapsItem::getDescription();
  d->kind = u"table";
  // The first unconstrained rule supplies the limit. Its charType is replaced by the column
  // header, "a:b;" for columns a and b, from which checkTableText works out how many fields a row
  // needs.
  for (auto& r : tableRules_) {
    if (r->isConstrained()) continue;
    d->kindData.hasLimit = true;
    d->kindData.limit = r->getSpec();
    Text header;
    for (size_t k = 0; k < columns_.size(); ++k) {
      if (k) header += u':';
      header += columns_[k];
    }
    if (!columns_.empty()) header += u';';
    d->kindData.limit.charType = header;
    break;
  }
  return d;
}

bool ListValueItem::serialize(StreamWriter& out) {
  // read has no matching getText for this tag and starts at the base record.
  out.putText(u"table");
  writeBaseRecord(out);
  out.putI32(int32_t(columns_.size()));
  for (const Text& c : columns_) out.putText(c);
  out.putI32(int32_t(tableRules_.size()));
  for (auto& r : tableRules_) r->serialize(out);
  return true;
}

// The conditions of the table rules decide which row limits apply, so the names they read are
// inputs of this item too. ItemTable builds its index of readers from this list.
void ListValueItem::collectDependencies(TextList& names) const {
  CapsItem::collectDependencies(names);
  for (auto& r : tableRules_) collectRuleNames(r->conditions(), names);
}

std::unique_ptr<ListValueItem> ListValueItem::read(StreamReader& in, ItemTable* table) {
  std::unique_ptr<ListValueItem> item;
  try {
    item.reset(new ListValueItem());
    readRecord(in, *item, table);
    int32_t n = 0;
    in.getCount(n, 4);
    // Short input ends the loop early and the partly filled item is still returned, so the state
    // of the stream is what tells a caller that the record was incomplete.
    for (int32_t i = 0; i < n && !in.isShort(); ++i) {
      Text c;
      in.getText(c);
      item->columns_.push_back(c);
    }
    n = 0;
    // 4 + 4 + 1 matches the two limits and the flag byte that TableRule::serialize writes ahead of
    // its conditions, so this sum depends on that layout.
    in.getCount(n, 4 + 4 + 1 + 4);
    for (int32_t i = 0; i < n && !in.isShort(); ++i) {
      std::unique_ptr<TableRule> rule(new TableRule());
      rule->readRecord(in, table);
      item->tableRules_.push_back(std::move(rule));
    }
  } catch (const std::bad_alloc&) {
    throw AllocationError();
  }
  return item;
}

// --- chapter pages -----------------------------------------------------------

namespace {

// The limit is read once, while the item is being made, and 100 stands in when the table has no
// such item. A later change of the limit item does not reach the row rule already built.
int32_t limitFrom(ItemTable& table, const Text& name) {
  CapsItem* item = table.find(name);
  return item ? ParseInt(item->getCurrentValue()) : 100;
}

// The condition holds while chapterpages is anything but "on". Both chapter page items take it as
// their constraint.
RuleList chapterOnRule(ItemTable* table) {
  ConditionList conditions;
  conditions.push_back(std::make_unique<ConditionExpression>(table, u"chapterpages", u"!=", u"on"));
  RuleList rules;
  rules.push_back(std::make_unique<ConditionSet>(table, ValueText(), ValueText(), std::move(conditions)));
  return rules;
}

TableRuleList rowLimit(int32_t maxRows) {
  TableRuleList rules;
  rules.push_back(std::make_unique<TableRule>(0, maxRows, false, RuleList()));
  return rules;
}

}  // namespace

ChapterPagesSettingItem::ChapterPagesSettingItem(ItemTable* table, int32_t maxRows)
    : ListValueItem(u"chapterpages_setting", u"feature", Text(), false, {}, chapterOnRule(table),
                    {u"chapterpages_pagenumber", u"chapterpages_printmode", u"chapterpages_inputtray"},
                    rowLimit(maxRows)),
      table_(table) {}

// Rows hold page number, print mode and tray, in that order. Rows whose tray cannot be used are
// dropped rather than failing the whole value, and the combination item is set before this one, so
// its refusal leaves this item unchanged.
bool ChapterPagesSettingItem::assignValue(const Text& value, int32_t mode) {
  Rows rows;
  if (!parseRows(value, 3, rows)) return false;
  Rows kept;
  CapsItem* trayItem = table_->find(u"chapterpages_inputtray");
  auto* trays = trayItem ? dynamic_cast<PickOneItem*>(trayItem->getRealItem()) : nullptr;
  // Without a tray item no row is kept, not even a leadchapterpage row.
  if (trayItem) {
    for (Row row : rows) {
      // A leadchapterpage row is kept without a tray check, and its tray field is blanked whatever
      // the caller gave.
      if (row[1] == u"leadchapterpage") {
        row[2].clear();
        kept.push_back(row);
        continue;
      }
      if (!trays) continue;
      // The first option whose base name equals the tray decides: the row stays if that option is
      // free and goes if it is constrained. A tray that matches no option loses its row as well.
      for (PickOneOption* o : trays->getOptions()) {
        if (o->getBaseName() != row[2]) continue;
        if (!o->isConstrained()) kept.push_back(row);
        break;
      }
    }
  }
  Text filtered = formatRows(kept);
  // The row check comes first, so a refused setting changes nothing.
  if (mode == 0 && !checkRows(kept)) return false;
  if (CapsItem* combination = table_->find(u"chapterpages_combination")) {
    // The page number is left out, so "5:oneside:t1;9:oneside:t1;" becomes two equal pairs, which
    // ChapterPagesCombinationItem merges into one.
    Rows pairs;
    for (const Row& row : kept) pairs.push_back({row[1], row[2]});
    if (!combination->setValue(formatRows(pairs), mode)) return false;
    // The combination changed as a side effect of this call. Without the notice, an incremental
    // recompute could pass over it and the items that read it.
    table_->notifyChanged(u"chapterpages_combination");
  }
  return ListValueItem::assignValue(filtered, mode);
}

ChapterPagesCombinationItem::ChapterPagesCombinationItem(ItemTable* table, int32_t maxRows)
    : ListValueItem(u"chapterpages_combination", u"feature", Text(), true, {}, chapterOnRule(table),
                    {u"chapterpages_printmode", u"chapterpages_inputtray"}, rowLimit(maxRows)) {}

// Reduces the rows to distinct pairs of mode and tray in the order they first appear, leaving out
// leadchapterpage. A tray never keeps leaveblank beside oneside or bothsides, whichever came
// first: "oneside:t1;leaveblank:t1;" and "leaveblank:t1;oneside:t1;" both end as "oneside:t1;".
// The two printing modes may both stay for one tray.
Rows ChapterPagesCombinationItem::normalise(const Rows& rows) {
  Rows out;
  for (const Row& row : rows) {
    const Text& mode = row[0];
    const Text& tray = row[1];
    if (mode == u"leadchapterpage") continue;
    bool duplicate = false;
    for (const Row& r : out)
      if (r == row) duplicate = true;
    if (duplicate) continue;
    if (mode == u"leaveblank") {
      bool printed = false;
      for (const Row& r : out)
        if (r[1] == tray && (r[0] == u"oneside" || r[0] == u"bothsides")) printed = true;
      if (printed) continue;
    }
    if (mode == u"oneside" || mode == u"bothsides") {
      bool replaced = false;
      for (Row& r : out)
        if (r[1] == tray && r[0] == u"leaveblank") {
          // The earlier row is changed in place and so keeps its position. One match is enough,
          // because duplicates were dropped above and a tray has at most one leaveblank row in
          // out.
          r[0] = mode;
          replaced = true;
          break;
        }
      if (replaced) continue;
    }
    out.push_back(row);
  }
  return out;
}

bool ChapterPagesCombinationItem::assignValue(const Text& value, int32_t mode) {
  Rows rows;
  if (!parseRows(value, 2, rows)) return false;
  Rows normal = normalise(rows);
  // The limit counts the merged rows, so three rows that merge into one count as one.
  if (mode == 0 && !checkRows(normal)) return false;
  currentValue_ = formatRows(normal);
  return true;
}

std::unique_ptr<CapsItem> makeChapterPagesSettingItem(ItemTable& table) {
  // Null means the table has no chapterpages item, or that memory ran out. The limit item should
  // already be in the table at this point, as its value is taken now.
  if (!table.find(u"chapterpages")) return nullptr;
  try {
    return std::make_unique<ChapterPagesSettingItem>(&table, limitFrom(table, u"chapterpages_maxentries"));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

std::unique_ptr<CapsItem> makeChapterPagesCombinationItem(ItemTable& table) {
  if (!table.find(u"chapterpages")) return nullptr;
  try {
    return std::make_unique<ChapterPagesCombinationItem>(&table, limitFrom(table, u"chapterpages_combinationnumber"));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// --- paper settings ----------------------------------------------------------

PaperSettingsItem::PaperSettingsItem(ItemTable* table)
    : ListValueItem(u"papersettings_list", u"feature", Text(), false, {}, RuleList(),
                    {u"papersettings_inputtray", u"papersettings_papersize"}, rowLimit(0)),
      table_(table) {}

namespace {
ItemValueSetList trayOptions(ItemTable* table) {
  CapsItem* trays = table->find(u"papersettings_inputtray");
  if (!trays) return {};
  return trays->getDescription()->kindData.options;
}
}  // namespace

// The map is emptied before the tray item is looked up, so a false return also leaves it empty.
// Sizes set earlier are lost, which is what resetToDefault relies on.
bool PaperSettingsItem::rebuildTrayMap() {
  trayPaperSizes_.clear();
  if (!table_->find(u"papersettings_inputtray")) return false;
  for (auto& o : trayOptions(table_))
    if (!o->disabled) trayPaperSizes_.emplace(o->name, u"unspecified");
  return true;
}

// Only enabled trays appear in the text, and a tray not yet in the map is added as unspecified.
// The entry of a disabled tray stays in the map, so its size returns when the tray is enabled
// again.
void PaperSettingsItem::composeValue() {
  Text value;
  for (auto& o : trayOptions(table_)) {
    if (o->disabled) continue;
    value += o->name + u":";
    auto it = trayPaperSizes_.find(o->name);
    if (it == trayPaperSizes_.end()) it = trayPaperSizes_.emplace(o->name, u"unspecified").first;
    value += it->second + u";";
  }
  currentValue_ = value;
}

const Text& PaperSettingsItem::getCurrentValue() {
  composeValue();
  return currentValue_;
}

// Merges into the map, so trays the text does not name keep their size. The mode is ignored and
// the call always returns true. "t1:a4;t2" sets t1 to a4 and t2 to unspecified.
bool PaperSettingsItem::setValue(const Text& value, int32_t) {
  std::map<Text, Text> pairs;
  size_t i = 0;
  while (i < value.size()) {
    size_t colon = value.find(u':', i);
    Text tray = value.substr(i, colon == Text::npos ? Text::npos : colon - i);
    Text size;
    if (colon == Text::npos) {
      i = value.size();
    } else {
      size_t semi = value.find(u';', colon + 1);
      size = value.substr(colon + 1, semi == Text::npos ? Text::npos : semi - colon - 1);
      i = semi == Text::npos ? value.size() : semi + 1;
    }
    if (tray.empty()) continue;
    if (size.empty()) size = u"unspecified";
    // emplace keeps the first entry, so for a tray named twice the earlier size counts.
    pairs.emplace(tray, size);
  }
  for (auto& p : pairs) {
    // insert does not replace an existing key, so the old entry has to go first.
    trayPaperSizes_.erase(p.first);
    trayPaperSizes_.insert(p);
  }
  return true;
}

ItemDescriptionPtr PaperSettingsItem::getDescription() {
  // Composing first adds newly enabled trays to the map, and the row limit taken from its size
  // below then includes them.
  composeValue();
  auto d = ListValueItem::getDescription();
  // Replaces the upper limit of 0 that the constructor gave the row rule.
  d->kindData.limit.maxLength = uint32_t(trayPaperSizes_.size());
  return d;
}

bool PaperSettingsItem::resetToDefault() { return rebuildTrayMap(); }

std::unique_ptr<CapsItem> makePaperSettingsItem(ItemTable& table) {
  std::unique_ptr<PaperSettingsItem> item;
  try {
    item = std::make_unique<PaperSettingsItem>(&table);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  // This also fills the map for the first time. Without a tray item there is nothing to list and
  // no item is made.
  if (!item->rebuildTrayMap()) return nullptr;
  return item;
}

}  // namespace capsdb
