/*
 * Lets the user pick one option from a list and keeps the choice as text in local storage. update
 * fills the adapter and preselects the stored value; onNotify reads the choice back and stores it
 * if it changed. With referWordings_ the options themselves are the item keys. Otherwise options
 * are split into lines and the keys are line positions, so both directions have to use the same
 * expansion. currentValue_ holds the last known text and filters out repeated notifications.
 */
#include "PickOneConfigCoordinator.h"

#include <stdexcept>

#include "ControlAdapter.h"
#include "GuiComponent.h"
#include "LocalStorage.h"
#include "ScreenWindow.h"
#include "StoredText.h"
#include "StringUtil.h"
#include "UriValues.h"

// Takes the options directly and leaves the items URI empty; the other overload passes an empty
// list, which makes update read the options from storage.
std::shared_ptr<PickOneConfigCoordinator> PickOneConfigCoordinator::create(
    const std::u16string& name, std::shared_ptr<DataModel> model, HWND screen, std::shared_ptr<LocalStorage> storage,
    const std::vector<std::u16string>& options, const std::u16string& storeUri, bool referWordings) {
  return createCoordinator<PickOneConfigCoordinator>(name, std::move(model), screen, std::move(storage), options,
                                                     std::u16string(), storeUri, referWordings);
}

std::shared_ptr<PickOneConfigCoordinator> PickOneConfigCoordinator::create(
    const std::u16string& name, std::shared_ptr<DataModel> model, HWND screen, std::shared_ptr<LocalStorage> storage,
    const std::u16string& itemsUri, const std::u16string& storeUri, bool referWordings) {
  return createCoordinator<PickOneConfigCoordinator>(name, std::move(model), screen, std::move(storage),
                                                     std::vector<std::u16string>(), itemsUri, storeUri, referWordings);
}

PickOneConfigCoordinator::PickOneConfigCoordinator(std::u16string name, std::shared_ptr<DataModel> model, HWND screen,
                                                   std::shared_ptr<LocalStorage> storage,
                                                   std::vector<std::u16string> options, std::u16string itemsUri,
                                                   std::u16string storeUri, bool referWordings)
    : Coordinator(std::move(name), std::move(model), screen),
      storage_(std::move(storage)),
      itemsUri_(std::move(itemsUri)),
      storeUri_(std::move(storeUri)),
      options_(std::move(options)),
      referWordings_(referWordings) {}

namespace {

// The key of the first line equal to the value; "0" when none is.
std::u16string positionOf(const std::vector<std::u16string>& lines, const std::u16string& value) {
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == value) return FormatFixedPoint(static_cast<int32_t>(i), 0);
  return FormatFixedPoint(0, 0);
}

}  // namespace

// One option may hold several lines: "A\nB" followed by "C" gives A, B and C, at positions 0, 1
// and 2.
std::vector<std::u16string> PickOneConfigCoordinator::expandedOptions() const {
  std::vector<std::u16string> lines;
  for (const std::u16string& option : options_)
    for (std::u16string& line : SplitString(option, u"\n", true)) lines.push_back(std::move(line));
  return lines;
}

void PickOneConfigCoordinator::update() {
  try {
    if (wholeGui_) wholeGui_->setEnabled();
    if (!adapter_) return;
    // Once options were found they are kept; an empty result is tried again at the next update.
    if (options_.empty()) options_ = readOptionList(storage_.get(), itemsUri_);
    // The adapter is emptied first, since the loop below adds the full list on each update.
    adapter_->clearItems();
    const std::vector<std::u16string> lines = referWordings_ ? options_ : expandedOptions();
    for (size_t i = 0; i < lines.size(); ++i) {
      if (referWordings_)
        adapter_->addItem(lines[i], false);
      else
        adapter_->addKeyedItem(FormatFixedPoint(static_cast<int32_t>(i), 0), lines[i], false);
    }
    currentValue_ = StoredText::read(storage_.get(), storeUri_);
    // Without a store URI the items are filled in but none is preselected from here.
    if (storeUri_.empty()) return;
    // The adapter expects the same kind of key the items were added with: the text itself or its
    // position. A stored "B" among A, B and C becomes "1".
    adapter_->setValue(referWordings_ ? currentValue_ : positionOf(lines, currentValue_));
    StoredText::write(storage_.get(), storeUri_, currentValue_);
  } catch (...) {
  }
}

void PickOneConfigCoordinator::onNotify(int32_t, void*) {
  try {
    if (!adapter_) return;
    std::u16string value = adapter_->getValue();
    if (!referWordings_) {
      const std::vector<std::u16string> lines = expandedOptions();
      // An empty value becomes -1 and is rejected below, as is a position past the last line, so a
      // choice without a matching line does not overwrite the stored one.
      const int32_t position = value.empty() ? -1 : ParseFixedPoint(value, 0);
      if (position < 0 || static_cast<size_t>(position) >= lines.size()) return;
      value = lines[static_cast<size_t>(position)];
    }
    // Choosing the same value again neither writes to storage nor marks the sheet as changed.
    if (value == currentValue_) return;
    currentValue_ = value;
    if (storeUri_.empty()) return;
    StoredText::write(storage_.get(), storeUri_, value);
    notifySheetChanged(window());
  } catch (...) {
  }
}

void PickOneConfigCoordinator::setControlAdapter(const std::shared_ptr<ControlAdapter>& adapter) {
  // The first adapter is kept; later calls have no effect.
  if (!adapter_) adapter_ = adapter;
}

void PickOneConfigCoordinator::setWholeGui(const std::shared_ptr<GuiComponent>& component) {
  keepWholeGui(wholeGui_, component);
}

std::vector<std::u16string> PickOneConfigCoordinator::readOptionList(LocalStorage* storage, const std::u16string& uri) {
  try {
    return readTextListByUri(storage, uri);
  } catch (...) {
    // A failed read counts as an empty list, so update still runs on and simply shows no items.
    return {};
  }
}
