/*
 * Keeps one coordinate of the watermark's position, horizontal or vertical, in inch or metric
 * units, as an offset that may be negative. A value set here is converted and written to the twin
 * feature that holds the same coordinate in the other unit. When features are synchronised, the
 * value is first taken from the store if the chosen watermark calls for it, then the range is
 * derived from the paper size, and last the value is clamped to that range. The clamp must come
 * last, since it relies on the range just worked out.
 */
#include "WatermarkPositionFeature.h"

#include <cmath>

#include "PluginPaperDB.h"
#include "StringUtil.h"
#include "WatermarkFeatureSet.h"
#include "WatermarkStore.h"

namespace {

// A decimal 32-bit integer filling the whole text.
bool parseInteger(const std::u16string& text, int32_t& out) {
  if (text.empty()) return false;
  size_t end = 0;
  const int64_t value = ParseInt64(text, &end, 10);
  if (end != text.size() || value < INT32_MIN || value > INT32_MAX) return false;
  // Written only on success, so a caller's default survives text that is rejected.
  out = static_cast<int32_t>(value);
  return true;
}

}  // namespace

std::shared_ptr<WatermarkFeature> WatermarkPositionFeature::create(WatermarkFeatureDefRef definition,
                                                                   std::shared_ptr<WatermarkStore> store,
                                                                   std::shared_ptr<PluginPaperDB> paperDatabase,
                                                                   int32_t isInch, int32_t axis,
                                                                   std::u16string twinName) {
  return MakeWatermarkFeature<WatermarkPositionFeature>(std::move(definition), std::move(store),
                                                        std::move(paperDatabase), isInch, axis, std::move(twinName));
}

WatermarkPositionFeature::WatermarkPositionFeature(WatermarkFeatureDefRef definition,
                                                   std::shared_ptr<WatermarkStore> store,
                                                   std::shared_ptr<PluginPaperDB> paperDatabase, int32_t isInch,
                                                   int32_t axis, std::u16string twinName)
    : WatermarkSimpleFeature(std::move(definition), std::move(store)),
      paperDatabase_(std::move(paperDatabase)),
      isInch_(isInch),
      axis_(axis),
      twinName_(std::move(twinName)) {
  if (store_) entryName_ = store_->getCurrentName();
}

bool WatermarkPositionFeature::setValue(const std::u16string& value, WatermarkFeatureSet& set) {
  definition_->currentValue = value;
  noteSetValue();
  int32_t v = 0;
  if (!parseInteger(value, v)) {
    // Text that is no integer becomes 0 here, while the twin keeps the value it had.
    definition_->currentValue = u"0";
    return true;
  }
  if (twinName_.empty()) return true;
  const WatermarkFeatureRef twin = findFeature(set, twinName_);
  if (!twin) return true;
  // Hundredths of an inch against tenths of a millimetre: 100 becomes 254, and 254 becomes 100 the
  // other way.
  double w = isInch_ == 1 ? v * 254.0 / 100.0 : v * 100.0 / 254.0;
  // The cast below truncates, so half a unit away from zero is added first: -25 gives -63.5, then
  // -64.
  w = w >= 0 ? w + 0.5 : w - 0.5;
  // Set directly, because two features naming each other as twin would convert back and forth
  // without end through setValue(). The cast is 64 bits wide since 2147483647 * 2.54 no longer
  // fits in 32.
  twin->setValueDirect(FormatInt(static_cast<int64_t>(w)));
  return true;
}

void WatermarkPositionFeature::syncEditing(WatermarkFeatureSet& set, const FeatureContext& context) {
  // While editing, stored values are fetched only when another entry has become current; otherwise
  // each sync would overwrite what the user has typed.
  if (store_ && store_->getCurrentName() != entryName_) {
    entryName_ = store_->getCurrentName();
    reloadFromStore(set, context);
  }
  rangeFromPaper(context);
  clampToRange();
}

void WatermarkPositionFeature::syncIdle(WatermarkFeatureSet& set, const FeatureContext& context) {
  followChosenWatermark(set, context);
  // Remembered even if no reload follows, so the next syncEditing() does not take this entry for a
  // newly chosen one.
  if (store_) entryName_ = store_->getCurrentName();
  if (!keepsOwnValue()) reloadFromStore(set, context);
  rangeFromPaper(context);
  clampToRange();
}

void WatermarkPositionFeature::rangeFromPaper(const FeatureContext& context) {
  std::u16string paper;
  // Without a known paper the previous range stays in force.
  if (!paperDatabase_ || !context.lookup(u"documentsize", paper)) return;
  int32_t width = 0, height = 0;
  if (!paperDatabase_->paperSize(paper, isInch_ == 1 ? 1 : 0, width, height)) return;
  int32_t d = axis_ == 0 ? width : height;
  if (isInch_ == 1) d /= 10;  // thousandths to hundredths of an inch
  // Offsets count from the page centre, so the range is half the side each way, rounded: an inch
  // width of 8500 gives 850, then 425, thus -425 to 425.
  const int32_t half = static_cast<int32_t>(d * 0.5 + 0.5);
  definition_->rangeMax = FormatFixedPoint(half, 0);
  definition_->rangeMin = FormatFixedPoint(-half, 0);
}

void WatermarkPositionFeature::clampToRange() {
  if (definition_->currentValue.empty()) definition_->currentValue = u"0";
  int32_t value = 0, high = 0, low = 0;
  // A bound that is missing or not an integer also resets the value to 0, as nothing could be
  // checked against it.
  if (!parseInteger(definition_->currentValue, value) || !parseInteger(definition_->rangeMax, high) ||
      !parseInteger(definition_->rangeMin, low)) {
    definition_->currentValue = u"0";
    return;
  }
  if (high < value)
    definition_->currentValue = definition_->rangeMax;
  else if (low > value)
    definition_->currentValue = definition_->rangeMin;
}
