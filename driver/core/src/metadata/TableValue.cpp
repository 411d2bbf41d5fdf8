#include "TableValue.h"

#include <algorithm>

#include "CoreTextHelpers.h"

namespace NumberList {

namespace {
bool readNumber(const std::u16string& text, int32_t& out) {
  const std::u16string trimmed = TrimBlanks(text);
  if (trimmed.empty()) return false;
  size_t end = 0;
  out = ParseLong(trimmed, &end, 10);
  return end == trimmed.size();
}
}  // namespace

std::vector<Range> parse(const std::u16string& text) {
  std::vector<Range> ranges;
  for (const std::u16string& piece : SplitString(text, u",", false)) {
    const size_t dash = piece.find(u'-', piece.find_first_not_of(u" \t") == std::u16string::npos
                                             ? 0
                                             : piece.find_first_not_of(u" \t") + 1);
    int32_t first = 0, last = 0;
    if (dash == std::u16string::npos) {
      if (readNumber(piece, first)) ranges.emplace_back(first, first);
    } else if (readNumber(piece.substr(0, dash), first) &&
               readNumber(piece.substr(dash + 1), last)) {
      ranges.emplace_back(std::min(first, last), std::max(first, last));
    }
  }
  return ranges;
}

void merge(std::vector<Range>& accumulated, const std::vector<Range>& added) {
  accumulated.insert(accumulated.end(), added.begin(), added.end());
}

bool overlaps(const std::vector<Range>& a, const std::vector<Range>& b) {
  for (const Range& x : a)
    for (const Range& y : b)
      if (x.first <= y.second && y.first <= x.second) return true;
  return false;
}

}  // namespace NumberList

TableValue::TableValue(WideStringList columns) : columns_(std::move(columns)) {}

TableValue TableValue::fromDefinition(const std::u16string& definition) {
  TableValue table{WideStringList()};
  table.definition_ = TruncateAtAnyOf(definition);
  return table;
}

TableValue::~TableValue() = default;

void TableValue::addRangeColumn(const std::u16string& column) { rangeColumns_.insert(column); }

void TableValue::ensureColumns() {
  if (!columns_.empty()) return;
  columns_ = SplitString(definition_, u":", true);
}

int32_t TableValue::columnIndex(const std::u16string& column) const {
  auto it = std::find(columns_.begin(), columns_.end(), column);
  return it == columns_.end() ? -1 : static_cast<int32_t>(it - columns_.begin());
}

void TableValue::load(const std::u16string& text) {
  ensureColumns();
  rows_.clear();
  for (const std::u16string& rowText : SplitString(text, u";", true)) {
    WideStringList cells = SplitString(rowText, u":", false);
    if (cells.size() != columns_.size()) {
      rows_.clear();
      return;
    }
    rows_.push_back(Row{cells.front(), std::move(cells)});
  }
}

uint16_t TableValue::findRow(const std::u16string& key) {
  ensureColumns();
  for (size_t i = 0; i < rows_.size() && i < 0xFFFF; ++i)
    if (rows_[i].key == key) return static_cast<uint16_t>(i);
  return 0xFFFF;
}

WideStringList TableValue::rowKeys() {
  ensureColumns();
  WideStringList keys;
  for (const Row& row : rows_) keys.push_back(row.key);
  return keys;
}

WideStringList TableValue::columnValues(const std::u16string& column) {
  ensureColumns();
  WideStringList values;
  const int32_t index = columnIndex(column);
  if (index < 0) return values;
  for (const Row& row : rows_) {
    const std::u16string& cell = row.cells[static_cast<size_t>(index)];
    if (values.empty() || values.back() != cell) values.push_back(cell);
  }
  return values;
}

std::u16string TableValue::getCell(const std::u16string& column, const std::u16string& key) {
  ensureColumns();
  const int32_t index = columnIndex(column);
  const uint16_t row = findRow(key);
  if (index < 0 || row == 0xFFFF) return std::u16string();
  return rows_[row].cells[static_cast<size_t>(index)];
}

bool TableValue::checkRows() {
  ensureColumns();
  for (const std::u16string& column : rangeColumns_) {
    std::vector<NumberList::Range> used;
    for (const std::u16string& value : columnValues(column)) {
      const std::vector<NumberList::Range> ranges = NumberList::parse(value);
      if (NumberList::overlaps(used, ranges)) return false;
      NumberList::merge(used, ranges);
    }
  }
  return true;
}

int32_t TableValue::addRow(const WideStringList& cells) {
  ensureColumns();
  if (rows_.size() >= rowLimit_ || rows_.size() >= 0x7FFF) return -1;
  if (cells.size() != columns_.size() || cells.empty() || cells.front().empty()) return -1;
  if (findRow(cells.front()) != 0xFFFF) return -1;
  rows_.push_back(Row{cells.front(), cells});
  if (checkRows()) return static_cast<int32_t>(rows_.size() - 1);
  rows_.pop_back();
  return -1;
}

int32_t TableValue::replaceRow(const std::u16string& key, const WideStringList& cells) {
  ensureColumns();
  if (cells.size() != columns_.size() || cells.empty() || cells.front().empty()) return -1;
  const uint16_t a = findRow(key);
  const uint16_t b = findRow(cells.front());
  if (a == 0xFFFF || (b != 0xFFFF && b != a)) return -1;
  Row old = rows_[a];
  rows_[a] = Row{cells.front(), cells};
  if (!checkRows()) {
    rows_[a] = std::move(old);
    return -1;
  }
  return a;
}

bool TableValue::removeRow(const std::u16string& key) {
  const uint16_t row = findRow(key);
  if (row == 0xFFFF) return false;
  rows_.erase(rows_.begin() + row);
  return true;
}

WideStringList TableValue::rowCells(const std::u16string& key) {
  const uint16_t row = findRow(key);
  return row == 0xFFFF ? WideStringList() : rows_[row].cells;
}

int32_t TableValue::setRow(const std::u16string& key, const WideStringList& cells) {
  ensureColumns();
  if (cells.size() != columns_.size() || key.empty() || cells.empty() || cells.front().empty())
    return -1;
  const uint16_t a = findRow(key);
  const uint16_t b = findRow(cells.front());
  if (a == 0xFFFF || (b != 0xFFFF && b != a)) return -1;
  Row old = rows_[a];
  rows_[a].cells = cells;  // the key stays K
  if (!checkRows()) {
    rows_[a] = std::move(old);
    return -1;
  }
  return a;
}
