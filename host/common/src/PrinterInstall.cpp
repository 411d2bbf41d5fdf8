/*
 * Tells a printer's driver that the printer was added or is going away, by loading the driver's
 * interface module and calling its DrvPrinterEvent export. Both public functions run through
 * runEvent; only the initialise event goes on to store the driver's default devmode with the
 * spooler. A failure at any step ends the run with a problem text for the user.
 */
#include "PrinterInstall.h"

#include <filesystem>
#include <memory>
#include <vector>

#include "DriverModules.h"
#include "PrinterInterface.h"
#include "SystemError.h"
#include "tesnav/Paths.h"
#include "windows.h"
#include "winddi.h"
#include "winspool.h"

namespace tesnav::host {
namespace {

using PrinterEventFn = BOOL (*)(LPWSTR, INT, DWORD, LPARAM);
constexpr INT kEventInitialize = 3;  // PRINTER_EVENT_INITIALIZE
constexpr INT kEventDelete = 4;      // PRINTER_EVENT_DELETE

// The driver's default devmode stored as the printer's own.
bool storeDefaultDevmode(const PrinterInterface& module, const std::u16string& name, std::string& problem) {
  // A driver without this export has no devmode to offer, which counts as success and leaves the
  // printer as it is.
  if (!module.find<void*>("DrvConvertDevMode")) return true;
  std::u16string printerName = name;
  DWORD error = 0;
  std::vector<BYTE> devmode = module.defaultDevmode(name, error);
  if (devmode.empty()) {
    problem = "the driver gave no default settings";
    if (error) problem += " (" + tesnav::cli::errorText(error) + ")";
    return false;
  }
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(printerName.c_str(), &printer, &admin)) {
    problem = "cannot open the printer (" + tesnav::cli::errorText(GetLastError()) + ")";
    return false;
  }
  // Level 8 sets the printer-wide default devmode. The structure only points at the bytes, so
  // `devmode` has to live until SetPrinterW returns.
  PRINTER_INFO_8W info{reinterpret_cast<DEVMODEW*>(devmode.data())};
  const bool stored = SetPrinterW(printer, 8, reinterpret_cast<LPBYTE>(&info), 0);
  // The error code is read before ClosePrinter, which could replace it.
  if (!stored) problem = "cannot store the default settings (" + tesnav::cli::errorText(GetLastError()) + ")";
  ClosePrinter(printer);
  return stored;
}

InstallResult runEvent(const tesnav::spool::PrinterConfig& printer, INT event) {
  InstallResult result;
  const std::string path = driverModulesOf(printer).printerInterface;
  std::error_code error;
  // No module on disk is not an error: the result goes back with `ran` not set here. The
  // error_code overload keeps exists() from throwing.
  if (path.empty() || !std::filesystem::exists(path, error)) return result;
  result.ran = true;
  std::unique_ptr<PrinterInterface> module = PrinterInterface::load(path);
  auto printerEvent = module ? module->find<PrinterEventFn>("DrvPrinterEvent") : nullptr;
  if (!printerEvent) {
    result.ok = false;
    result.problem = "cannot load " + path + " (" + tesnav::cli::errorText(GetLastError()) + ")";
    return result;
  }
  // The export takes a writable string, so it gets a copy of the name.
  std::u16string name = printer.name;
  if (!printerEvent(&name[0], event, 0, 0)) {
    result.ok = false;
    result.problem = std::string("the driver's printer event (") +
                     (event == kEventInitialize ? "initialise" : "delete") + ") failed for " +
                     tesnav::utf8FromUtf16(printer.name);
    return result;
  }
  if (event == kEventInitialize) result.ok = storeDefaultDevmode(*module, printer.name, result.problem);
  return result;
}

}  // namespace

InstallResult installPrinter(const tesnav::spool::PrinterConfig& printer) {
  return runEvent(printer, kEventInitialize);
}

InstallResult uninstallPrinter(const tesnav::spool::PrinterConfig& printer) { return runEvent(printer, kEventDelete); }

}  // namespace tesnav::host
