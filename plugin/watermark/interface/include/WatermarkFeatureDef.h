// The definition record of one watermark feature as the host sees it: kind,
// default and current value, limits, options, priority and constraint.
// Values, bounds and lengths are integer texts in the feature's smallest unit.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class WatermarkConstraint;

struct WatermarkFeatureDef {
  explicit WatermarkFeatureDef(std::shared_ptr<WatermarkConstraint> constraint) : constraint(std::move(constraint)) {}

  std::u16string name;
  std::u16string kind;  // "pickone", "range", "string" or "table"
  std::u16string defaultValue;
  std::u16string currentValue;
  bool hostAttributeA = false;
  bool hostAttributeB = false;
  std::u16string rangeMax = u"0";
  std::u16string rangeMin = u"0";
  std::u16string rangeDecimals = u"0";
  std::u16string stringMaxLength = u"0";
  std::u16string stringMinLength = u"0";
  std::vector<std::u16string> options;
  std::vector<std::u16string> extraOptions;  // never exported
  std::u16string tableValue1 = u"0";
  std::u16string tableValue2 = u"0";
  int32_t priority = 0;
  std::shared_ptr<WatermarkConstraint> constraint;  // empty when unconstrained
};

using WatermarkFeatureDefRef = std::shared_ptr<WatermarkFeatureDef>;
