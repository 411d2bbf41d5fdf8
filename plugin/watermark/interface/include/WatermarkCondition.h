// One term of a feature's condition chain: a named value compared with a
// text. A chain is a conjunction, evaluated from its tail.
#pragma once

#include <memory>
#include <string>

#include "FeatureContext.h"

class WatermarkCondition {
 public:
  WatermarkCondition(std::u16string featureName, std::u16string value, std::u16string op)
      : featureName(std::move(featureName)), value(std::move(value)), op(std::move(op)) {}
  virtual ~WatermarkCondition() = default;

  // The rest of the chain first: false there ends it. A name nobody knows
  // is false; "==" and "!=" compare exactly; any other operator holds.
  virtual bool evaluate(const FeatureContext& context) const;

  std::u16string featureName;
  std::u16string value;
  std::u16string op;
  std::shared_ptr<WatermarkCondition> next;
};
