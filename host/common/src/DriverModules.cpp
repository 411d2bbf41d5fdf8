/*
 * Makes the paths of a printer's modules from its own driver folder, or from the default one when
 * it names none.
 */
#include "DriverModules.h"

#include "tesnav/Paths.h"

namespace tesnav::host {

DriverModules driverModulesOf(const tesnav::spool::PrinterConfig& printer) {
  DriverModules modules;
  modules.folder = printer.driverFolder.empty() ? tesnav::spool::defaultDriverFolder() : printer.driverFolder;
  // A file not named stays empty instead of becoming the bare folder path.
  auto in = [&](const std::u16string& file) {
    return file.empty() ? std::string() : modules.folder + "/" + tesnav::utf8FromUtf16(file);
  };
  modules.graphics = in(printer.driverFile);
  modules.printerInterface = in(printer.configFile);
  return modules;
}

}  // namespace tesnav::host
