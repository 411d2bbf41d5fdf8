/*
 * Links a text item of the data model with an edit box. onUpdated sets the length limits,
 * character type and required flag before it fills in the text; applyItem refreshes the text
 * alone. onControlEvent sends what the user typed to the model, and restoreValue puts the current
 * value back.
 */
#include "StringCoordinator.h"

#include "DataModel.h"
#include "EditBoxComponent.h"

std::shared_ptr<StringCoordinator> StringCoordinator::create(const std::u16string& name,
                                                             std::shared_ptr<DataModel> model, HWND screen) {
  return createCoordinator<StringCoordinator>(name, std::move(model), screen);
}

void StringCoordinator::setControlAdapter(const std::shared_ptr<EditBoxAdapter>& adapter) {
  if (!adapter_) adapter_ = adapter;
}

void StringCoordinator::onUpdated() {
  try {
    if (!model() || !adapter_) return;
    ItemRecord item = model()->getItem(name());
    // The limits live in kindRecord, which is read as a string record only after the item's kind
    // has been checked.
    if (!item || !isStringItem(*item) || !item->kindRecord) return;
    const auto* limits = static_cast<const CdbStringRecord*>(item->kindRecord);
    adapter_->setLengthRange(static_cast<uint32_t>(std::max(0, limits->minLength)),
                             static_cast<uint32_t>(std::max(0, limits->maxLength)));
    adapter_->setCharType(recordText(limits->charType));
    adapter_->setRequired(limits->required != 0);
    adapter_->setText(recordText(item->currentValue));
  } catch (...) {
  }
}

// Returns 0 when the text was taken or there is no adapter or model, 1 when the model refused it,
// and 2 when it is unchanged or an exception occurred.
int32_t StringCoordinator::onControlEvent() {
  try {
    if (!adapter_) return 0;
    const std::u16string text = adapter_->getText();
    if (text == currentValue()) return 2;
    if (!model()) return 0;
    return model()->setValue(name(), text, false) ? 0 : 1;
  } catch (...) {
    return 2;
  }
}

void StringCoordinator::applyItem(const CdbItemRecord& item) {
  try {
    if (!adapter_ || !isStringItem(item)) return;
    const std::u16string value = recordText(item.currentValue);
    const auto* limits = static_cast<const CdbStringRecord*>(item.kindRecord);
    // Compared as signed 64-bit numbers, so a negative maxLength makes every value too long. With
    // a maxLength of 8, a value of 9 UTF-16 units is shown as an empty box. Without limits no
    // length is checked.
    const bool tooLong = limits && static_cast<int64_t>(value.size()) > limits->maxLength;
    adapter_->setText(item.disabled || tooLong ? std::u16string() : value);
  } catch (...) {
  }
}

void StringCoordinator::restoreValue() {
  try {
    if (adapter_) adapter_->setText(currentValue());
  } catch (...) {
  }
}
