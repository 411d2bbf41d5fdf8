#include "DeviceSettingsState.h"

#include <json/json.h>

#include <memory>
#include <string>
#include <vector>

#include "Encrypt.h"
#include "PackedBlob.h"
#include "PrinterHandle.h"
#include "RegistoryAccess.h"

DeviceSettingsState ReadDeviceSettingsState(CriticalSection* lock, Encrypt& encrypt, HANDLE printer) {
  const std::unique_ptr<PrinterHandle> handle = CreatePrinterHandle(printer);
  if (!handle) return DeviceSettingsState::None;
  RegistoryAccess registry(handle.get(), lock, u"PrinterDriverData");
  std::vector<uint8_t> stored;
  if (!registry.getBinary(u"Device_Settings", stored, u"ui_scope") || stored.empty()) return DeviceSettingsState::None;
  // Decoded, unpacked and read as the settings object it was written as.
  std::vector<uint8_t> text;
  const std::vector<BYTE> packed = encrypt.translateE(stored);
  if (packed.empty() || !DecompressVectorWithLengthPrefix(packed, &text)) return DeviceSettingsState::Damaged;
  size_t n = 0;
  while (n < text.size() && text[n] != 0) ++n;
  Json::Value settings;
  Json::CharReaderBuilder builder;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  const char* begin = reinterpret_cast<const char*>(text.data());
  std::string errors;
  return reader->parse(begin, begin + n, &settings, &errors) && settings.isObject() ? DeviceSettingsState::Whole
                                                                                     : DeviceSettingsState::Damaged;
}
