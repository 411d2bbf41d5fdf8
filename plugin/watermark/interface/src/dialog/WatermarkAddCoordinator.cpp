/*
 * Runs the add button: the dialog's values go to the store's add step, and once accepted, the
 * store's current settings are written back to the model. A refusal shows a warning and skips that
 * reload.
 */
#include "WatermarkAddCoordinator.h"

#include "WatermarkStore.h"

// The null key means this button has no wording for a preset refusal.
const WatermarkRefusalKeys WatermarkAddCoordinator::kRefusalKeys = {
    nullptr, u"wmk_addwarncommentnameblank", u"wmk_addwarncommentoverlap", u"wmk_addwarncommenttextblank"};

std::shared_ptr<WatermarkAddCoordinator> WatermarkAddCoordinator::create(const std::u16string& name,
                                                                         std::shared_ptr<DataModel> model, HWND window,
                                                                         MetaDataIF* metaData,
                                                                         std::shared_ptr<WatermarkStore> store) {
  return createCoordinator<WatermarkAddCoordinator>(name, std::move(model), window, metaData, std::move(store));
}

void WatermarkAddCoordinator::execute() {
  if (storeValues()) loadSelected();
}

bool WatermarkAddCoordinator::storeValues() { return storeWith(&WatermarkStore::add, kRefusalKeys); }
