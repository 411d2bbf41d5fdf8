/*
 * Runs the update of the selected watermark: it asks for confirmation, stores the values through
 * WatermarkStore::update and then loads the selection again.
 */
#include "WatermarkUpdateCoordinator.h"

#include "WatermarkStore.h"

const WatermarkRefusalKeys WatermarkUpdateCoordinator::kRefusalKeys = {
    u"wmk_updatewarncommentpreset", u"wmk_updatewarncommentnameblank", u"wmk_updatewarncommentoverlap",
    u"wmk_updatewarncommenttextblank"};

std::shared_ptr<WatermarkUpdateCoordinator> WatermarkUpdateCoordinator::create(const std::u16string& name,
                                                                               std::shared_ptr<DataModel> model,
                                                                               HWND window, MetaDataIF* metaData,
                                                                               std::shared_ptr<WatermarkStore> store) {
  return createCoordinator<WatermarkUpdateCoordinator>(name, std::move(model), window, metaData, std::move(store));
}

void WatermarkUpdateCoordinator::execute() {
  // The short circuit keeps the order: storeValues is not called when confirm returns false, and
  // loadSelected runs only after a store that returned true.
  if (!confirm() || !storeValues()) return;
  loadSelected();
}

bool WatermarkUpdateCoordinator::confirm() { return confirmSelected(u"wmk_updateconfirmtitle"); }

bool WatermarkUpdateCoordinator::storeValues() { return storeWith(&WatermarkStore::update, kRefusalKeys); }
