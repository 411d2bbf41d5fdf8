/*
 * Gives scripts access to the values of a data model by passing each call on to it. Setting a
 * value also tells the surrounding property sheet about the change.
 */
#include "ModelScriptValues.h"

#include "DataModel.h"
#include "ScreenWindow.h"

std::vector<std::u16string> ModelScriptValues::featureNames() { return model_->getFeatureNames(); }

std::vector<std::u16string> ModelScriptValues::optionNames() { return model_->getOptionNames(); }

std::shared_ptr<const CdbItemRecord> ModelScriptValues::item(const std::u16string& name) {
  return model_->getItem(name);
}

std::u16string ModelScriptValues::modelName() { return model_->getModelName(); }

void ModelScriptValues::rememberOriginalValue(const std::u16string& name) { model_->rememberOriginalValue(name); }

bool ModelScriptValues::setValue(const std::u16string& name, const std::u16string& value, bool notify) {
  const bool taken = model_->setValue(name, value, notify);
  // A value the model declined, or one set without notification, leaves the sheet's changed state
  // alone.
  if (taken && notify) notifySheetChanged(screen_);
  return taken;
}
