// The modules of a printer's driver as the print system finds them: in the
// printer's driver folder, under the names its install record gives.
#pragma once

#include <string>

#include "tesnav/Spooler.h"

namespace tesnav::host {

struct DriverModules {
  std::string folder;            // native path
  std::string graphics;          // native path; empty when the record names none
  std::string printerInterface;  // native path; empty when the record names none
};

DriverModules driverModulesOf(const tesnav::spool::PrinterConfig& printer);

}  // namespace tesnav::host
