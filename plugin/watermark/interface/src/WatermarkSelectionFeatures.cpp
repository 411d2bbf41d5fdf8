#include "WatermarkSelectionFeatures.h"

#include <algorithm>

#include "WatermarkFeatureSet.h"
#include "WatermarkStore.h"

namespace {

bool listed(const std::vector<std::u16string>& options, const std::u16string& text) {
  return std::find(options.begin(), options.end(), text) != options.end();
}

}  // namespace

void WatermarkNameListFeature::refresh() {
  if (store_) definition_->options = store_->getNames();
  WatermarkPickOneFeature::refresh();
}

void WatermarkNameListFeature::syncIdle(WatermarkFeatureSet& set, const FeatureContext& /*context*/) {
  const WatermarkFeatureRef nameString = findFeature(set, u"wmk_namestring");
  const std::u16string text = nameString ? nameString->getValue() : std::u16string();
  if (!listed(definition_->options, text)) definition_->currentValue = definition_->defaultValue;
}

void WatermarkPrintFeature::syncIdle(WatermarkFeatureSet& set, const FeatureContext& /*context*/) {
  const WatermarkFeatureRef nameString = findFeature(set, u"wmk_namestring");
  const WatermarkFeatureRef nameList = findFeature(set, u"wmk_namelist");
  if (!nameString || !nameList) return;
  const std::vector<std::u16string>& names = nameList->getDefinition()->options;
  if (!names.empty() && !listed(names, nameString->getValue())) definition_->currentValue = definition_->defaultValue;
}

void WatermarkNameStringFeature::syncIdle(WatermarkFeatureSet& set, const FeatureContext& /*context*/) {
  if (const WatermarkFeatureRef nameList = findFeature(set, u"wmk_namelist"))
    definition_->currentValue = nameList->getValue();
  if (store_) store_->select(definition_->currentValue);
}
