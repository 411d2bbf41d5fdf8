#include "ItemTable.h"

#include <algorithm>

#include "ForwardingItem.h"

namespace capsdb {

ItemTable::~ItemTable() { clear(); }

void ItemTable::clear() {
  for (CapsItem* item : list_) delete item;
  list_.clear();
  byName_.clear();
  ++generation_;
  sorted_ = false;
  invalidateIndex();
}

CapsItem* ItemTable::find(const Text& name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

void ItemTable::reserve(size_t count) {
  list_.reserve(count);
  byName_.reserve(count);
}

void ItemTable::add(std::unique_ptr<CapsItem> item) {
  if (!item) return;
  CapsItem* raw = item.get();
  byName_.emplace(raw->getName(), raw);
  list_.push_back(item.release());
  ++generation_;
  sorted_ = false;
  invalidateIndex();
}

void ItemTable::replace(std::unique_ptr<ForwardingItemBase> item) {
  if (!item) return;
  Text key = item->ownName();
  auto it = byName_.find(key);
  if (it != byName_.end()) {
    CapsItem* wrapped = item->getBaseItem();
    for (CapsItem*& entry : list_) {
      if (entry != wrapped) continue;
      entry = item.release();
      it->second = entry;
      ++generation_;
      invalidateIndex();
      return;
    }
  }
  add(std::move(item));
}

void ItemTable::sortByOrder() {
  if (sorted_) return;
  std::sort(list_.begin(), list_.end(), [](CapsItem* a, CapsItem* b) { return a->getOrder() < b->getOrder(); });
  sorted_ = true;
  invalidateIndex();
}

const std::vector<CapsItem*>& ItemTable::items() {
  sortByOrder();
  return list_;
}

void ItemTable::recomputeAll() {
  sortByOrder();
  for (CapsItem* item : list_) item->refresh();
  pending_.clear();
  lastRefreshCount_ = list_.size();
}

void ItemTable::buildIndex() {
  sortByOrder();
  if (indexBuilt_) return;
  position_.clear();
  dependents_.clear();
  pending_.clear();
  position_.reserve(list_.size());
  dependents_.reserve(list_.size());
  TextList names;
  for (size_t i = 0; i < list_.size(); ++i) {
    position_[list_[i]] = i;
    names.clear();
    list_[i]->collectDependencies(names);
    // Items come in order, so a name this item already gave ends its list.
    for (const Text& n : names) {
      std::vector<size_t>& readers = dependents_[n];
      if (readers.empty() || readers.back() != i) readers.push_back(i);
    }
  }
  readers_.assign(list_.size(), nullptr);
  for (const auto& [name, readers] : dependents_) {
    auto pos = position_.find(find(name));
    if (pos != position_.end() && list_[pos->second]->getName() == name) readers_[pos->second] = &readers;
  }
  indexBuilt_ = true;
}

void ItemTable::notifyChanged(const Text& name) {
  if (!indexBuilt_) return;  // the next recompute walks everything anyway
  if (CapsItem* item = find(name)) {
    auto pos = position_.find(item);
    if (pos != position_.end()) pending_.insert(pos->second);
  }
  auto it = dependents_.find(name);
  if (it != dependents_.end()) pending_.insert(it->second.begin(), it->second.end());
}

void ItemTable::recomputeAfterChange(const TextList& changedNames) {
  if (!indexBuilt_ || !sorted_) {
    // The first recompute after a change of the table walks everything.
    recomputeAll();
    buildIndex();
    return;
  }
  // One pass in table order over the items whose inputs changed; an item
  // earlier in the order than the change it depends on waits for the next
  // pass, as it would in a full walk.
  std::set<size_t> queue;
  queue.swap(pending_);
  for (const Text& name : changedNames) {
    if (CapsItem* item = find(name)) {
      auto pos = position_.find(item);
      if (pos != position_.end()) queue.insert(pos->second);
    }
    auto it = dependents_.find(name);
    if (it != dependents_.end()) queue.insert(it->second.begin(), it->second.end());
  }
  lastRefreshCount_ = 0;
  while (!queue.empty()) {
    size_t p = *queue.begin();
    queue.erase(queue.begin());
    CapsItem* item = list_[p];
    ++lastRefreshCount_;
    // Only an item that some rule names is watched for a change: reading a
    // value may compose it (the paper settings) or fetch it, which a full
    // walk does not do for an item no rule reads.
    const std::vector<size_t>* readers = readers_[p];
    if (!readers) {
      item->refresh();
      continue;
    }
    // Conditions read the value copy, references the value itself.
    Text beforeCopy = item->getCurrentValueCopy();
    Text before = item->getCurrentValue();
    item->refresh();
    if (item->getCurrentValueCopy() == beforeCopy && item->getCurrentValue() == before) continue;
    for (size_t r : *readers) {
      if (r > p)
        queue.insert(r);
      else
        pending_.insert(r);
    }
  }
}

}  // namespace capsdb
