// The mapping between the public devmode fields and the capabilities
// database's items, driven by the archive's field map "public_item_map.json"
// (cached as "public_item_map.dat"): the read direction sets items from the
// public fields, the write direction sets the public fields from the settings
// streams, and the completion makes every field hold a value the model accepts.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "DrvDevmode.h"
#include "windows.h"

class CapsDBIF;
class DeviceDBIF;
class PrinterHandle;
class StorageFileAccess;
class StringHash;

// What the mapping needs of the metadata: the capabilities client, the device
// database and the paper sizes (millimetre figures at resolution 0).
class DriverDevmodeSources {
 public:
  virtual ~DriverDevmodeSources() = default;
  virtual CapsDBIF* getCapsDB() = 0;
  virtual DeviceDBIF* getDeviceDB() = 0;
  // False when no paper database is available.
  virtual bool hasPaperDB() = 0;
  // Width and height of the paper number; false when unknown.
  virtual bool getPaperSizeById(int32_t id, int32_t& width, int32_t& height) = 0;
  // The wording of a key in the user's language; empty when there is none.
  virtual std::u16string wording(const char16_t*) { return std::u16string(); }
};

class DriverDevmode {
 public:
  DriverDevmode(HMODULE module, void* moduleLock, PrinterHandle* printer, DriverDevmodeSources* sources,
                int32_t keepCustomSize);
  virtual ~DriverDevmode();
  DriverDevmode(const DriverDevmode&) = delete;
  DriverDevmode& operator=(const DriverDevmode&) = delete;

  // Copies the name, zeroes the work devmode and loads the field map from the
  // cache or the archive (the module's, unless one is given).
  bool init(const std::u16string& printerName, const StorageFileAccess* archive = nullptr);

  void readPublicFields(const DrvDevmode_S& dm);
  void mergePrinterDevmode(DrvDevmode_S& dm);
  void writePublicFields(DrvDevmode_S& dm);
  bool completePublicPart(DrvDevmode_S& dm);
  bool isFieldValueSupported(const std::u16string& key, int32_t value, uint32_t index);
  void setPaperSizeField(const std::u16string& item, const std::u16string& option, DrvDevmode_S& dm);

  // The item the field map names for the key; empty when none.
  std::u16string mappedItem(const std::u16string& key) const;

  DrvDevmode_S& work() { return *work_; }
  void setInput(const DrvDevmode_S* input) { input_ = input; }
  void setOutput(DrvDevmode_S* output) { output_ = output; }
  const DrvDevmode_S* input() const { return input_; }
  DrvDevmode_S* output() const { return output_; }
  DriverDevmodeSources* sources() const { return sources_; }

 private:
  bool loadFieldMap(const StorageFileAccess& archive);
  std::u16string trayKey(const std::u16string& slipsheet) const;

  HMODULE module_;
  void* moduleLock_;
  PrinterHandle* printer_;
  std::u16string printerName_;
  DriverDevmodeSources* sources_;
  std::unique_ptr<StringHash> fieldMap_;
  const DrvDevmode_S* input_ = nullptr;
  DrvDevmode_S* output_ = nullptr;
  std::unique_ptr<DrvDevmode_S> work_;
  int32_t keepCustomSize_;
};
