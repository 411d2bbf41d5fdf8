/*
 * Tells whether a printer's stored device settings are absent, readable or damaged, by decoding
 * and unpacking them.
 */
#include "DeviceSettingsState.h"

#include <memory>
#include <vector>

#include "Encrypt.h"
#include "PrinterHandle.h"
#include "RegistoryAccess.h"
#include "StreamAccess.h"

DeviceSettingsState ReadDeviceSettingsState(CriticalSection* lock, Encrypt& encrypt, HANDLE printer) {
  const std::unique_ptr<PrinterHandle> handle = CreatePrinterHandle(printer);
  // A printer that cannot be opened reports the same state as one without settings.
  if (!handle) return DeviceSettingsState::None;
  RegistoryAccess registry(handle.get(), lock, u"PrinterDriverData");
  std::vector<uint8_t> stored;
  if (!registry.getBinary(u"Device_Settings", stored, u"ui_scope") || stored.empty()) return DeviceSettingsState::None;
  // Decoded, then unpacked and read as the driver reads the options it loads.
  std::vector<uint8_t> packed = encrypt.translateE(stored);
  // The stream object serves only as a test and is not kept.
  return CreateStreamAccess(&packed) ? DeviceSettingsState::Whole : DeviceSettingsState::Damaged;
}
