/*
 * Fetches an integer setting from printer data, falling back to the JSON file; false means neither
 * source was available.
 */
#include "SettingsDocument.h"

#include "DriverInfo.h"

bool readDriverInt(DriverInfo& driverInfo, const std::u16string& key, int32_t& out, const std::u16string& scope) {
  out = 0;
  if (driverInfo.getPrinterDataInt(key, out, scope)) return true;
  if (!driverInfo.hasFile()) return false;
  out = driverInfo.getJsonInt(DriverInfo::makeRegistoryPath(key, scope));
  return true;
}
