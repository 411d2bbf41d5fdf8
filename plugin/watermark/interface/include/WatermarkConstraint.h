// One node of a feature's constraint chain: active while its conditions hold.
// A feature counts as constrained while some node of its chain is active.
#pragma once

#include <memory>

#include "WatermarkCondition.h"

class WatermarkConstraint {
 public:
  explicit WatermarkConstraint(std::shared_ptr<WatermarkCondition> condition) : condition(std::move(condition)) {}
  virtual ~WatermarkConstraint() = default;

  // Evaluates every node of the chain from this one, storing each node's
  // state; true when some node is active.
  virtual bool evaluate(const FeatureContext& context);
  // The states of the last evaluation (false before the first).
  virtual bool anyActive() const;

  bool active = false;
  std::shared_ptr<WatermarkConstraint> next;
  std::shared_ptr<WatermarkCondition> condition;
};
