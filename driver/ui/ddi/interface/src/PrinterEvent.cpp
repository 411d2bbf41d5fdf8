/*
 * Answers the spooler's printer events and driver upgrades by opening the named printer and
 * running one PrinterEvent on it. HandlePrinterEvent picks the method by event code: adding a
 * connection applies device settings, deleting removes the printer's local storage folder, and
 * initialising runs a fixed series of set-up steps. HandleUpgradePrinter takes the printer name
 * from the upgrade record and goes the same way as an initialise event. Exceptions stop at these
 * two entry points and become FALSE.
 */
#include "PrinterEvent.h"

#include <new>

#include "DefaultUserSettings.h"
#include "DeviceSettingsAssist.h"
#include "InstallData.h"
#include "LocalStorageFolders.h"
#include "ModuleConfig.h"
#include "PrinterHandle.h"
#include "RegistoryAccess.h"
#include "UserIdentity.h"
#include "compstui.h"

ModuleContext MakeModuleContext(HMODULE module, CriticalSection* lock, Encrypt* encrypt) {
  ModuleContext context;
  context.module = module;
  context.lock = lock;
  context.encrypt = encrypt;
  context.folder = GetModuleFolder(module);
  context.baseName = GetModuleBaseName(module);
  return context;
}

PrinterEvent::PrinterEvent(const ModuleContext& context, PrinterHandle* printer)
    : m_context(context), m_printer(printer) {}

PrinterEvent::~PrinterEvent() = default;

// The return value is that of the install data alone: false when the install file cannot be read
// or apply() fails. Later steps still run in that case, and their outcome does not change it. An
// exception outside the local storage step leaves the method and reaches HandlePrinterEvent.
bool PrinterEvent::initialize() {
  // 1. Install-time printer data.
  bool result = false;
  {
    Json::Value root;
    if (ReadInstallJson(InstallFilePath(m_context.folder, m_context.baseName, m_installExtension), root)) {
      InstallData data(m_printer, m_context.lock, m_context.encrypt);
      result = data.apply(root);
    }
  }
  // 2. Local storage and its clean-up.
  try {
    prepareLocalStorage();
  } catch (...) {
  }
  // 3, 4. Default user settings.
  std::unique_ptr<DefaultUserSettings> settings(
      new DefaultUserSettings(m_context.folder, m_context.baseName, m_context.lock, m_printer));
  if (!settings->load()) {
    settings.reset();
  } else {
    settings->storeCustomization();
  }
  // 5-8. The settings streams from the database's current values.
  if (m_context.saveSettings) m_context.saveSettings(m_printer, settings.get());
  // 9. Driver registration (a missing file ends the initialisation).
  DriverRegistration registration(m_context.folder, m_context.baseName);
  registration.run();
  // 10. Device settings through the assist libraries.
  ApplyDeviceSettingsAtInitialize(m_context.lock, m_printer, m_context.module, m_context.encrypt);
  return result;
}

void PrinterEvent::prepareLocalStorage() {
  const std::u16string driver = m_printer ? m_printer->getDriverName() : std::u16string();
  if (driver.empty()) return;
  PrepareLocalStorage(driver, m_printer, m_context.lock);
  const OsVersion version = GetOsVersion();
  // True for version 5.0 with a product type other than 1. So 5.0 with type 3 passes false to the
  // clean-up, while 5.0 with type 1, or 10.0 with any type, passes true.
  const bool windows2000Server = version.major == 5 && version.minor == 0 && version.productType != 1;
  StartLocalStorageCleanUp(driver, m_context.lock, !windows2000Server);
}

void PrinterEvent::addConnection() {
  ApplyDeviceSettingsAtConnection(m_context.lock, m_printer, m_context.module, m_context.encrypt);
}

void PrinterEvent::deletePrinter() {
  try {
    const std::u16string driver = m_printer ? m_printer->getDriverName() : std::u16string();
    if (driver.empty()) return;
    const std::u16string name = ReadPrinterDirectoryName(m_printer, m_context.lock);
    if (name.empty()) return;
    RemoveLocalStorageFolder(driver, name);
  } catch (...) {
  }
}

BOOL HandlePrinterEvent(const ModuleContext& context, LPCWSTR printerName, INT event) {
  if (event != PRINTER_EVENT_ADD_CONNECTION && event != PRINTER_EVENT_INITIALIZE && event != PRINTER_EVENT_DELETE)
    return TRUE;
  try {
    std::unique_ptr<PrinterHandle> printer;
    // Up to ten tries with 50 ms after each failed one, so about half a second of waiting at most
    // besides the opening itself. A null or empty name goes through the same waits and then fails.
    for (int attempt = 0; attempt < 10 && !printer; ++attempt) {
      if (printerName && printerName[0]) printer = PrinterHandle::create(printerName, 1);
      if (!printer) Sleep(50);
    }
    if (!printer) return FALSE;
    BOOL result = TRUE;
    {
      PrinterEvent record(context, printer.get());
      if (event == PRINTER_EVENT_ADD_CONNECTION) {
        record.addConnection();
      } else if (event == PRINTER_EVENT_INITIALIZE) {
        result = record.initialize() ? TRUE : FALSE;
      } else {
        record.deletePrinter();
      }
    }
    return result;
  } catch (...) {
    return FALSE;
  }
}

BOOL HandleUpgradePrinter(const ModuleContext& context, DWORD level, const void* upgradeInfo) {
  try {
    const char16_t* name = nullptr;
    // Levels 1 and 2 both begin with the printer name, so the level 1 layout serves to read it
    // from either.
    if (upgradeInfo && (level == 1 || level == 2))
      name = static_cast<const DRIVER_UPGRADE_INFO_1*>(upgradeInfo)->pPrinterName;
    if (!name || !name[0]) return FALSE;
    return HandlePrinterEvent(context, name, PRINTER_EVENT_INITIALIZE);
  } catch (...) {
    return FALSE;
  }
}
