// The value of a table-shaped setting: named columns, rows of text cells whose
// first cell is the row's key, row limits, and "range" columns whose number
// lists may not share a number between rows. Value text: each cell followed by
// ":", the last cell of a row by ";" ("1-3:tray1;5:tray2;"); no escaping.
#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "NumberList.h"
#include "StringUtil.h"

class TableValue {
 public:
  struct Row {
    std::u16string key;
    WideStringList cells;
  };
  static constexpr uint16_t kNoRow = 0xFFFF;

  explicit TableValue(WideStringList columns, uint32_t maximumRows = 0xFFFFFFFFu, uint32_t minimumRows = 0);
  // Columns from a definition text ("a:b:c;..."), set on first use.
  static TableValue fromDefinition(const std::u16string& definition);
  // The column names of a definition text: up to the first ";", split at
  // ":", an empty name after a final ":" dropped.
  static WideStringList columnsOfDefinition(const std::u16string& definition);
  virtual ~TableValue();
  virtual void addRangeColumn(const std::u16string& column);

  // The new row's index, or -1 (limit reached, wrong cell count, existing or
  // empty key, or a range overlap). Rows are appended.
  int32_t addRow(const WideStringList& cells);
  // The changed row's index, or -1. The row takes the cells; its key becomes
  // the first cell only with takeNewKey (no other row may have that key).
  int32_t setRow(const std::u16string& key, const WideStringList& cells, bool takeNewKey = false);
  // False when the table holds minimum rows or fewer, or no row has the key.
  bool deleteRow(const std::u16string& key);
  // Every row removed; the caller checks the minimum.
  void clearRows() { rows_.clear(); }
  // The cells of the first row with the key; empty when there is none.
  WideStringList cellsOfRow(const std::u16string& key);
  // The cell of the column in the first row with the key; empty when either is missing.
  std::u16string getCell(const std::u16string& column, const std::u16string& key);
  // False when a number lies in two rows of a range column (a run of equal
  // neighbouring cells counts once).
  bool checkRows();

  void ensureColumns();
  // Replaces every row with the rows of the text; a row of another cell count
  // leaves no row at all. Keys, limits and ranges are not checked.
  void load(const std::u16string& text);
  std::u16string toText() const;
  // Index of the first row with the key; kNoRow when none.
  uint16_t findRow(const std::u16string& key);
  WideStringList rowKeys();
  std::vector<WideStringList> rowCells();
  // The column's cells in row order, a run of equal consecutive cells once.
  WideStringList columnValues(const std::u16string& column);

  const std::vector<Row>& rows() const { return rows_; }
  // For reordering the rows in place.
  std::vector<Row>& mutableRows() { return rows_; }
  const WideStringList& columns() const { return columns_; }
  uint32_t rowLimit() const { return rowLimit_; }
  uint32_t minimumRows() const { return minimumRows_; }

 private:
  int32_t columnIndex(const std::u16string& column) const;
  bool cellsFit(const WideStringList& cells) const;

  std::u16string definition_;
  WideStringList columns_;
  std::set<std::u16string> rangeColumns_;
  std::vector<Row> rows_;
  uint32_t rowLimit_;
  uint32_t minimumRows_;
};

// Walks n steps from the first element of the map in key order; false when
// the walk runs past the last element.
template <typename Value>
bool GetNthKey(const std::map<std::u16string, Value>& map, size_t n, std::u16string& out) {
  if (n >= map.size()) return false;
  auto it = map.begin();
  std::advance(it, static_cast<std::ptrdiff_t>(n));
  out = it->first;
  return true;
}
