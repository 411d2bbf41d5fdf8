// The sample printer of the fuzz targets that call the driver folder's own
// modules: a spooler printer "Office" of the sample model, set up once per
// process as the driver's tests set it up.
#pragma once

#include <cstdlib>
#include <initializer_list>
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
inline const char16_t kModel[] = u"Teska Sample Printer";
inline const char16_t kDriver[] = u"Teska PCL6 Driver";

// A module of the driver folder; the process ends when it is missing, since
// no input could be run without it.
inline HMODULE driverModule(const char* name) {
  const std::u16string path = tesnav::windowsPath(std::string(TESNAV_DRIVER_DIR) + "/" + name);
  HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!module) std::abort();
  return module;
}

// The driver loads these libraries for a call and unloads them after it.
// An unloaded library takes its coverage counters with it, which the fuzzer
// still reads, so each is loaded once more here and kept for the process.
inline void keepLoaded(const std::string& folder, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    const std::u16string path = tesnav::windowsPath(folder + "/" + name);
    LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);  // a missing one is not loaded anyway
  }
}
inline void keepDriverLibrariesLoaded() {
  keepLoaded(TESNAV_DRIVER_DIR, {"tesnavcd.dll", "tesnavcb.dll", "DevLinkApi64.dll", "tjobcode64.dll", "ttrackid64.dll",
                                 "tdrvlg64.dll", "tippcore64.dll", "tesres.dll", "tesnavgj.dll"});
}

// Adds the printer (kept from an earlier run of the same root when that
// fails) and records its model in the printer data.
inline void addSamplePrinter() {
  keepDriverLibrariesLoaded();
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
