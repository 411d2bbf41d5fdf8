// The rows and columns list controls show: a row is a key and its cell
// texts, a column a name and a width.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct ListRow {
  std::u16string key;
  std::vector<std::u16string> cells;
};

struct ListColumn {
  std::u16string name;
  int32_t width = 0;
};

// The first row of the key; null when there is none.
ListRow* findListRow(std::vector<ListRow>& rows, const std::u16string& key);

// The rows of a list in insertion order, each key's first row found
// without a walk through the rows before it.
class RowStore {
 public:
  virtual ~RowStore() = default;
  void append(ListRow row);
  ListRow* find(const std::u16string& key);
  // The cells of the key's row; empty when there is none.
  std::vector<std::u16string> cellsOf(const std::u16string& key);
  void erase(const std::u16string& key);
  void eraseLast();
  void clear();
  bool empty() const { return rows_.empty(); }

 private:
  void reindex();

  std::vector<ListRow> rows_;
  // The position of each key's first row.
  std::unordered_map<std::u16string, size_t> firstOfKey_;
};
