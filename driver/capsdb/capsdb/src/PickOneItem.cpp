/*
 * Keeps a setting that has one option chosen from a list. currentValue_ holds the chosen name and
 * currentOption_ points into options_, so a change to one has to take account of the other, while
 * lookups by name go through a sorted index of positions. refresh applies the rules and then looks
 * for an option that can be selected, whereas setValue asks the fixed value first and selects the
 * given name directly. An item is built by the constructor, read from a stream or copied for
 * another table.
 */
#include "PickOneItem.h"

#include <algorithm>
#include <typeinfo>

#include "ItemTable.h"
#include "References.h"

namespace capsdb {

PickOneItem::PickOneItem(Text name, Text category, Text valueText, bool hidden, int32_t order, DataInfoList dataInfos,
                         RuleList constraints, OptionList options)
    : CapsItem(std::move(name), std::move(category), std::move(valueText), hidden, order, std::move(dataInfos),
               std::move(constraints)),
      options_(std::move(options)) {
  indexOptions();
  currentOption_ = findOption(currentValue_);
}

// The index stores positions in options_, so it has to be rebuilt after options are added or
// reordered. For names b, a, b the sort gives 1, 0, 2 and the removal of repeats leaves 1, 0.
void PickOneItem::indexOptions() {
  auto order = std::make_shared<std::vector<uint32_t>>(options_.size());
  for (uint32_t k = 0; k < order->size(); ++k) (*order)[k] = k;
  auto byName = [this](uint32_t a, uint32_t b) { return options_[a]->name() < options_[b]->name(); };
  // The stable sort keeps equal names in list order, and unique then keeps the first of each
  // group.
  std::stable_sort(order->begin(), order->end(), byName);
  // Of options that share a name, the first in the list is the one found.
  auto same = [this](uint32_t a, uint32_t b) { return options_[a]->name() == options_[b]->name(); };
  order->erase(std::unique(order->begin(), order->end(), same), order->end());
  byName_ = std::move(order);
}

std::vector<PickOneOption*> PickOneItem::getOptions() const {
  std::vector<PickOneOption*> list;
  list.reserve(options_.size());
  for (auto& o : options_) list.push_back(o.get());
  return list;
}

PickOneOption* PickOneItem::findOption(const Text& name) const {
  // A default constructed item has no index until read or copyFor supplies one.
  if (!byName_) return nullptr;
  auto it = std::lower_bound(byName_->begin(), byName_->end(), name,
                             [this](uint32_t k, const Text& n) { return options_[k]->name() < n; });
  if (it == byName_->end() || options_[*it]->name() != name) return nullptr;
  return options_[*it].get();
}

PickOneOption* PickOneItem::firstNamed(const Text& name) const { return findOption(name); }

Text PickOneItem::getCurrentValueCopy() { return currentOption_ ? currentOption_->getBaseName() : Text(); }

bool PickOneItem::valueCopyIs(const Text& value) {
  // With no option chosen, an empty value counts as equal, in line with the empty text
  // getCurrentValueCopy returns.
  return currentOption_ ? currentOption_->baseNameIs(value) : value.empty();
}

bool PickOneItem::setValue(const Text& value, int32_t mode) {
  if (fixedValue_ && !fixedValue_->allows(value)) return false;
  return selectOption(value, mode);
}

// Mode 1 accepts even a constrained option, and mode 0 also runs the rules. Value and option are
// set before the rules run, so a false result in mode 0 can leave the new choice, or what a rule
// made of it, in place.
bool PickOneItem::selectOption(const Text& name, int32_t mode) {
  PickOneOption* option = firstNamed(name);
  if (!option) return false;
  if (mode != 1 && option->isConstrained()) return false;
  currentValue_ = name;
  currentOption_ = option;
  if (mode == 0) return !applyRules();
  return true;
}

bool PickOneItem::selectFallbackOption() {
  bool result = false;
  for (auto& o : options_) {
    const Text& name = o->name();
    // Skips the current and default names, which refresh has tried already. currentValue_ is
    // compared afresh on each round because a failed select may have changed it.
    if (name == currentValue_ || name == defaultValue_) continue;
    result = selectOption(name, 0);
    if (result) {
      currentOption_ = o.get();
      break;
    }
  }
  return result;
}

// applyRules comes first because a constrained item selects nothing. After that a fixed value that
// applies settles the choice; otherwise the current value, the default and the other options are
// tried in turn until one is accepted. The result is that of the first applyRules call, whatever
// the selection did.
bool PickOneItem::refresh() {
  bool result = applyRules();
  if (!constrained_) {
    if (!fixedValue_ || !fixedValue_->applyToItem(*this)) {
      // The value itself: a select takes the name before its rules change it.
      if (!selectOption(currentValue_, 0) && !selectOption(defaultValue_, 0)) selectFallbackOption();
    }
  }
  for (auto& o : options_) o->isConstrained();
  return result;
}

ItemDescriptionPtr PickOneItem::getDescription() {
  auto d = CapsItem::getDescription();
  d->kind = u"pickone";
  d->optionCount = int32_t(options_.size());
  for (auto& o : options_) d->kindData.options.push_back(o->getDescription());
  if (fixedValue_) fixedValue_->lockDescription(*d);
  return d;
}

// The option only has to exist: its constraint and the fixed value are not asked, and no rules
// run.
bool PickOneItem::setDefaultValue(const Text& value) {
  PickOneOption* option = firstNamed(value);
  if (!option) return false;
  defaultValue_ = value;
  currentValue_ = value;
  currentOption_ = option;
  return true;
}

// Selects the option that shares an id with the given list; of several matches the later overrides
// the earlier. An option without ids of this kind is the fallback. With A holding 1, B holding 2
// and C holding none, id 2 selects B and id 7 selects C. Mode 1 passes over option constraints,
// but a fixed value can still refuse the choice.
void PickOneItem::applyDeviceValues(Text kind, Int32List ids) {
  if (texts_->valueSource != u"device") return;
  if (kind != u"option" && kind != u"localoption") return;
  Text fallback;
  bool chosen = false;
  for (auto& o : options_) {
    Int32List own = kind == u"option" ? o->getOptionIds() : o->getLocalOptionIds();
    if (own.empty()) {
      fallback = o->getName();
      continue;
    }
    int count = 0;
    for (int32_t a : own)
      for (int32_t b : ids)
        if (a == b) ++count;
    if (count > 0) {
      setValue(o->getName(), 1);
      chosen = true;
    }
  }
  if (!chosen) setValue(fallback, 1);
}

void PickOneItem::applyPluginNames(TextList names) {
  if (texts_->valueSource != u"plugin") return;
  Text fallback;
  bool chosen = false;
  for (auto& o : options_) {
    TextList entries = o->getPluginFunctions();
    if (entries.empty()) {
      fallback = o->getName();
      continue;
    }
    // Every entry must be matched by at least one reported name.
    size_t matched = 0;
    // An entry matches when a reported name starts with it. The break counts each entry once
    // however many names fit, so the comparison with entries.size() below holds only if all
    // entries matched.
    for (const Text& e : entries)
      for (const Text& n : names)
        if (startsWithText(n, e)) {
          ++matched;
          break;
        }
    if (matched == entries.size()) {
      setValue(o->getName(), 1);
      chosen = true;
    }
  }
  if (!chosen) setValue(fallback, 1);
}

bool PickOneItem::setTexts(Text optionName, Text baseName, Text displayText) {
  if (optionName.empty() || baseName.empty()) return false;
  PickOneOption* option = firstNamed(optionName);
  // The isAlias test has to come before the static_cast, which checks nothing at run time.
  if (!option || !option->isAlias()) return false;
  auto* alias = static_cast<AliasOption*>(option);
  alias->setDisplayText(displayText);
  alias->setBaseOption(firstNamed(baseName));
  return true;
}

// Narrows both arguments to names found among the options and returns false when nothing is left.
// With options b and c, value a and list c, x, b, the value is emptied and the list becomes b, c,
// in option order.
bool PickOneItem::filterFixedValue(Text& value, TextList& values) {
  Text givenValue = value;
  TextList givenList = values;
  value.clear();
  values.clear();
  for (auto& o : options_) {
    Text name = o->getName();
    if (name == givenValue) value = givenValue;
    for (const Text& entry : givenList)
      if (entry == name) values.push_back(entry);
  }
  // When both survive, the single value wins and the list is dropped.
  if (!value.empty() && !values.empty()) {
    values.clear();
    return true;
  }
  return !value.empty() || !values.empty();
}

Text PickOneItem::getBaseElement(const Text& optionName) {
  PickOneOption* option = firstNamed(optionName);
  return option ? option->getBaseName() : Text();
}

bool PickOneItem::applyRuleValue(ConditionSet& rule) {
  currentValue_ = rule.resolveFixValue();
  PickOneOption* option = firstNamed(currentValue_);
  if (!option) return false;
  currentOption_ = option;
  return true;
}

// Judged by the first option alone; the empty test also guards the call to front.
bool PickOneItem::isUsable() { return !options_.empty() && options_.front()->hasDataValues(); }

bool PickOneItem::serialize(StreamWriter& out) {
  out.putText(u"pickone");
  writeBaseRecord(out);
  out.putI32(int32_t(options_.size()));
  for (auto& o : options_) o->serialize(out);
  return true;
}

ItemValueEntryList PickOneItem::getKindData() {
  ItemValueEntryList list;
  for (auto& o : options_) list.push_back(o->getEntry());
  return list;
}

Text PickOneItem::getDataValueText(int32_t id) {
  PickOneOption* option = firstNamed(currentValue_);
  return option ? option->getDataValueText(id) : Text();
}

// Options read names of their own, so those count as inputs of this item, and ItemTable then
// refreshes it when one of them changes.
void PickOneItem::collectDependencies(TextList& names) const {
  CapsItem::collectDependencies(names);
  for (auto& o : options_) o->collectDependencies(names);
}

std::unique_ptr<PickOneItem> PickOneItem::read(StreamReader& in, ItemTable* table) {
  std::unique_ptr<PickOneItem> item;
  try {
    item.reset(new PickOneItem());
    readRecord(in, *item, table);
    int32_t n = 0;
    in.getCount(n, 4 + 4);
    for (int32_t i = 0; i < n && !in.isShort(); ++i) {
      Text kind;
      in.getText(kind);
      item->options_.push_back(kind == u"ariaspoe" ? AliasOption::read(in, table) : PickOneOption::read(in, table));
    }
  } catch (const std::bad_alloc&) {
    throw AllocationError();
  }
  // The index must exist before findOption can find anything. The chosen option starts from the
  // default value.
  item->indexOptions();
  item->currentOption_ = item->findOption(item->defaultValue_);
  linkMediaTypeAliases(item->texts_->name, item->options_);
  return item;
}

std::unique_ptr<CapsItem> PickOneItem::copyFor(ItemTable* table) const {
  // A derived class may hold state this copy would lose, so only an exact PickOneItem is copied
  // and others return null.
  if (typeid(*this) != typeid(PickOneItem)) return nullptr;
  auto item = std::make_unique<PickOneItem>();
  if (!item->copyBase(*this, table)) return nullptr;
  item->options_.reserve(options_.size());
  for (auto& o : options_) {
    item->options_.push_back(o->copyFor(table));
    // The chosen option is matched by address and set to its counterpart, so the copy never points
    // into the options of this item.
    if (o.get() == currentOption_) item->currentOption_ = item->options_.back().get();
  }
  // The options were copied in order, so the positions hold for both items and the index can be
  // shared. indexOptions builds a new vector rather than changing this one.
  item->byName_ = byName_;
  linkMediaTypeAliases(item->texts_->name, item->options_);
  return item;
}

}  // namespace capsdb
