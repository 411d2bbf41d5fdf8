// The item table: owns the items, finds them by name, walks them in order
// and recomputes their constraint state.
#pragma once

#include <map>
#include <set>
#include <unordered_map>
#include <vector>

#include "CapsItem.h"

namespace capsdb {

class ForwardingItemBase;

class ItemTable {
 public:
  ItemTable() = default;
  ~ItemTable();
  ItemTable(const ItemTable&) = delete;
  ItemTable& operator=(const ItemTable&) = delete;

  // Exact, case-sensitive lookup.
  CapsItem* find(const Text& name) const;
  // Takes the item; a null item is ignored. A second item of a known name is
  // kept in the list, the index keeps the first.
  void add(std::unique_ptr<CapsItem> item);
  // Puts a forwarding item in the place of the item it wraps (or adds it).
  void replace(std::unique_ptr<ForwardingItemBase> item);
  void sortByOrder();
  // Deletes every item (a load that failed leaves nothing behind).
  void clear();
  // The items in order-number order (sorts first).
  const std::vector<CapsItem*>& items();
  size_t size() const { return list_.size(); }
  // Room for this many items in all, before adding them.
  void reserve(size_t count);
  // Changes whenever the item a name finds may have changed (an add, a
  // replace, a clear); never 0.
  uint64_t generation() const { return generation_; }

  // Full recompute: every item refreshed in order.
  void recomputeAll();
  // Recompute after the items of these names changed: refreshes the changed
  // items and, in table order, the items whose rules read a value that
  // changed. Gives the state a full recompute gives, at a cost that grows
  // with the rules that name the changed items, not with the table.
  void recomputeAfterChange(const TextList& changedNames);
  // An item changed outside a recompute (a value pushed to it by another
  // item): it and the items that read it are refreshed by the next
  // recomputeAfterChange.
  void notifyChanged(const Text& name);
  // Items refreshed by the last recompute (for tests and benchmarks).
  size_t lastRefreshCount() const { return lastRefreshCount_; }

 private:
  void invalidateIndex() { indexBuilt_ = false; }
  void buildIndex();

  std::unordered_map<Text, CapsItem*> byName_;
  std::vector<CapsItem*> list_;  // owned
  uint64_t generation_ = 1;
  bool sorted_ = false;

  bool indexBuilt_ = false;
  std::unordered_map<const CapsItem*, size_t> position_;
  std::unordered_map<Text, std::vector<size_t>> dependents_;
  // Per position: the items whose rules read that item, null when none.
  std::vector<const std::vector<size_t>*> readers_;
  std::set<size_t> pending_;
  size_t lastRefreshCount_ = 0;
};

}  // namespace capsdb
