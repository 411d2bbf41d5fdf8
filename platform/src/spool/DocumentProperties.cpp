// DocumentPropertiesW: the spooler hands the call to the printer's driver, as
// Windows does: the driver's configuration module (the printer interface)
// answers through its DrvDocumentPropertySheets. Without an input devmode the
// user's devmode of the printer is the input; with DM_IN_PROMPT the sheet is
// shown on the common property sheet.
#include <vector>

#include "compstui.h"
#include "windows.h"
#include "win/winddiui.h"
#include "winspool.h"

namespace {

using SheetFn = LONG(WINAPI*)(PROPSHEETUI_INFO*, LPARAM);

// The printer's configuration module, as its driver information names it.
HMODULE loadConfigModule(HANDLE printer) {
  DWORD needed = 0;
  GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
  if (!needed) return nullptr;
  std::vector<BYTE> info(needed);
  if (!GetPrinterDriverW(printer, nullptr, 2, info.data(), needed, &needed)) return nullptr;
  const auto* driver = reinterpret_cast<const DRIVER_INFO_2W*>(info.data());
  return driver->pConfigFile ? LoadLibraryExW(driver->pConfigFile, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH) : nullptr;
}

// The devmode the printer keeps for the user (PRINTER_INFO_9's, the one
// PRINTER_INFO_2 carries too, without the count of the printer's jobs), whole.
std::vector<BYTE> userDevmode(HANDLE printer) {
  DWORD needed = 0;
  GetPrinterW(printer, 9, nullptr, 0, &needed);
  if (!needed) return {};
  std::vector<BYTE> info(needed);
  if (!GetPrinterW(printer, 9, info.data(), needed, &needed)) return {};
  const auto* dm = reinterpret_cast<const PRINTER_INFO_9W*>(info.data())->pDevMode;
  if (!dm) return {};
  // Its sizes are the record's: they must lie within the answer.
  const auto* bytes = reinterpret_cast<const BYTE*>(dm);
  const size_t size = size_t(dm->dmSize) + dm->dmDriverExtra;
  if (bytes < info.data() || size > size_t(info.data() + info.size() - bytes)) return {};
  return std::vector<BYTE>(bytes, bytes + size);
}

}  // namespace

LONG DocumentPropertiesW(HWND window, HANDLE printer, LPWSTR deviceName, DEVMODEW* output, DEVMODEW* input,
                         DWORD mode) {
  if (!printer) {
    SetLastError(ERROR_INVALID_HANDLE);
    return -1;
  }
  HMODULE module = loadConfigModule(printer);
  auto sheet =
      module ? reinterpret_cast<SheetFn>(reinterpret_cast<void*>(GetProcAddress(module, "DrvDocumentPropertySheets")))
             : nullptr;
  if (!sheet) {
    if (module) FreeLibrary(module);
    SetLastError(ERROR_INVALID_FUNCTION);
    return -1;
  }
  std::vector<BYTE> kept;
  if (!(mode & DM_IN_BUFFER) || !input) {
    kept = userDevmode(printer);
    input = kept.empty() ? nullptr : reinterpret_cast<PDEVMODEW>(kept.data());
  }
  DOCUMENTPROPERTYHEADER header{sizeof(DOCUMENTPROPERTYHEADER),
                                0,
                                printer,
                                deviceName,
                                input,
                                (mode & DM_OUT_BUFFER) ? output : nullptr,
                                0,
                                mode};
  if (header.pdmOut) {
    // The caller's buffer holds the size DocumentPropertiesW(.., 0) gave.
    DOCUMENTPROPERTYHEADER size{sizeof(DOCUMENTPROPERTYHEADER), 0, printer, deviceName, nullptr, nullptr, 0, 0};
    header.cbOut = static_cast<DWORD>(sheet(nullptr, reinterpret_cast<LPARAM>(&size)));
  }
  LONG result = -1;
  if (mode == 0) {
    result = sheet(nullptr, reinterpret_cast<LPARAM>(&header));
  } else if (mode & DM_IN_PROMPT) {
    DWORD answer = 0;
    const LONG shown = CommonPropertySheetUIW(window, sheet, reinterpret_cast<LPARAM>(&header), &answer);
    result = shown < 0 ? -1 : answer == CPSUI_OK ? IDOK : IDCANCEL;
  } else {
    result = sheet(nullptr, reinterpret_cast<LPARAM>(&header)) > 0 ? IDOK : -1;
  }
  FreeLibrary(module);
  return result;
}
