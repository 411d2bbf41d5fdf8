/*
 * Passes requests for capability, device and paper data on to the metadata object, and answers
 * null or false when there is none.
 */
#include "MetaDataDevmodeSources.h"

#include "MetaDataIF.h"
#include "PaperDB.h"

CapsDBIF* MetaDataDevmodeSources::getCapsDB() { return metadata_ ? metadata_->getCapsDB(0) : nullptr; }

DeviceDBIF* MetaDataDevmodeSources::getDeviceDB() { return metadata_ ? metadata_->getDeviceDB() : nullptr; }

bool MetaDataDevmodeSources::hasPaperDB() { return metadata_ && metadata_->getPaperDB(); }

// Width and height are written only on success, so the caller's values survive a failed lookup.
bool MetaDataDevmodeSources::getPaperSizeById(int32_t id, int32_t& width, int32_t& height) {
  PaperDB* paper = metadata_ ? metadata_->getPaperDB() : nullptr;
  int32_t pair[2] = {0, 0};
  // Millimetre figures (unit 0) at resolution 0.
  if (!paper || !paper->getPaperSizeById(pair, id, 0, 0)) return false;
  width = pair[0];
  height = pair[1];
  return true;
}
