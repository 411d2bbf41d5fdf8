// One entry of a common option's position list: where the option goes
// (relative to the base machine) when its condition holds.
#pragma once
#include <memory>

#include "DisplayCondition.h"
#include "windows.h"

class PositionRule {
 public:
  // No rule without a condition.
  static std::shared_ptr<PositionRule> create(POINT position, const std::shared_ptr<DisplayCondition>& condition);
  virtual ~PositionRule();
  // True and the position written out when the condition holds; out untouched otherwise.
  virtual bool positionFor(POINT& out, const OptionValueMap& values) const;
  virtual bool matches(const OptionValueMap& values) const;

  POINT position() const { return position_; }

 private:
  PositionRule(POINT position, std::shared_ptr<DisplayCondition> condition);
  std::shared_ptr<DisplayCondition> condition_;
  POINT position_;
};
