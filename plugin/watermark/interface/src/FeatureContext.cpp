/*
 * Resolves a feature name to its value: the latest entry in featureValues wins, then the values
 * map, then the host's value access.
 */
#include "FeatureContext.h"

bool FeatureContext::lookup(const std::u16string& name, std::u16string& value) const {
  for (auto feature = featureValues.rbegin(); feature != featureValues.rend(); ++feature)
    if (*feature->first == name) {
      value = feature->second;
      return true;
    }
  auto found = values.find(name);
  if (found != values.end()) {
    value = found->second;
    return true;
  }
  return QueryPluginValue(valueAccess.get(), name, value);
}
