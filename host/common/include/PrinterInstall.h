// Installing and removing a printer of the stand-in root as the print
// system does it for the driver in the printer's folder: the printer
// interface's printer event (initialise, delete), and, once installed, the
// driver's default devmode as the printer's default devmode, so that the
// printer's sheets and its jobs start from the same settings.
#pragma once

#include <string>

#include "tesnav/Spooler.h"

namespace tesnav::host {

struct InstallResult {
  bool ran = false;  // the driver folder holds the printer interface module
  bool ok = true;    // false: `problem` tells what went wrong
  std::string problem;
};

InstallResult installPrinter(const tesnav::spool::PrinterConfig& printer);
InstallResult uninstallPrinter(const tesnav::spool::PrinterConfig& printer);

}  // namespace tesnav::host
