// Validation: a devmode, the printer's device settings and the pop-up
// library's job-code data loaded into the capabilities database, and the
// database's values written back, which makes the result a valid devmode.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DriverDevmode.h"
#include "ValidationIF.h"
#include "windows.h"

class CriticalSection;
class Encrypt;
class PrinterHandle;
class StorageFileAccess;

class Validation : public ValidationIF {
 public:
  Validation(HMODULE module, CriticalSection* moduleLock, Encrypt* encrypt, PrinterHandle* printer,
             DriverDevmodeSources* metadata, int32_t uiMode);
  ~Validation() override;

  // archive: the driver archive to read the field map and the stream filter
  // from; the module's own when null.
  bool init(const std::u16string& printerName, const std::u16string& driverName,
            const StorageFileAccess* archive = nullptr);

  bool convert(const DrvDevmode_S* input, DrvDevmode_S* output) override;
  bool deserialize(const DrvDevmode_S* input, DrvDevmode_S* output) override;
  bool serialize() override;
  bool resetToDefault(DrvDevmode_S* output) override;
  void enableJobcodeStream() override { jobcode_ = true; }
  void enableRegistoryStream() override { registory_ = true; }
  void enablePluginStream() override { plugin_ = true; }
  void disableJobcodeStream() override { jobcode_ = false; }
  void disableRegistoryStream() override { registory_ = false; }
  void disablePluginStream() override { plugin_ = false; }

 private:
  void setDevmode(const DrvDevmode_S* input, DrvDevmode_S* output);
  std::vector<uint8_t> readStream(bool pluginStream);
  bool writeStream(bool pluginStream, const std::vector<uint8_t>& packed);
  bool finish();
  std::vector<uint8_t> readDeviceSettings();
  bool writeDeviceSettings(const std::vector<uint8_t>& packed);
  std::vector<uint8_t> readJobcode();
  void tellDamagedJobcode();
  bool writeJobcode(const std::vector<uint8_t>& packed);

  HMODULE module_;
  CriticalSection* moduleLock_;
  Encrypt* encrypt_;
  PrinterHandle* printer_;
  std::u16string printerName_;
  std::u16string driverName_;
  DriverDevmodeSources* metadata_;
  const StorageFileAccess* archive_ = nullptr;
  std::unique_ptr<DriverDevmode> work_;
  // The stores' streams as the last deserialize read them.
  std::vector<uint8_t> loadedDeviceSettings_;
  std::vector<uint8_t> loadedJobcode_;
  bool jobcode_ = false;
  bool jobcodeDamageTold_ = false;
  bool registory_ = false;
  bool plugin_ = false;
  int32_t uiMode_;
};

// Null without module, printer, either name or metadata, or when the field map
// cannot be loaded.
std::unique_ptr<ValidationIF> CreateValidation(HMODULE module, CriticalSection* moduleLock, Encrypt* encrypt,
                                               PrinterHandle* printer, const std::u16string& printerName,
                                               const std::u16string& driverName, DriverDevmodeSources* metadata,
                                               int32_t uiMode, const StorageFileAccess* archive = nullptr);
