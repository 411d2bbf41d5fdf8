// The values one evaluation of the watermark features sees: every feature's
// current value, then whatever the host knows through its value access.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "PluginValueAccess.h"

struct FeatureContext {
  // The features' values as the evaluation began, each under its feature's
  // name (the name is the feature's own and outlives the context); a name
  // given twice has its last value.
  std::vector<std::pair<const std::u16string*, std::u16string>> featureValues;
  // Further values by name, after the features'.
  std::map<std::u16string, std::u16string> values;
  PluginValueAccessRef valueAccess;  // may be empty

  // The feature's value, else the host's; false when neither knows the name.
  bool lookup(const std::u16string& name, std::u16string& value) const;
};
