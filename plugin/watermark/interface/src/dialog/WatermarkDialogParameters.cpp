/*
 * Fetches the shared watermark store from the layout parameters by name and type.
 */
#include "WatermarkDialogParameters.h"

#include "LayoutParams.h"

std::shared_ptr<WatermarkStore> WatermarkDialogParameters::store(const std::shared_ptr<DI::Set::Hash>& params) {
  return valueAs<WatermarkStore>(LayoutParams::getObject(params, kStoreName, AnyRef(), kStoreType));
}
