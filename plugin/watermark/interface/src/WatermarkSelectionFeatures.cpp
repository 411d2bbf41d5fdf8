#include "WatermarkSelectionFeatures.h"

#include <algorithm>

#include "WatermarkFeatureSet.h"
#include "WatermarkStore.h"

namespace {

bool listed(const std::vector<std::u16string>& options, const std::u16string& text) {
  return std::find(options.begin(), options.end(), text) != options.end();
}

// A chosen name as the store lists it: a preset chosen under another
// language is the same preset.
std::u16string listedName(const std::shared_ptr<WatermarkStore>& store, const std::u16string& name) {
  return store ? store->listedName(name) : name;
}

// A chosen user watermark whose stored file was lost at this load comes
// back from the values that chose it: the store lists it again, and the
// list offers and keeps it, so that the watermark stays as it was chosen.
void restoreChosenWatermark(const std::shared_ptr<WatermarkStore>& store, WatermarkFeatureSet& set) {
  if (!store || !store->lostUserEntries()) return;
  const WatermarkFeatureRef nameString = set.findFeature(u"wmk_namestring");
  if (!nameString || listed(store->getNames(), listedName(store, nameString->getValue()))) return;
  WatermarkSettings settings;
  for (const std::u16string& name : store->getFeatureNames())
    if (const WatermarkFeatureRef feature = set.findFeature(name)) settings[name] = feature->getValue();
  if (!store->restoreLost(settings)) return;
  if (const WatermarkFeatureRef nameList = set.findFeature(u"wmk_namelist")) {
    nameList->refresh();
    nameList->setValueDirect(nameString->getValue());
  }
}

}  // namespace

void WatermarkNameListFeature::refresh() {
  if (store_) definition_->options = store_->getNames();
  WatermarkPickOneFeature::refresh();
}

void WatermarkNameListFeature::syncIdle(WatermarkFeatureSet& set, const FeatureContext& /*context*/) {
  restoreChosenWatermark(store_, set);
  const WatermarkFeatureRef nameString = findFeature(set, u"wmk_namestring");
  const std::u16string text = nameString ? listedName(store_, nameString->getValue()) : std::u16string();
  if (!listed(definition_->options, text)) definition_->currentValue = definition_->defaultValue;
}

void WatermarkPrintFeature::syncIdle(WatermarkFeatureSet& set, const FeatureContext& /*context*/) {
  restoreChosenWatermark(store_, set);
  const WatermarkFeatureRef nameString = findFeature(set, u"wmk_namestring");
  const WatermarkFeatureRef nameList = findFeature(set, u"wmk_namelist");
  if (!nameString || !nameList) return;
  const std::vector<std::u16string>& names = nameList->getDefinition()->options;
  if (!names.empty() && !listed(names, listedName(store_, nameString->getValue())))
    definition_->currentValue = definition_->defaultValue;
}

void WatermarkNameStringFeature::syncIdle(WatermarkFeatureSet& set, const FeatureContext& /*context*/) {
  restoreChosenWatermark(store_, set);
  const WatermarkFeatureRef nameList = findFeature(set, u"wmk_namelist");
  // A preset named in another language (a document set under it) is chosen
  // as this language lists it; the list cannot hold that name, so it came here.
  const std::u16string listed = listedName(store_, definition_->currentValue);
  if (nameList && listed != definition_->currentValue) nameList->setValueDirect(listed);
  if (nameList) definition_->currentValue = nameList->getValue();
  if (store_) store_->select(definition_->currentValue);
}
