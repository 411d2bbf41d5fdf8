/*
 * Evaluates rules against the items of a table. A rule is a set of conditions that must all hold,
 * each comparing an item or an "@" reference with a fixed text, and it may carry a fix value and a
 * hidden flag. Evaluation leaves the matched names and the held state behind; getResult and
 * serialize report these, so they reflect the last evaluation. Copies share the immutable texts
 * and are bound to another table. The free functions handle whole rule lists.
 */
#include "Conditions.h"

#include "ItemTable.h"
#include "References.h"

namespace capsdb {

ConditionExpression::Terms::Terms(Text l, Text o, Text r)
    : left(std::move(l)), op(std::move(o)), right(std::move(r)), reference(containsText(left, u"@")) {}

ConditionExpression::ConditionExpression(ItemTable* table, Text left, Text op, Text right)
    : terms_(std::make_shared<const Terms>(std::move(left), std::move(op), std::move(right))), table_(table) {}

bool ConditionExpression::evaluate() {
  // Clears the last match, so a condition that fails now reports no old names.
  matchedName_.clear();
  matchedValue_.clear();
  // A plain item name stands for itself alone (as expandNames gives it).
  if (!terms_->reference) return evaluateOn(leftItem(), terms_->left);
  TextListPtr names = expandNames(table_, terms_->left);
  bool held = false;
  for (const Text& name : *names) {
    // An expanded name may itself still be a reference, which is compared by its values instead of
    // being looked up as an item. The first name that holds ends the search.
    held = containsText(name, u"@") ? evaluateReference(name) : evaluateItem(name);
    if (held) break;
  }
  return held;
}

CapsItem* ConditionExpression::leftItem() {
  if (!table_) return nullptr;
  // The lookup is repeated only when the table's generation has changed. A missing item is
  // remembered in the same way.
  if (leftFoundAt_ != table_->generation()) {
    leftFound_ = table_->find(terms_->left);
    leftFoundAt_ = table_->generation();
  }
  return leftFound_;
}

bool ConditionExpression::evaluateItem(const Text& name) { return evaluateOn(table_ ? table_->find(name) : nullptr, name); }

bool ConditionExpression::evaluateOn(CapsItem* item, const Text& name) {
  bool held;
  if (!item) {
    // A missing item satisfies only "is nothing"; even "!=" fails for it. For an existing item
    // "is" does not hold, because heldFor knows just "==" and "!=".
    held = terms_->op == u"is" && terms_->right == u"nothing";
  } else {
    held = heldFor(item->valueCopyIs(terms_->right));
  }
  if (held) {
    matchedName_ = name;
    matchedValue_ = terms_->right;
  }
  return held;
}

bool ConditionExpression::compare(const Text& value) const { return heldFor(value == terms_->right); }

bool ConditionExpression::heldFor(bool equal) const { return equal ? terms_->op == u"==" : terms_->op == u"!="; }

bool ConditionExpression::evaluateReference(const Text& reference) {
  TextListPtr values = expandValues(table_, reference);
  // One value that passes is enough. With "!=" this means that a single differing value makes the
  // condition hold, even if another value is equal.
  for (const Text& value : *values) {
    if (!compare(value)) continue;
    const Text& right = terms_->right;
    if (reference == u"@chapterpages_inputtray") {
      matchedName_ = u"chapterpages_inputtray";
      matchedValue_ = right;
    } else if (!containsText(reference, u"@base_pickoneelement")) {
      matchedName_ = reference;
      matchedValue_ = right;
    } else {
      // Builds names from the two arguments of the reference. With
      // "@base_pickoneelement:tray,size" and the right side "a4", the match is reported as
      // "tray_size" with the value "tray_a4". A missing argument counts as empty.
      size_t colon = reference.find(u':');
      size_t comma = colon == Text::npos ? Text::npos : reference.find(u',', colon + 1);
      Text a = colon == Text::npos ? Text()
                                   : reference.substr(colon + 1, comma == Text::npos ? Text::npos : comma - colon - 1);
      Text b = comma == Text::npos ? Text() : reference.substr(comma + 1);
      matchedName_ = a + u"_" + b;
      matchedValue_ = a + u"_" + right;
    }
    return true;
  }
  return false;
}

std::shared_ptr<ConditionTerm> ConditionExpression::getTerm() const {
  auto term = makeShared<ConditionTerm>();
  term->name = matchedName_;
  term->value = matchedValue_;
  term->op = terms_->op;
  return term;
}

bool ConditionExpression::serialize(StreamWriter& out) const {
  out.putText(terms_->left);
  out.putText(terms_->op);
  out.putText(terms_->right);
  out.putText(matchedName_);
  out.putText(matchedValue_);
  return true;
}

// Takes the five texts in the order serialize writes them: left, operator, right, then the last
// match.
std::unique_ptr<ConditionExpression> ConditionExpression::read(StreamReader& in, ItemTable* table) {
  Text t[5];
  for (Text& text : t) in.getText(text);
  std::unique_ptr<ConditionExpression> c;
  try {
    c.reset(new ConditionExpression(table, std::move(t[0]), std::move(t[1]), std::move(t[2])));
  } catch (const std::bad_alloc&) {
    throw AllocationError();
  }
  c->matchedName_ = std::move(t[3]);
  c->matchedValue_ = std::move(t[4]);
  return c;
}

std::unique_ptr<ConditionExpression> ConditionExpression::copyFor(ItemTable* table) const {
  auto c = std::make_unique<ConditionExpression>(*this);
  c->setTable(table);
  return c;
}

// A reference contributes the names it depends on; a plain name contributes itself.
void ConditionExpression::collectNames(TextList& names) const {
  if (terms_->reference)
    referenceDependencies(terms_->left, names);
  else
    names.push_back(terms_->left);
}

ConditionSet::ConditionSet(ItemTable* table, ValueText fixValue, ValueText hiddenValue, ConditionList conditions)
    : conditions_(std::move(conditions)), table_(table) {
  // Both texts are taken out before the values are moved into the shared block. Only the exact
  // text "yes" hides.
  Text fixText = fixValue.getText();
  const bool hiddenYes = hiddenValue.getText() == u"yes";
  texts_ = std::make_shared<const Texts>(Texts{std::move(fixValue), std::move(hiddenValue), std::move(fixText), hiddenYes});
}

ConditionSet::ConditionSet(std::shared_ptr<const Texts> texts, ItemTable* table, ConditionList conditions)
    : texts_(std::move(texts)), conditions_(std::move(conditions)), table_(table) {}

// Expanded on each call, so the result follows the table's present state. Only the first value
// counts, and no value gives an empty text.
Text ConditionSet::resolveFixValue() const {
  TextListPtr values = expandValues(table_, texts_->fixText);
  return values->empty() ? Text() : values->front();
}

// A rule without conditions holds. Evaluation stops at the first failure, so later conditions keep
// the match of an earlier run; getResult therefore lists terms only while the rule is held.
bool ConditionSet::evaluate() {
  held_ = true;
  for (auto& c : conditions_) {
    if (!c->evaluate()) {
      held_ = false;
      break;
    }
  }
  return held_;
}

std::shared_ptr<ConditionSetResult> ConditionSet::getResult() const {
  auto result = makeShared<ConditionSetResult>();
  if (held_) {
    for (auto& c : conditions_) result->terms.push_back(c->getTerm());
    result->held = true;
  }
  return result;
}

bool ConditionSet::serialize(StreamWriter& out) const {
  out.putBool(texts_->fixValue.isPresent());
  out.putText(texts_->fixText);
  out.putBool(texts_->hiddenValue.isPresent());
  out.putText(texts_->hiddenValue.getText());
  out.putI32(int32_t(conditions_.size()));
  for (auto& c : conditions_) c->serialize(out);
  out.putBool(held_);
  return true;
}

std::unique_ptr<ConditionSet> ConditionSet::read(StreamReader& in, ItemTable* table) {
  // Flags that cannot be read count as "not present".
  uint8_t fixFlag = 0, hiddenFlag = 0;
  Text fixText, hiddenText;
  in.getU8(fixFlag);
  in.getText(fixText);
  in.getU8(hiddenFlag);
  in.getText(hiddenText);
  int32_t count = 0;
  // A condition needs at least 20 bytes, the length fields of its five texts.
  in.getCount(count, 5 * 4);
  ConditionList conditions;
  for (int32_t i = 0; i < count && !in.isShort(); ++i) conditions.push_back(ConditionExpression::read(in, table));
  bool held = false;
  in.getBool(held);
  std::unique_ptr<ConditionSet> rule;
  try {
    // Only a flag byte of exactly 1 means present.
    rule.reset(new ConditionSet(table, ValueText(std::move(fixText), fixFlag == 1),
                                ValueText(std::move(hiddenText), hiddenFlag == 1), std::move(conditions)));
  } catch (const std::bad_alloc&) {
    throw AllocationError();
  }
  // The constructor does not take the held state, so the stored one is set afterwards.
  rule->held_ = held;
  return rule;
}

std::unique_ptr<ConditionSet> ConditionSet::copyFor(ItemTable* table) const {
  ConditionList conditions;
  conditions.reserve(conditions_.size());
  for (auto& c : conditions_) conditions.push_back(c->copyFor(table));
  std::unique_ptr<ConditionSet> rule(new ConditionSet(texts_, table, std::move(conditions)));
  rule->held_ = held_;
  return rule;
}

RuleList copyRules(const RuleList& rules, ItemTable* table) {
  RuleList copies;
  copies.reserve(rules.size());
  for (auto& r : rules) copies.push_back(r->copyFor(table));
  return copies;
}

void ConditionSet::collectNames(TextList& names) const {
  for (auto& c : conditions_) c->collectNames(names);
  // A plain fix value depends on nothing; only an expression adds names.
  if (texts_->fixValue.isPresent() && containsText(texts_->fixText, u"@"))
    referenceDependencies(texts_->fixText, names);
}

void writeRules(StreamWriter& out, const RuleList& rules) {
  out.putI32(int32_t(rules.size()));
  for (auto& r : rules) r->serialize(out);
}

bool readRules(StreamReader& in, ItemTable* table, RuleList& rules) {
  int32_t count = 0;
  if (!in.getCount(count, kMinRuleRecord)) return false;
  // The old rules are dropped only once a plausible count has been read.
  rules.clear();
  for (int32_t i = 0; i < count && !in.isShort(); ++i) rules.push_back(ConditionSet::read(in, table));
  return !in.isShort();
}

void collectRuleNames(const RuleList& rules, TextList& names) {
  for (auto& r : rules) r->collectNames(names);
}

// Evaluates every rule without stopping early, so that each held state is up to date.
bool evaluateAll(RuleList& rules) {
  bool any = false;
  for (auto& r : rules)
    if (r->evaluate()) any = true;
  return any;
}

// Stops at the first rule that holds; the rules after it keep the state of their previous
// evaluation.
bool evaluateFirst(RuleList& rules) {
  for (auto& r : rules)
    if (r->evaluate()) return true;
  return false;
}

}  // namespace capsdb
