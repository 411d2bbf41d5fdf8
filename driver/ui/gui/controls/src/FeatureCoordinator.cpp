/*
 * Ties a feature of the data model to its control and to the group of windows around it. update()
 * looks the name up among the model's options and features and keeps the answer in available_,
 * which decides whether control events and value changes are acted on. Value changes flow from the
 * model into currentValue_ and the control, while control events come in through onNotify().
 */
#include "FeatureCoordinator.h"

#include <algorithm>
#include <stdexcept>

#include "DataModel.h"
#include "GuiComponent.h"
#include "ScreenWindow.h"

namespace {

bool contains(const std::vector<std::u16string>& names, const std::u16string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

void FeatureCoordinator::update() {
  // Without a model the controls stay as they are; a failure while the
  // feature is looked up still leaves the control its refresh.
  if (model()) {
    try {
      available_ = contains(model()->getOptionNames(), name()) || contains(model()->getFeatureNames(), name());
      showWholeGui();
    } catch (...) {
    }
  }
  try {
    onUpdated();
  } catch (...) {
  }
}

void FeatureCoordinator::showWholeGui() {
  if (!wholeGui_) return;
  if (available_) {
    ItemRecord item = model()->getItem(name());
    if (!item || item->hidden)
      wholeGui_->setHidden();
    else
      wholeGui_->setEnabled();
    // The state is set before show(), because a component that is not yet shown only records it
    // and show() then applies it.
    wholeGui_->show();
  } else {
    wholeGui_->setHidden();
    wholeGui_->hide();
  }
}

void FeatureCoordinator::onNotify(int32_t, void*) {
  try {
    if (!available_) return;
    switch (onControlEvent()) {
      case 0:
        notifySheetChanged(window());
        break;
      case 1:
        restoreValue();
        break;
      default:
        break;
    }
  } catch (...) {
  }
}

void FeatureCoordinator::onValueChanged() {
  try {
    if (!available_ || !model()) {
      if (wholeGui_) wholeGui_->hide();
      return;
    }
    ItemRecord item = model()->getItem(name());
    // A missing or hidden item leaves currentValue_ untouched and never reaches applyItem().
    if (!item || item->hidden) {
      if (wholeGui_) wholeGui_->setHidden();
      return;
    }
    currentValue_ = recordText(item->currentValue);
    if (wholeGui_) {
      if (item->disabled || item->locked)
        wholeGui_->setDisabled();
      else
        wholeGui_->setEnabled();
    }
    applyItem(*item);
  } catch (...) {
  }
}

void FeatureCoordinator::attach() {
  try {
    if (!model()) return;
    Coordinator::attach();
    model()->watchFeature(name());
  } catch (...) {
  }
}

// The first component wins: null and later ones are ignored.
void FeatureCoordinator::setWholeGui(const std::shared_ptr<GuiComponent>& component) {
  keepWholeGui(wholeGui_, component);
}
