/*
 * Pairs a position with a condition and yields the position only while the option values satisfy
 * the condition.
 */
#include "PositionRule.h"

#include "MakeShared.h"

PositionRule::PositionRule(POINT position, std::shared_ptr<DisplayCondition> condition)
    : condition_(std::move(condition)), position_(position) {}

PositionRule::~PositionRule() = default;

std::shared_ptr<PositionRule> PositionRule::create(POINT position, const std::shared_ptr<DisplayCondition>& condition) {
  // Refusing a null condition here is what lets matches() dereference it unchecked.
  if (!condition) return nullptr;
  return makeShared(new PositionRule(position, condition));
}

// On false, out keeps its old value, so a caller can try several rules on the same point.
bool PositionRule::positionFor(POINT& out, const OptionValueMap& values) const {
  if (!matches(values)) return false;
  out = position_;
  return true;
}

bool PositionRule::matches(const OptionValueMap& values) const { return condition_->evaluate(values); }
