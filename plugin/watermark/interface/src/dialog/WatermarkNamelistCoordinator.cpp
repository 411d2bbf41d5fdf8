#include "WatermarkNamelistCoordinator.h"

#include "ControlAdapter.h"
#include "DataModel.h"
#include "WatermarkButtonCoordinator.h"
#include "WatermarkStore.h"

std::shared_ptr<WatermarkNamelistCoordinator> WatermarkNamelistCoordinator::create(
    const std::u16string& name, std::shared_ptr<DataModel> model, HWND window, std::shared_ptr<WatermarkStore> store) {
  return createCoordinator<WatermarkNamelistCoordinator>(name, std::move(model), window, std::move(store));
}

// Unlike the plain pick-one list, the window is not held for the change:
// the values of the picked watermark follow at once.
int32_t WatermarkNamelistCoordinator::onSelect() {
  try {
    std::shared_ptr<ControlAdapter> adapter = getControlAdapter();
    const std::u16string selected = adapter ? adapter->getValue() : std::u16string();
    if (selected == currentValue()) return 2;
    if (!model() || !model()->setValue(name(), selected, true)) return 1;
    if (store_) {
      store_->select(selected);
      applyWatermarkSettings(*model(), store_->getCurrentSettings(), false);
    }
    return 0;
  } catch (...) {
    return 0;
  }
}
