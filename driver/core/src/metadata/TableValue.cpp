/*
 * Holds a small text table in which ';' separates rows, ':' separates cells and the first cell
 * supplies the row's key. Column names come from the constructor or are split from a definition
 * string on first need, so the methods that depend on them call ensureColumns first. Adding or
 * replacing a row is tentative: the change is made, checkRows looks for overlapping numbers in the
 * range columns, and a failed check restores the old rows.
 */
#include "TableValue.h"

#include <algorithm>

#include "CoreTextHelpers.h"

TableValue::TableValue(WideStringList columns, uint32_t maximumRows, uint32_t minimumRows)
    : columns_(std::move(columns)), rowLimit_(maximumRows), minimumRows_(minimumRows) {}

TableValue TableValue::fromDefinition(const std::u16string& definition) {
  TableValue table{WideStringList()};
  // The definition is just stored here; ensureColumns splits it when the columns are first needed.
  table.definition_ = TruncateAtAnyOf(definition);
  return table;
}

WideStringList TableValue::columnsOfDefinition(const std::u16string& definition) {
  return SplitString(TruncateAtAnyOf(definition), u":", true);
}

TableValue::~TableValue() = default;

void TableValue::addRangeColumn(const std::u16string& column) { rangeColumns_.insert(column); }

void TableValue::ensureColumns() {
  if (!columns_.empty()) return;
  columns_ = columnsOfDefinition(definition_);
}

int32_t TableValue::columnIndex(const std::u16string& column) const {
  auto it = std::find(columns_.begin(), columns_.end(), column);
  return it == columns_.end() ? -1 : static_cast<int32_t>(it - columns_.begin());
}

bool TableValue::cellsFit(const WideStringList& cells) const {
  // The emptiness test must come before front(). The first cell becomes the key, so it may not be
  // empty.
  return !cells.empty() && cells.size() == columns_.size() && !cells.front().empty();
}

// Loading is all or nothing: with two columns, "A4:1;A5" leaves no rows, because the second row
// has one cell. Row limits, duplicate keys and ranges are not checked here.
void TableValue::load(const std::u16string& text) {
  ensureColumns();
  rows_.clear();
  if (text.empty()) return;
  for (const std::u16string& rowText : SplitString(text, u";", true)) {
    WideStringList cells = SplitString(rowText, u":", false);
    if (cells.size() != columns_.size()) {
      rows_.clear();
      return;
    }
    // Braced initialisers are evaluated from left to right, so the key is copied before the cells
    // are moved away.
    rows_.push_back(Row{cells.front(), std::move(cells)});
  }
}

// Writes the cells and not the separate key, so a key that setRow kept apart from its first cell
// is lost on the next load.
std::u16string TableValue::toText() const {
  std::u16string text;
  for (const Row& row : rows_) text += JoinStrings(row.cells, u":") + u";";
  return text;
}

uint16_t TableValue::findRow(const std::u16string& key) {
  ensureColumns();
  // Stopping before kNoRow keeps a real index from being mistaken for the "not found" value.
  for (size_t i = 0; i < rows_.size() && i < kNoRow; ++i)
    if (rows_[i].key == key) return static_cast<uint16_t>(i);
  return kNoRow;
}

WideStringList TableValue::rowKeys() {
  ensureColumns();
  WideStringList keys;
  for (const Row& row : rows_) keys.push_back(row.key);
  return keys;
}

std::vector<WideStringList> TableValue::rowCells() {
  ensureColumns();
  std::vector<WideStringList> cells;
  for (const Row& row : rows_) cells.push_back(row.cells);
  return cells;
}

WideStringList TableValue::columnValues(const std::u16string& column) {
  ensureColumns();
  WideStringList values;
  const int32_t index = columnIndex(column);
  if (index < 0) return values;
  for (const Row& row : rows_) {
    if (static_cast<size_t>(index) >= row.cells.size()) continue;
    const std::u16string& cell = row.cells[static_cast<size_t>(index)];
    // Drops just neighbouring repeats: A, A, B, A gives A, B, A.
    if (values.empty() || values.back() != cell) values.push_back(cell);
  }
  return values;
}

std::u16string TableValue::getCell(const std::u16string& column, const std::u16string& key) {
  ensureColumns();
  const int32_t index = columnIndex(column);
  const uint16_t row = findRow(key);
  if (index < 0 || row == kNoRow) return std::u16string();
  return rows_[row].cells[static_cast<size_t>(index)];
}

// The ranges of every value of the column, sorted by their first numbers:
// the ranges of one value never share a number, so two values share one
// exactly when a range starts at or before the end of a range before it.
bool TableValue::checkRows() {
  ensureColumns();
  for (const std::u16string& column : rangeColumns_) {
    NumberList::Ranges all;
    for (const std::u16string& value : columnValues(column)) {
      const NumberList::Ranges ranges = NumberList::parse(value);
      all.insert(all.end(), ranges.begin(), ranges.end());
    }
    std::sort(all.begin(), all.end(), [](const NumberRange& a, const NumberRange& b) { return a.first < b.first; });
    uint32_t reached = 0;
    for (size_t i = 0; i < all.size(); ++i) {
      // Ranges 1 to 5 and 4 to 6 clash because 4 <= 5. The i > 0 test lets the first range start
      // at 0, the initial value of reached.
      if (i > 0 && all[i].first <= reached) return false;
      reached = std::max(reached, all[i].last);
    }
  }
  return true;
}

int32_t TableValue::addRow(const WideStringList& cells) {
  ensureColumns();
  if (rows_.size() >= rowLimit_ || rows_.size() >= 0x7FFF) return -1;
  if (!cellsFit(cells) || findRow(cells.front()) != kNoRow) return -1;
  // The row is added first because checkRows works on the stored rows; a clash removes it again.
  rows_.push_back(Row{cells.front(), cells});
  if (checkRows()) return static_cast<int32_t>(rows_.size() - 1);
  rows_.pop_back();
  return -1;
}

// Replaces the cells of the row found by key and returns its index, or -1 with the table
// unchanged. Without takeNewKey the row is still found under its old key, even if the first cell
// differs.
int32_t TableValue::setRow(const std::u16string& key, const WideStringList& cells, bool takeNewKey) {
  ensureColumns();
  if (!cellsFit(cells) || key.empty()) return -1;
  const uint16_t a = findRow(key);
  const uint16_t b = findRow(cells.front());
  // The new first cell may match this row's own key but not that of another row.
  if (a == kNoRow || (b != kNoRow && b != a)) return -1;
  Row old = rows_[a];
  rows_[a].cells = cells;
  if (takeNewKey) rows_[a].key = cells.front();
  if (!checkRows()) {
    rows_[a] = std::move(old);
    return -1;
  }
  return a;
}

bool TableValue::deleteRow(const std::u16string& key) {
  // Refuses to go below the minimum row count. Removing a row adds no range, so checkRows is not
  // needed.
  if (rows_.size() <= minimumRows_ || key.empty()) return false;
  const uint16_t row = findRow(key);
  if (row == kNoRow) return false;
  rows_.erase(rows_.begin() + row);
  return true;
}

WideStringList TableValue::cellsOfRow(const std::u16string& key) {
  const uint16_t row = findRow(key);
  return row == kNoRow ? WideStringList() : rows_[row].cells;
}
