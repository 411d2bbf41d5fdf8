// The sample printer of the fuzz targets that call the driver folder's own
// modules: a spooler printer "Office" of the sample model, set up once per
// process as the driver's tests set it up.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "PrinterHandle.h"
#include "RegistoryAccess.h"
#include "tesnav/Paths.h"
#include "tesnav/Spooler.h"
#include "windows.h"
#include "winspool.h"

namespace fuzz_sample {

inline const char16_t kPrinter[] = u"Office";
inline const char16_t kModel[] = u"Teska MF C4503";
inline const char16_t kDriver[] = u"Teska PCL6 Driver";

// A module of the driver folder; the process ends when it is missing, since
// no input could be run without it.
inline HMODULE driverModule(const char* name) {
  const std::u16string path = tesnav::windowsPath(std::string(TESNAV_DRIVER_DIR) + "/" + name);
  HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!module) std::abort();
  return module;
}

// Adds the printer (kept from an earlier run of the same root when that
// fails) and records its model in the printer data.
inline void addSamplePrinter() {
  tesnav::spool::PrinterConfig config;
  config.name = kPrinter;
  config.driverName = kDriver;
  tesnav::spool::addPrinter(config);
  std::unique_ptr<PrinterHandle> printer = PrinterHandle::create(kPrinter, 1);
  if (!printer) std::abort();
  RegistoryAccess registry(printer.get(), nullptr, u"PrinterDriverData");
  if (!registry.setPrinterDataValue(u"PrinterModelName", kModel, u"common_scope")) std::abort();
}

}  // namespace fuzz_sample
