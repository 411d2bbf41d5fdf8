/*
 * Writes "0" to the inch and millimetre positions in the model and does not touch the store.
 */
#include "WatermarkCenteringCoordinator.h"

#include "DataModel.h"

std::shared_ptr<WatermarkCenteringCoordinator> WatermarkCenteringCoordinator::create(const std::u16string& name,
                                                                                     std::shared_ptr<DataModel> model,
                                                                                     HWND window,
                                                                                     MetaDataIF* metaData) {
  return createCoordinator<WatermarkCenteringCoordinator>(name, std::move(model), window, metaData);
}

void WatermarkCenteringCoordinator::execute() {
  if (!model()) return;
  // Both sets of units are written, so neither keeps an old position beside the zeroed one.
  for (const std::u16string& position : watermarkPositionNames()) model()->setValue(position, u"0", true);
}
