// The device database: the printer's current devmode as the spooler keeps it,
// and the factory default devmode built from the driver's archive.
#pragma once
#include <memory>

#include "DeviceDBIF.h"
#include "windows.h"

class CriticalSection;
class PrinterHandle;

class DeviceDB : public DeviceDBIF {
 public:
  DeviceDB(HMODULE module, CriticalSection* moduleLock, PrinterHandle* printer)
      : module_(module), moduleLock_(moduleLock), printer_(printer) {}
  uint32_t getDevmodeSize() override;
  // Only the driver's own devmode (sizes 220 + 4620, both checksums valid) is
  // copied; the buffer stays untouched otherwise.
  bool getPrinterDevmode(DrvDevmode_S* buffer) override;
  // The buffer is zeroed first, and stays so when the archive cannot be read.
  bool getDefaultDevmode(DrvDevmode_S* buffer) override;

 private:
  HMODULE module_;
  CriticalSection* moduleLock_;
  PrinterHandle* printer_;
};

// Null when the object cannot be made ("Bad Allocation : DeviceDB.").
DeviceDB* CreateDeviceDB(HMODULE module, CriticalSection* moduleLock, PrinterHandle* printer);
