/*
 * Keeps table rows in insertion order with an index from each key to its first row. Lookups, cell
 * reads and erasing by key go through that index, so each change to rows_ has to keep it in step.
 * Pointers from find may dangle after rows are added or removed.
 */
#include "ListRow.h"

#include <algorithm>

ListRow* findListRow(std::vector<ListRow>& rows, const std::u16string& key) {
  auto found = std::find_if(rows.begin(), rows.end(), [&](const ListRow& row) { return row.key == key; });
  return found == rows.end() ? nullptr : &*found;
}

void RowStore::append(ListRow row) {
  // emplace ignores a key already present, so a duplicate leaves the index on the earlier row.
  firstOfKey_.emplace(row.key, rows_.size());
  rows_.push_back(std::move(row));
}

ListRow* RowStore::find(const std::u16string& key) {
  const auto found = firstOfKey_.find(key);
  return found == firstOfKey_.end() ? nullptr : &rows_[found->second];
}

std::vector<std::u16string> RowStore::cellsOf(const std::u16string& key) {
  const ListRow* row = find(key);
  return row ? row->cells : std::vector<std::u16string>();
}

void RowStore::erase(const std::u16string& key) {
  const auto found = firstOfKey_.find(key);
  if (found == firstOfKey_.end()) return;
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(found->second));
  // Later rows moved down by one, and a duplicate of the key may now be its first row.
  reindex();
}

void RowStore::eraseLast() {
  if (rows_.empty()) return;
  const auto found = firstOfKey_.find(rows_.back().key);
  // A key of an earlier row keeps that row as its first.
  if (found != firstOfKey_.end() && found->second == rows_.size() - 1) firstOfKey_.erase(found);
  rows_.pop_back();
}

void RowStore::clear() {
  rows_.clear();
  firstOfKey_.clear();
}

void RowStore::reindex() {
  firstOfKey_.clear();
  for (size_t i = 0; i < rows_.size(); ++i) firstOfKey_.emplace(rows_[i].key, i);
}
