/*
 * Keeps a switcher control and a sub-screen on the same choice from a list of names. A model
 * update refills the switcher and selects the content, while a user's choice goes the other way
 * and is taken only if the current content validates.
 */
#include "SubScreenCoordinator.h"

#include <algorithm>

#include "ControlAdapter.h"
#include "SubScreen.h"

std::shared_ptr<SubScreenCoordinator> SubScreenCoordinator::create(const std::u16string& name,
                                                                   std::shared_ptr<DataModel> model, HWND window,
                                                                   std::shared_ptr<SubScreen> subScreen,
                                                                   std::vector<std::u16string> names,
                                                                   std::u16string first) {
  return createCoordinator<SubScreenCoordinator>(name, std::move(model), window, std::move(subScreen), std::move(names),
                                                 std::move(first));
}

// The first switcher stays; later calls are ignored.
void SubScreenCoordinator::setSwitcher(std::shared_ptr<ControlAdapter> switcher) {
  if (!switcher_) switcher_ = std::move(switcher);
}

void SubScreenCoordinator::update() {
  try {
    // A current name missing from the list falls back to the first one. With an empty list it is
    // left as it is.
    if (!names_.empty() && std::find(names_.begin(), names_.end(), current_) == names_.end()) current_ = names_.front();
    if (switcher_) {
      switcher_->clearItems();
      for (const std::u16string& name : names_) switcher_->addItem(name, false);
      switcher_->setValue(current_);
    }
    if (subScreen_) subScreen_->selectContent(current_);
  } catch (...) {
  }
}

void SubScreenCoordinator::onNotify(int32_t, void*) {
  try {
    if (!switcher_) return;
    const std::u16string selected = switcher_->getValue();
    // Also stops the notification that setting the switcher's own value may cause.
    if (selected == current_) return;
    if (subScreen_ && subScreen_->validate(true)) {
      current_ = selected;
      subScreen_->selectContent(current_);
    } else {
      // The content refused to be left, so the switcher is put back to the name still shown.
      switcher_->setValue(current_);
    }
  } catch (...) {
  }
}
