/*
 * Common part of the watermark buttons, moving values between the data model behind the dialog and
 * the watermark store. Storing gathers the model's value for each feature the store names, hands
 * the set to the store step the button chose, and turns a refusal into a warning. Loading goes the
 * other way and leaves the positions alone.
 */
#include "WatermarkButtonCoordinator.h"

#include "DataModel.h"
#include "WatermarkEntryCheck.h"
#include "WatermarkMessages.h"
#include "WatermarkStore.h"

const WatermarkNameList& watermarkPositionNames() {
  static const WatermarkNameList kPositions = {u"wmk_positionx_inch", u"wmk_positiony_inch", u"wmk_positionx_mm",
                                               u"wmk_positiony_mm"};
  return kPositions;
}

bool isWatermarkPosition(const std::u16string& name) {
  for (const std::u16string& position : watermarkPositionNames())
    if (name == position) return true;
  return false;
}

void applyWatermarkSettings(DataModel& model, const WatermarkSettings& settings, bool withPositions) {
  for (const auto& setting : settings) {
    if (!withPositions && isWatermarkPosition(setting.first)) continue;
    // Each value has its own try block, so one that throws is skipped and the rest still reach the
    // model.
    try {
      model.setValue(setting.first, setting.second, true);
    } catch (...) {
    }
  }
}

std::u16string WatermarkButtonCoordinator::valueOf(const std::u16string& feature) {
  if (!model()) return {};
  ItemRecord item = model()->getItem(feature);
  return item ? recordText(item->currentValue) : std::u16string();
}

void WatermarkButtonCoordinator::loadSelected() {
  if (model() && store_) applyWatermarkSettings(*model(), store_->getCurrentSettings(), false);
}

WatermarkSettings WatermarkButtonCoordinator::dialogValues() {
  WatermarkSettings values;
  if (!store_) return values;
  // A feature without an item in the model is still entered, with an empty string.
  for (const std::u16string& feature : store_->getFeatureNames()) values[feature] = valueOf(feature);
  return values;
}

bool WatermarkButtonCoordinator::storeWith(StoreStep step, const WatermarkRefusalKeys& keys) {
  if (!store_) return false;
  WatermarkEntryCheck check;
  check.clear();
  // The step is a member pointer such as &WatermarkStore::add; on failure, the reasons it left in
  // check select the warning text.
  if (((*store_).*step)(dialogValues(), check)) return true;
  showWatermarkWarning(window(), metaData_, refusalText(check, keys));
  return false;
}

std::u16string WatermarkButtonCoordinator::refusalText(const WatermarkEntryCheck& check,
                                                       const WatermarkRefusalKeys& keys) {
  // A preset refusal hides the other reasons, but only if the button has wording for it.
  if (keys.preset && check.preset) return watermarkWording(metaData_, keys.preset);
  std::u16string text;
  // A blank name outranks an overlap, so at most one name message appears. Blank name plus blank
  // text gives two lines; blank text alone gives one, without a leading line break.
  if (check.nameBlank)
    text += watermarkWording(metaData_, keys.nameBlank);
  else if (check.nameOverlap)
    text += watermarkWording(metaData_, keys.nameOverlap);
  if (check.textBlank) {
    if (!text.empty()) text += u'\n';
    text += watermarkWording(metaData_, keys.textBlank);
  }
  return text;
}

bool WatermarkButtonCoordinator::confirmSelected(const char16_t* captionKey) {
  if (!store_) return false;
  // The current watermark's name is the message itself, and the wording for captionKey is the
  // title.
  return askWatermarkQuestion(window(), store_->getCurrentName(), watermarkWording(metaData_, captionKey));
}
