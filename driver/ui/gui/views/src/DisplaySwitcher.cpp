/*
 * Shows the member registered for a feature's current value and hides the others. onValueChanged
 * picks the member and showOnly applies it, while lastValue_ suppresses repeated work when the
 * value is unchanged.
 */
#include "DisplaySwitcher.h"

#include "DataModel.h"
#include "GuiComponent.h"

namespace {
const char16_t* const kOtherwise = u"@otherwise";
}  // namespace

std::shared_ptr<DisplaySwitcher> DisplaySwitcher::create(const std::u16string& feature,
                                                         std::shared_ptr<DataModel> model, HWND screen) {
  return createCoordinator<DisplaySwitcher>(feature, std::move(model), screen);
}

void DisplaySwitcher::addMember(const std::u16string& value, const std::shared_ptr<GuiComponent>& component) {
  try {
    // emplace keeps the first component if a value is registered twice.
    members_.emplace(value, component);
  } catch (...) {
  }
}

bool DisplaySwitcher::setLastValue(const std::u16string& value) {
  if (lastValue_ && *lastValue_ == value) return false;
  lastValue_ = value;
  return true;
}

void DisplaySwitcher::onValueChanged() {
  try {
    if (!model()) return;
    ItemRecord item = model()->getItem(name());
    if (!item || item->hidden) {
      // Forgotten, so the value's group comes back with the feature.
      lastValue_.reset();
      // A missing or hidden feature shows the member at begin(), or nothing when there are no
      // members.
      showOnly(members_.empty() ? nullptr : members_.begin()->second);
      return;
    }
    if (!setLastValue(recordText(item->currentValue))) return;
    auto target = members_.find(*lastValue_);
    // A value without its own member uses "@otherwise"; if that is absent too, every member is
    // hidden.
    if (target == members_.end()) target = members_.find(kOtherwise);
    showOnly(target == members_.end() ? nullptr : target->second);
  } catch (...) {
  }
}

void DisplaySwitcher::showOnly(const std::shared_ptr<GuiComponent>& shown) {
  // Members are compared by pointer, so a component registered under several values isn't hidden
  // while it is the one to show.
  for (const auto& member : members_)
    if (member.second && member.second != shown) member.second->hide();
  if (shown) shown->show();
}
