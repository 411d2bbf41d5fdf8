// Conditions and constraint rules.
#pragma once

#include <memory>
#include <vector>

#include "ByteStream.h"
#include "CapsDbBase.h"

namespace capsdb {

class ItemTable;
class CapsItem;

// Report of one condition (source of a CNDL record).
struct ConditionTerm {
  virtual ~ConditionTerm() = default;
  Text name;
  Text value;
  Text op;
};

// Report of one rule (source of a CSRL record).
struct ConditionSetResult {
  virtual ~ConditionSetResult() = default;
  bool held = false;
  std::vector<std::shared_ptr<ConditionTerm>> terms;
};
using ConditionSetResultList = std::vector<std::shared_ptr<ConditionSetResult>>;

class ConditionExpression {
 public:
  ConditionExpression(ItemTable* table, Text left, Text op, Text right);
  virtual ~ConditionExpression() = default;
  virtual bool evaluate();
  virtual std::shared_ptr<ConditionTerm> getTerm() const;
  virtual bool compare(const Text& value) const;
  virtual bool serialize(StreamWriter& out) const;
  virtual bool evaluateReference(const Text& reference);
  virtual bool evaluateItem(const Text& name);

  // Names of the items whose values the condition reads.
  void collectNames(TextList& names) const;
  // Reads a condition record; the stream's table is given.
  static std::unique_ptr<ConditionExpression> read(StreamReader& in, ItemTable* table);
  // The same expression, reading the items of another table.
  std::unique_ptr<ConditionExpression> copyFor(ItemTable* table) const;

  const Text& left() const { return terms_->left; }
  const Text& op() const { return terms_->op; }
  const Text& right() const { return terms_->right; }
  const Text& matchedName() const { return matchedName_; }
  const Text& matchedValue() const { return matchedValue_; }
  void setTable(ItemTable* table) {
    table_ = table;
    leftFoundAt_ = 0;
  }

 private:
  // Whether the condition holds, the value being equal to its right side or not.
  bool heldFor(bool equal) const;
  // The item the plain left side names, looked up again only when the
  // table's items changed since the last lookup.
  CapsItem* leftItem();
  bool evaluateOn(CapsItem* item, const Text& name);

  // The written expression, never changed once read: every copy of the
  // condition (the databases opened on one model) shares it.
  struct Terms {
    Terms(Text l, Text o, Text r);
    Text left, op, right;
    bool reference;  // the left side names a reference ("@...")
  };
  std::shared_ptr<const Terms> terms_;
  ItemTable* table_;
  Text matchedName_, matchedValue_;
  CapsItem* leftFound_ = nullptr;
  uint64_t leftFoundAt_ = 0;  // the table's generation of that lookup; 0: none
};
using ConditionList = std::vector<std::unique_ptr<ConditionExpression>>;

// One constraint rule: all conditions must hold.
class ConditionSet {
 public:
  ConditionSet(ItemTable* table, ValueText fixValue, ValueText hiddenValue, ConditionList conditions);
  virtual ~ConditionSet() = default;
  virtual bool hasFixValue() const { return texts_->fixValue.isPresent(); }
  virtual Text resolveFixValue() const;
  virtual bool hasHiddenValue() const { return texts_->hiddenValue.isPresent(); }
  virtual bool isHiddenYes() const { return texts_->hiddenYes; }
  virtual bool evaluate();
  virtual std::shared_ptr<ConditionSetResult> getResult() const;
  virtual bool hasHeld() const { return held_; }
  virtual bool serialize(StreamWriter& out) const;

  static std::unique_ptr<ConditionSet> read(StreamReader& in, ItemTable* table);
  std::unique_ptr<ConditionSet> copyFor(ItemTable* table) const;
  void collectNames(TextList& names) const;

  const ValueText& fixValue() const { return texts_->fixValue; }
  const ValueText& hiddenValue() const { return texts_->hiddenValue; }
  const ConditionList& conditions() const { return conditions_; }

 private:
  // The rule's written values, shared by its copies as the conditions' are.
  struct Texts {
    ValueText fixValue, hiddenValue;
    Text fixText;       // the fix value up to its first NUL
    bool hiddenYes;     // the hidden value is "yes"
  };
  ConditionSet(std::shared_ptr<const Texts> texts, ItemTable* table, ConditionList conditions);

  std::shared_ptr<const Texts> texts_;
  ConditionList conditions_;
  ItemTable* table_;
  bool held_ = false;
};
using RuleList = std::vector<std::unique_ptr<ConditionSet>>;

// Rule list helpers shared by the items, options and limit rules.
void writeRules(StreamWriter& out, const RuleList& rules);
// Reads a count and that many rule records; false when the stream ends early.
bool readRules(StreamReader& in, ItemTable* table, RuleList& rules);
RuleList copyRules(const RuleList& rules, ItemTable* table);
void collectRuleNames(const RuleList& rules, TextList& names);
// Evaluates every rule; true when at least one held.
bool evaluateAll(RuleList& rules);
// True at the first rule that holds (later rules are not evaluated).
bool evaluateFirst(RuleList& rules);

// Minimum bytes of a serial rule record: two flags, two texts, count, held.
constexpr uint32_t kMinRuleRecord = 1 + 4 + 1 + 4 + 4 + 1;

}  // namespace capsdb
