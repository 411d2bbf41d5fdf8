/*
 * Removes the store's current watermark once the user confirms, then fills the model from whatever
 * the store holds as current afterwards. A refused removal shows a warning and leaves the model
 * alone.
 */
#include "WatermarkDeleteCoordinator.h"

#include "DataModel.h"
#include "WatermarkMessages.h"
#include "WatermarkStore.h"

std::shared_ptr<WatermarkDeleteCoordinator> WatermarkDeleteCoordinator::create(const std::u16string& name,
                                                                               std::shared_ptr<DataModel> model,
                                                                               HWND window, MetaDataIF* metaData,
                                                                               std::shared_ptr<WatermarkStore> store) {
  return createCoordinator<WatermarkDeleteCoordinator>(name, std::move(model), window, metaData, std::move(store));
}

void WatermarkDeleteCoordinator::execute() {
  // The store is tested before the question, so no box appears when there is no store to delete
  // from.
  if (!store() || !confirm()) return;
  if (!store()->removeCurrent()) {
    showWatermarkWarning(window(), metaData(), watermarkWording(metaData(), u"wmk_deletewarncomment"));
    return;
  }
  // Passing true includes the positions, which loadSelected would leave at their old values.
  if (model()) applyWatermarkSettings(*model(), store()->getCurrentSettings(), true);
}

bool WatermarkDeleteCoordinator::confirm() { return confirmSelected(u"wmk_deleteconfirmtitle"); }
