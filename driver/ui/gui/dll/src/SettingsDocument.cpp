#include "SettingsDocument.h"

#include "DriverInfo.h"
#include "LocalStorage.h"

std::u16string readStorageText(LocalStorage& storage, const std::u16string& section, const std::u16string& name,
                               const std::u16string& pathTemplate, const JsonPathArgs& args) {
  const Json::Value* document = storage.getDocument(section, name);
  return document ? JsonGetStringAt(*document, pathTemplate, args) : std::u16string();
}

bool readDriverInt(DriverInfo& driverInfo, const std::u16string& key, int32_t& out, const std::u16string& scope) {
  out = 0;
  if (driverInfo.getPrinterDataInt(key, out, scope)) return true;
  if (!driverInfo.hasFile()) return false;
  out = driverInfo.getJsonInt(DriverInfo::makeRegistoryPath(key, scope));
  return true;
}
