/*
 * Checks a chain of conditions, all of which must hold; a name without a value fails.
 */
#include "WatermarkCondition.h"

bool WatermarkCondition::evaluate(const FeatureContext& context) const {
  if (next && !next->evaluate(context)) return false;
  std::u16string found;
  if (!context.lookup(featureName, found)) return false;
  if (op == u"==") return value == found;
  if (op == u"!=") return value != found;
  // Any other operator asks only that the name has a value.
  return true;
}
