/*
 * Evaluates a chain of constraints, of which one active is enough.
 */
#include "WatermarkConstraint.h"

bool WatermarkConstraint::evaluate(const FeatureContext& context) {
  if (condition) active = condition->evaluate(context);
  // Called before the or below, which could otherwise skip it and leave the later nodes' active
  // flags stale.
  const bool later = next && next->evaluate(context);
  return later || active;
}

bool WatermarkConstraint::anyActive() const { return active || (next && next->anyActive()); }
