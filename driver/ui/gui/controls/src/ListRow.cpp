#include "ListRow.h"

#include <algorithm>

ListRow* findListRow(std::vector<ListRow>& rows, const std::u16string& key) {
  auto found = std::find_if(rows.begin(), rows.end(), [&](const ListRow& row) { return row.key == key; });
  return found == rows.end() ? nullptr : &*found;
}

std::vector<std::u16string> RowStore::cellsOf(const std::u16string& key) {
  const ListRow* row = find(key);
  return row ? row->cells : std::vector<std::u16string>();
}

void RowStore::erase(const std::u16string& key) {
  auto found = std::find_if(rows_.begin(), rows_.end(), [&](const ListRow& row) { return row.key == key; });
  if (found != rows_.end()) rows_.erase(found);
}
