/*
 * Adapts a metadata object to the few queries that other code needs, creating the databases on
 * first use. A null metadata object or a missing database gives null, false or empty text.
 */
#include "MetaDataSources.h"

#include "LangDB.h"
#include "MetaDataIF.h"
#include "PaperDB.h"

CapsDBIF* MetaDataSources::getCapsDB() { return metaData_ ? metaData_->getCapsDB(0) : nullptr; }

DeviceDBIF* MetaDataSources::getDeviceDB() { return metaData_ ? metaData_->getDeviceDB() : nullptr; }

bool MetaDataSources::hasPaperDB() { return metaData_ && metaData_->getPaperDB(); }

bool MetaDataSources::getPaperSizeById(int32_t id, int32_t& width, int32_t& height) {
  PaperDB* paper = metaData_ ? metaData_->getPaperDB() : nullptr;
  int32_t pair[2] = {0, 0};
  // Returning before the assignments leaves width and height unchanged on failure.
  if (!paper || !paper->getPaperSizeById(pair, id, 0, 0)) return false;
  width = pair[0];
  height = pair[1];
  return true;
}

std::u16string MetaDataSources::wording(const char16_t* key) {
  LangDB* lang = metaData_ ? metaData_->getLangDB(0) : nullptr;
  const char16_t* text = lang ? lang->getWording(key, 0) : nullptr;
  return text ? std::u16string(text) : std::u16string();
}
