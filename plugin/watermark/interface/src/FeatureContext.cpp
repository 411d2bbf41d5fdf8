#include "FeatureContext.h"

bool FeatureContext::lookup(const std::u16string& name, std::u16string& value) const {
  auto found = values.find(name);
  if (found != values.end()) {
    value = found->second;
    return true;
  }
  return QueryPluginValue(valueAccess.get(), name, value);
}
