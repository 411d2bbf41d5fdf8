// The value of a table-shaped setting (graphics build): named columns, rows
// of text cells whose first cell is the row's key, and "range" columns whose
// number lists may not overlap between rows. Row text: rows separated by ";",
// cells by ":".
#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "StringUtil.h"

// Lists of single numbers and ranges such as "1, 3-5".
namespace NumberList {
using Range = std::pair<int32_t, int32_t>;  // closed: first, last
// The text split at ","; each piece one number or two joined by "-", blanks
// allowed around them. Pieces that are neither are left out.
std::vector<Range> parse(const std::u16string& text);
// Adds the new ranges to the accumulated ones.
void merge(std::vector<Range>& accumulated, const std::vector<Range>& added);
// True when two closed ranges of the lists share a number.
bool overlaps(const std::vector<Range>& a, const std::vector<Range>& b);
}  // namespace NumberList

class TableValue {
 public:
  struct Row {
    std::u16string key;
    WideStringList cells;
  };

  explicit TableValue(WideStringList columns);
  // Columns from a definition text ("a:b:c;..."), set on first use.
  static TableValue fromDefinition(const std::u16string& definition);
  virtual ~TableValue();
  virtual void addRangeColumn(const std::u16string& column);

  // The new row's index, or -1 (limit reached, wrong cell count, empty or
  // existing key, or a range overlap).
  int32_t addRow(const WideStringList& cells);
  // The changed row's index, or -1; the row keeps its key.
  int32_t setRow(const std::u16string& key, const WideStringList& cells);
  // The row of the key takes the cells and their first cell as its new key
  // (which no other row may have); it keeps its place. Its index, or -1.
  int32_t replaceRow(const std::u16string& key, const WideStringList& cells);
  // False when no row has the key.
  bool removeRow(const std::u16string& key);
  void clearRows() { rows_.clear(); }
  // The cells of the row with the key; empty when there is none.
  WideStringList rowCells(const std::u16string& key);
  // The cell of the column in the first row with the key; empty when either is missing.
  std::u16string getCell(const std::u16string& column, const std::u16string& key);
  bool checkRows();

  void ensureColumns();
  // Replaces every row with the rows of the text; a row of another cell count
  // leaves no row at all.
  void load(const std::u16string& text);
  // Index of the first row with the key; 0xffff when none.
  uint16_t findRow(const std::u16string& key);
  WideStringList rowKeys();
  // The column's cells in row order, a run of equal consecutive cells once.
  WideStringList columnValues(const std::u16string& column);

  const std::vector<Row>& rows() const { return rows_; }
  const WideStringList& columns() const { return columns_; }
  uint32_t rowLimit() const { return rowLimit_; }
  uint32_t minimumRows() const { return minimumRows_; }

 private:
  int32_t columnIndex(const std::u16string& column) const;

  std::u16string definition_;
  WideStringList columns_;
  std::set<std::u16string> rangeColumns_;
  std::vector<Row> rows_;
  uint32_t rowLimit_ = 0xFFFFFFFFu;
  uint32_t minimumRows_ = 0;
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
