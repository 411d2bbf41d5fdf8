/*
 * Keeps the value of one watermark setting in its definition and lines it up with the store. An
 * update first snapshots the values of the whole set, then runs the editing or idle sync, and last
 * evaluates the constraint on that snapshot, so the constraint sees the feature values from before
 * the sync. An idle sync reloads the stored value unless the feature holds one of its own.
 */
#include "WatermarkFeature.h"

#include <algorithm>

#include "WatermarkConstraint.h"
#include "WatermarkFeatureSet.h"
#include "WatermarkStore.h"

std::u16string WatermarkFeature::getName() const { return definition_->name; }

bool WatermarkFeature::setValue(const std::u16string& value, WatermarkFeatureSet& /*set*/) {
  definition_->currentValue = value;
  noteSetValue();
  return true;
}

bool WatermarkFeature::setValueDirect(const std::u16string& value) {
  definition_->currentValue = value;
  noteSetValue();
  return true;
}

std::u16string WatermarkFeature::getValue() const { return definition_->currentValue; }

bool WatermarkFeature::update(bool editing, WatermarkFeatureSet& set, const PluginValueAccessRef& valueAccess) {
  const FeatureContext context = buildContext(set, valueAccess);
  if (editing)
    syncEditing(set, context);
  else
    syncIdle(set, context);
  return isConstrained(context);
}

void WatermarkFeature::syncIdle(WatermarkFeatureSet& set, const FeatureContext& context) {
  // Has to come before keepsOwnValue, which compares against the store's current name.
  followChosenWatermark(set, context);
  if (!keepsOwnValue()) reloadFromStore(set, context);
}

void WatermarkFeature::followChosenWatermark(WatermarkFeatureSet& set, const FeatureContext& context) {
  const WatermarkFeatureRef nameString = findFeature(set, u"wmk_namestring");
  // The test against this stops wmk_namestring from syncing itself without end.
  if (nameString && nameString.get() != this) nameString->syncIdle(set, context);
}

// Decides whether a set value survives the idle sync. With "50" stored for entry A, setting "70"
// makes the value own and it stays; setting "50" does not. Once the store's current name is B,
// own_ is dropped and B's value gets loaded.
bool WatermarkFeature::keepsOwnValue() {
  std::u16string stored;
  const bool held = store_ && store_->findCurrentValue(definition_->name, stored);
  const std::u16string entry = store_ ? store_->getCurrentName() : std::u16string();
  if (setSinceSync_) {
    own_ = held && definition_->currentValue != stored;
    ownEntry_ = entry;
  }
  setSinceSync_ = false;
  synced_ = true;
  if (own_ && ownEntry_ != entry) own_ = false;
  return own_;
}

bool WatermarkFeature::isConstrained(const FeatureContext& context) {
  return definition_->constraint && definition_->constraint->evaluate(context);
}

void WatermarkFeature::reloadFromStore(WatermarkFeatureSet& /*set*/, const FeatureContext& /*context*/) {
  if (!store_) return;
  std::u16string value;
  // A name the store does not hold leaves the present value as it was.
  if (store_->findCurrentValue(definition_->name, value)) definition_->currentValue = std::move(value);
}

// The context points at the names inside the definitions, so it must not outlive the features.
FeatureContext WatermarkFeature::buildContext(WatermarkFeatureSet& set, const PluginValueAccessRef& valueAccess) const {
  FeatureContext context;
  context.featureValues.reserve(set.features().size());
  // The name as getName gives it, without a copy for every evaluation.
  for (const WatermarkFeatureRef& feature : set.features())
    if (feature) context.featureValues.emplace_back(&feature->definition_->name, feature->getValue());
  context.valueAccess = valueAccess;
  return context;
}

WatermarkFeatureRef WatermarkFeature::findFeature(WatermarkFeatureSet& set, const std::u16string& name) const {
  return set.findFeature(name);
}

// A value outside the options falls back to the default, which is not itself checked against them.
void WatermarkPickOneFeature::refresh() {
  const auto& options = definition_->options;
  if (std::find(options.begin(), options.end(), definition_->currentValue) == options.end())
    definition_->currentValue = definition_->defaultValue;
}
