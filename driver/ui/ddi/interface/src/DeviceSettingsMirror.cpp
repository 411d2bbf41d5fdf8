/*
 * Copies a printer's stored Device_Settings bytes into its PrinterData value and records their
 * length in PrinterDataSize, writing nothing when no settings are stored.
 */
#include "DeviceSettingsMirror.h"

#include <cstdint>
#include <vector>

#include "RegistoryAccess.h"

bool MirrorDeviceSettings(CriticalSection* lock, PrinterHandle* printer) {
  if (!printer) return false;
  RegistoryAccess registry(printer, lock, u"PrinterDriverData");
  std::vector<uint8_t> settings;
  if (!registry.getBinary(u"Device_Settings", settings, u"ui_scope") || settings.empty()) return false;
  registry.setPrinterDataBinary(u"PrinterData", settings, u"");
  return registry.setInt(u"PrinterDataSize", static_cast<int32_t>(settings.size()), u"");
}
