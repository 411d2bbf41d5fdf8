// One node of a parsed display condition: an operator node ("&" or "|" over
// two operands) or a comparison of one option with one value
// ("finisher-on&(punch-2holes|punch-3holes)"). "&" and "|" have the same
// precedence and group from the right; one pair of enclosing parentheses is
// stripped per level; names and values are compared exactly.
#pragma once
#include <memory>
#include <string>

#include "ConditionTokenTable.h"
#include "MachineImageTypes.h"

class DisplayCondition {
 public:
  // A node parsed from the text; empty without a token table.
  static std::shared_ptr<DisplayCondition> create(const std::u16string& text,
                                                  const std::shared_ptr<ConditionTokenTable>& tokens);
  virtual ~DisplayCondition();
  virtual bool evaluate(const OptionValueMap& values) const;

  const std::u16string& op() const { return operator_; }
  const std::u16string& optionName() const { return optionName_; }
  const std::u16string& optionValue() const { return optionValue_; }
  const std::shared_ptr<DisplayCondition>& left() const { return left_; }
  const std::shared_ptr<DisplayCondition>& right() const { return right_; }

 protected:
  explicit DisplayCondition(std::shared_ptr<ConditionTokenTable> tokens);
  virtual void parse(const std::u16string& text);
  // The first operator at depth 0 splits the text; all three stay empty when there is none.
  virtual void splitAtOperator(const std::u16string& text, std::u16string& left, std::u16string& op,
                               std::u16string& right) const;
  // Removes one pair of parentheses that encloses the whole text.
  virtual std::u16string stripParentheses(const std::u16string& text) const;
  virtual std::u16string removeBlanks(const std::u16string& text) const;
  virtual void buildOperands(const std::u16string& left, const std::u16string& right);
  // Name before the first "-", value after it.
  virtual void parseComparison(const std::u16string& text);

 private:
  std::shared_ptr<ConditionTokenTable> tokens_;
  std::shared_ptr<DisplayCondition> left_;
  std::shared_ptr<DisplayCondition> right_;
  std::u16string operator_;
  std::u16string optionName_;
  std::u16string optionValue_;
};
