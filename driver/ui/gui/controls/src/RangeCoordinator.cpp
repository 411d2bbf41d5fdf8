/*
 * Links a whole number with limits in the data model to an up-down box. onUpdated sends the limits
 * and decimals to the hook, while applyItem and restoreValue send only the value. In the other
 * direction, onControlEvent checks the number against the model's current limits before storing it
 * as text.
 */
#include "RangeCoordinator.h"

#include <cwctype>

#include "DataModel.h"
#include "StringUtil.h"
#include "UpDownBoxComponent.h"

namespace {

// kindRecord may be read as a range only when the kind says so; other kinds give null, which
// callers must check.
const CdbRangeRecord* rangeOf(const CdbItemRecord& item) {
  return recordText(item.kind) == u"range" ? static_cast<const CdbRangeRecord*>(item.kindRecord) : nullptr;
}

// Leading blanks and a sign, then digits up to the first other character; "" is 0.
int32_t readInteger(const std::u16string& text) {
  size_t i = 0;
  while (i < text.size() && std::iswspace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  int64_t value = 0;
  // Stopping once value exceeds INT32_MAX keeps the 64-bit sum from overflowing: it can reach at
  // most 21474836479, which is then cut to the int32_t limits. "-12ab" gives -12.
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9' && value <= INT32_MAX; ++i)
    value = value * 10 + (text[i] - u'0');
  value = negative ? -value : value;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

}  // namespace

// Counts the divisions by ten: 1000 gives 3, 1 gives 0, and zero or a negative number also gives
// 0.
int32_t decimalsOfMagnification(int32_t magnification) {
  int32_t decimals = 0;
  for (int64_t m = magnification; m >= 10; m /= 10) ++decimals;
  return decimals;
}

std::shared_ptr<RangeCoordinator> RangeCoordinator::create(const std::u16string& name, std::shared_ptr<DataModel> model,
                                                           HWND screen) {
  return createCoordinator<RangeCoordinator>(name, std::move(model), screen);
}

void RangeCoordinator::setControlAdapter(const std::shared_ptr<UpDownBoxHook>& hook) {
  if (!hook_) hook_ = hook;
}

void RangeCoordinator::onUpdated() {
  try {
    if (!model() || !hook_) return;
    ItemRecord item = model()->getItem(name());
    if (!item) return;
    if (const CdbRangeRecord* range = rangeOf(*item))
      hook_->setRange(range->minValue, range->maxValue, decimalsOfMagnification(range->magnification));
  } catch (...) {
  }
}

// Returns 1 for a number out of range or refused by the model, 2 for an unchanged value or an
// exception, and otherwise 0.
int32_t RangeCoordinator::onControlEvent() {
  try {
    if (!hook_) return 0;
    const int32_t value = hook_->getValue();
    if (model()) {
      ItemRecord item = model()->getItem(name());
      const CdbRangeRecord* range = item ? rangeOf(*item) : nullptr;
      if (range && (value > range->maxValue || value < range->minValue)) return 1;
    }
    // The model holds the value as text, so the number is formatted before it is compared.
    const std::u16string text = FormatFixedPoint(value, 0);
    if (text == currentValue()) return 2;
    if (!model()) return 0;
    return model()->setValue(name(), text, true) ? 0 : 1;
  } catch (...) {
    return 2;
  }
}

void RangeCoordinator::applyItem(const CdbItemRecord& item) {
  try {
    if (hook_ && rangeOf(item)) hook_->setValue(readInteger(recordText(item.currentValue)));
  } catch (...) {
  }
}

void RangeCoordinator::restoreValue() {
  try {
    if (hook_) hook_->setValue(readInteger(currentValue()));
  } catch (...) {
  }
}
