// The two reference devmodes of the driver, in the fixed slot order.
#pragma once
#include <cstdint>

#include "DrvDevmode.h"

class DeviceDBIF {
 public:
  virtual ~DeviceDBIF() = default;
  // 4840, the size of the driver's devmode.
  virtual uint32_t getDevmodeSize() = 0;
  // The printer's current devmode when it is the driver's and both checksums hold.
  virtual bool getPrinterDevmode(DrvDevmode_S* buffer) = 0;
  // The factory default devmode built from the archive.
  virtual bool getDefaultDevmode(DrvDevmode_S* buffer) = 0;
};
