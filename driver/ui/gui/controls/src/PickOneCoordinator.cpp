/*
 * Links a one-of-many choice in the data model with the control shown for it. applyItem pushes the
 * item's options, their availability and the current value into the adapter, and onControlEvent
 * carries the user's choice back to the model. options_ remembers what the control was last filled
 * with, so an unchanged list is not rebuilt, and onUpdated discards that memory. Exceptions are
 * swallowed while the control is filled.
 */
#include "PickOneCoordinator.h"

#include "ControlAdapter.h"
#include "DataModel.h"
#include "ScreenWindow.h"

std::shared_ptr<PickOneCoordinator> PickOneCoordinator::create(const std::u16string& name,
                                                               std::shared_ptr<DataModel> model, HWND screen) {
  return createCoordinator<PickOneCoordinator>(name, std::move(model), screen);
}

// The record is emptied and marked stale (rather than grown with entries
// marked unavailable), so it never grows with the updates.
void PickOneCoordinator::onUpdated() {
  options_.clear();
  stale_ = true;
}

// Returns 0 when the value was taken or there is no adapter or model, 1 when the model refused it
// or setValue threw, and 2 when nothing changed or another step failed.
int32_t PickOneCoordinator::onControlEvent() {
  try {
    if (!adapter_) return 0;
    const std::u16string selected = adapter_->getValue();
    if (selected == currentValue()) return 2;
    if (!model()) return 0;
    enableScreenWindow(window(), true);
    bool taken = false;
    // The inner catch keeps a throwing setValue from skipping the second enableScreenWindow call.
    try {
      taken = model()->setValue(name(), selected, true);
    } catch (...) {
    }
    enableScreenWindow(window(), false);
    return taken ? 0 : 1;
  } catch (...) {
    return 2;
  }
}

void PickOneCoordinator::applyItem(const CdbItemRecord& item) {
  try {
    const bool previous = itemUnavailable_;
    itemUnavailable_ = item.disabled || item.locked;
    if (!adapter_ || recordText(item.kind) != u"pickone") {
      if (adapter_) adapter_->setValue(recordText(item.currentValue));
      return;
    }
    const auto* first = static_cast<const CdbPickOneRecord*>(item.kindRecord);
    size_t count = 0;
    for (auto* option = first; option; option = option->next) ++count;
    std::vector<RadioOption> options;
    options.reserve(count);
    for (auto* option = first; option; option = option->next)
      options.push_back({recordText(option->name), option->disabled != 0 || option->locked != 0});
    // A change in the item's own availability also forces a refill, even when the options are
    // equal.
    if (stale_ || options != options_ || previous != itemUnavailable_) {
      options_ = options;
      stale_ = false;
      adapter_->clearItems();
      for (const RadioOption& option : options_) adapter_->addItem(option.name, option.unavailable);
    }
    adapter_->setValue(recordText(item.currentValue));
  } catch (...) {
  }
}

void PickOneCoordinator::restoreValue() {
  try {
    if (adapter_) adapter_->setValue(currentValue());
  } catch (...) {
  }
}

void PickOneCoordinator::setControlAdapter(const std::shared_ptr<ControlAdapter>& adapter) {
  if (!adapter_) adapter_ = adapter;
}
