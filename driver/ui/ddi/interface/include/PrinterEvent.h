#pragma once
// The printer events of the printer interface: initialisation (install or
// driver upgrade), a new connection and deletion of a printer.
#include <functional>
#include <memory>
#include <string>

#include "DeviceCapabilities.h"
#include "DevmodeConversion.h"
#include "DocumentEvents.h"
#include "windows.h"

class CapsDBIF;
class CriticalSection;
class DefaultUserSettings;
class Encrypt;
class PrinterHandle;

// What the printer-interface calls borrow from the module.
struct ModuleContext {
  HMODULE module = nullptr;
  CriticalSection* lock = nullptr;
  Encrypt* encrypt = nullptr;
  // The installation folder (with a trailing backslash) and the module's
  // file name without extension: the install-time files are found there.
  std::u16string folder;
  std::u16string baseName;
  // Saves the printer's settings streams from the current values of the
  // capabilities database, after handing it the default user settings
  // (null settings: none). Unset while the settings components are not
  // linked in; the initialisation then skips that step.
  std::function<void(PrinterHandle*, DefaultUserSettings*)> saveSettings;
  // The devmode builder, the capabilities database and the print-time
  // pop-up of the driver core (unset while not linked in).
  DevmodeBuilder buildDevmode;
  CapsDBSource capsDB;
  MetaDataSource metaData;
  StartDocPopup startDocPopup;
};

// The folder and base name of a module.
ModuleContext MakeModuleContext(HMODULE module, CriticalSection* lock, Encrypt* encrypt);

class PrinterEvent {
 public:
  PrinterEvent(const ModuleContext& context, PrinterHandle* printer);
  virtual ~PrinterEvent();

  // The initialisation sequence; its result is that of the install data.
  // Errors that end the initialisation throw.
  bool initialize();
  void addConnection();
  void deletePrinter();
  void prepareLocalStorage();

 private:
  const ModuleContext& m_context;
  PrinterHandle* m_printer;
  std::u16string m_installExtension = u".ixj";
};

// DrvPrinterEvent: TRUE/FALSE.
BOOL HandlePrinterEvent(const ModuleContext& context, LPCWSTR printerName, INT event);
// DrvUpgradePrinter.
BOOL HandleUpgradePrinter(const ModuleContext& context, DWORD level, const void* upgradeInfo);
