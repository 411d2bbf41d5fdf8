/*
 * Wraps items of a loaded table in others that forward to them and add behaviour. One kind pushes
 * conditional values into its target before the target's own rules or refresh run. The other
 * reacts to an accepted set by setting further items. The repair functions at the end install
 * these wrappers by item name, mainly to fit large documents onto smaller paper when the largest
 * paper is A4.
 */
#include "ForwardingItem.h"

#include "ItemTable.h"
#include "References.h"

namespace capsdb {

ConditionalValue::ConditionalValue(ValueText value, ConditionList conditions, ItemTable* table)
    : value_(std::move(value)), conditions_(std::move(conditions)), table_(table) {}

// Conditions are joined by "and", and an empty list passes. A value that is not present never
// applies, even if the conditions hold.
bool ConditionalValue::applies() {
  for (auto& c : conditions_)
    if (!c->evaluate()) return false;
  return value_.isPresent();
}

Text ConditionalValue::value() const {
  TextListPtr values = expandValues(table_, value_.getText());
  return values->empty() ? Text() : values->front();
}

void ConditionalValue::collectNames(TextList& names) const {
  for (auto& c : conditions_) c->collectNames(names);
}

ForwardingTarget::ForwardingTarget(Text trigger, Text item, Text value, ConditionList conds)
    : triggerValue(std::move(trigger)),
      itemName(std::move(item)),
      newValue(std::move(value)),
      conditions(std::move(conds)) {}

ForwardingItemBase::ForwardingItemBase(CapsItem* target, ItemTable* table)
    : CapsItem(target->getName(), Text(), Text(), false, 0, {}, {}),
      target_(target),
      table_(table),
      ownName_(target_->getName()) {}

// The wrapper owns its target from construction on, so nobody else may delete it.
ForwardingItemBase::~ForwardingItemBase() { delete target_; }

std::unique_ptr<ForwardingItem> ForwardingItem::create(CapsItem* target, ItemTable* table,
                                                       std::vector<std::unique_ptr<ConditionalValue>> rules) {
  // On this early return the target has not been taken over and still belongs to the caller.
  if (!target || !table) return nullptr;
  std::unique_ptr<ForwardingItem> item(new ForwardingItem(target, table));
  item->rules_ = std::move(rules);
  return item;
}

// Rules run in list order and do not exclude each other: if several apply, each sets the target in
// turn, and later conditions already see the earlier change.
void ForwardingItem::applyConditionalValues() {
  for (auto& rule : rules_)
    if (rule->applies()) target_->setValue(rule->value(), 0);
}

bool ForwardingItem::applyRules() {
  // Runs before the target's rules, so a constraint of the target can still replace the value set
  // here.
  applyConditionalValues();
  return target_->applyRules();
}

bool ForwardingItem::refresh() {
  applyConditionalValues();
  return target_->refresh();
}

// Adds the names used in the conditions to those of the base, since the outcome here depends on
// those items too.
void ForwardingItem::collectDependencies(TextList& names) const {
  ForwardingItemBase::collectDependencies(names);
  for (auto& rule : rules_) rule->collectNames(names);
}

std::unique_ptr<ForwardingListItem> ForwardingListItem::create(CapsItem* target, ItemTable* table,
                                                               std::vector<std::unique_ptr<ForwardingTarget>> targets) {
  if (!target || !table) return nullptr;
  std::unique_ptr<ForwardingListItem> item(new ForwardingListItem(target, table));
  item->targets_ = std::move(targets);
  return item;
}

bool ForwardingListItem::setValue(const Text& value, int32_t mode) {
  bool result = target_->setValue(value, mode);
  // Only an accepted set in mode 0 has side effects; other modes are just passed on.
  if (!result || mode != 0) return result;
  // Re-evaluate the model after the accepted set, then push the values.
  table_->recomputeAfterChange({ownName_});
  for (auto& t : targets_) {
    // Compares the value that was asked for, not the one the target holds after the recompute.
    if (value != t->triggerValue) continue;
    bool hold = true;
    for (auto& c : t->conditions)
      if (!c->evaluate()) {
        hold = false;
        break;
      }
    if (!hold) continue;
    // Looked up by name at the time of use, so a wrapper that has replaced the item is found as
    // well.
    CapsItem* item = table_->find(t->itemName);
    if (!item) continue;
    item->setValue(t->newValue, 0);
    table_->notifyChanged(t->itemName);
  }
  return result;
}

// --- post-load repairs ---------------------------------------------------------

namespace {

struct SizePair {
  const char16_t* large;
  const char16_t* reduced;
};
// Each large original size is paired with the smaller paper used in its place.
const SizePair kSizePairs[] = {{u"a3", u"a4"}, {u"11x17", u"letter"}, {u"b4jis", u"b5jis"}, {u"8k", u"16k"}};

std::unique_ptr<ConditionExpression> equals(ItemTable* t, const Text& name, const Text& value) {
  return std::make_unique<ConditionExpression>(t, name, u"==", value);
}

// Holds when the print size follows the original, the original is the given large size, and the
// largest paper is A4.
ConditionList largeDocumentConditions(ItemTable* t, const Text& large) {
  ConditionList c;
  c.push_back(equals(t, u"printsize", u"sameasoriginalsize"));
  c.push_back(equals(t, u"documentsize", large));
  c.push_back(equals(t, u"maxpapersize", u"a4"));
  return c;
}

ConditionList maxA4(ItemTable* t) {
  ConditionList c;
  c.push_back(equals(t, u"maxpapersize", u"a4"));
  return c;
}

template <typename Wrapper, typename List>
void wrap(ItemTable& table, const Text& name, List list) {
  // A model without this item is left unchanged and its list is discarded.
  CapsItem* item = table.find(name);
  if (!item) return;
  // The wrapper owns the item from its construction on and takes its place.
  auto wrapper = Wrapper::create(item, &table, std::move(list));
  table.replace(std::move(wrapper));
}

}  // namespace

// With an a3 document, printsize "sameasoriginalsize" and maxpapersize "a4", the setting becomes
// "fittoprintsize".
bool repairReduceEnlarge(ItemTable& table) {
  std::vector<std::unique_ptr<ConditionalValue>> rules;
  for (const SizePair& p : kSizePairs)
    rules.push_back(std::make_unique<ConditionalValue>(ValueText(u"fittoprintsize"),
                                                       largeDocumentConditions(&table, p.large), &table));
  wrap<ForwardingItem>(table, u"reduceenlarge", std::move(rules));
  return true;
}

// Uses the same conditions as the repair above, but picks the paper: an a3 document gives a4,
// 11x17 gives letter. Once printsize holds the smaller size, the "sameasoriginalsize" condition no
// longer holds.
bool repairPrintSize(ItemTable& table) {
  std::vector<std::unique_ptr<ConditionalValue>> rules;
  for (const SizePair& p : kSizePairs)
    rules.push_back(
        std::make_unique<ConditionalValue>(ValueText(p.reduced), largeDocumentConditions(&table, p.large), &table));
  wrap<ForwardingItem>(table, u"printsize", std::move(rules));
  return true;
}

bool repairTabStockPrinting(ItemTable& table) {
  std::vector<std::unique_ptr<ForwardingTarget>> targets;
  // The empty condition list makes this apply whenever "on" is accepted; turning the setting off
  // pushes nothing.
  targets.push_back(
      std::make_unique<ForwardingTarget>(u"on", u"standardpages_shiftprintposition", u"on", ConditionList()));
  wrap<ForwardingListItem>(table, u"standardpages_tabstockprinting", std::move(targets));
  return true;
}

bool repairDocumentSize(ItemTable& table) {
  std::vector<std::unique_ptr<ForwardingTarget>> targets;
  // Each size adds two targets, worked through in this order. Setting documentsize to "b4jis"
  // while maxpapersize is "a4" first sets printsize to "b5jis", then reduceenlarge to
  // "fittoprintsize".
  for (const SizePair& p : kSizePairs) {
    targets.push_back(std::make_unique<ForwardingTarget>(p.large, u"printsize", p.reduced, maxA4(&table)));
    targets.push_back(std::make_unique<ForwardingTarget>(p.large, u"reduceenlarge", u"fittoprintsize", maxA4(&table)));
  }
  wrap<ForwardingListItem>(table, u"documentsize", std::move(targets));
  return true;
}

// Each step wraps a different item, so no item is wrapped twice in one call. A second call on the
// same table would wrap the wrappers again.
void repairLoadedModel(ItemTable& table) {
  repairReduceEnlarge(table);
  repairPrintSize(table);
  repairTabStockPrinting(table);
  repairDocumentSize(table);
}

}  // namespace capsdb
