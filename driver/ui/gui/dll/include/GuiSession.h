// One GUI session: one open printing-preferences or printer-properties
// sheet. CreateProperty builds the objects every page of the sheet shares
// and the pages the sheet definition names; DestroyProperty ends it.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "GuiApi.h"
#include "windows.h"

class CriticalSection;
class DriverInfo;
class FeatureAccess;
class LayoutRepository;
class LocalStorage;
class MetaDataIF;
class PrinterHandle;
class PropertyPage;
class SheetOwnerHook;
class ShortcutModel;
class StorageFileAccess;

struct GuiObjects_S {
  std::shared_ptr<DriverInfo> driverInfo;
  std::shared_ptr<LayoutRepository> layoutRepository;
  std::shared_ptr<FeatureAccess> featureAccess;
  std::shared_ptr<StorageFileAccess> storage;
  std::shared_ptr<LocalStorage> localStorage;
  std::shared_ptr<ShortcutModel> shortcutModel;
  std::shared_ptr<SheetOwnerHook> sheetOwnerHook;
  PrinterHandle* printer = nullptr;
  MetaDataIF* metadata = nullptr;
  // Null until the session has taken its COM usage.
  CriticalSection* lock = nullptr;
  std::vector<std::shared_ptr<PropertyPage>> pages;
  std::shared_ptr<std::vector<HPROPSHEETPAGE>> pageHandles;
  HMODULE resourceModule = nullptr;
  HANDLE activationContext = INVALID_HANDLE_VALUE;
  std::u16string sheetKind;
  // The host's completion callback and its context, as CreateProperty got them.
  GuiResultCallback callback = nullptr;
  void* callbackContext = nullptr;
  bool holdsMessageBoxHook = false;
};

namespace GuiSession {

// The library's own module: every configuration, resource and import lookup
// of the sessions goes through it (set at process attach).
void setModuleInstance(HMODULE module);
HMODULE moduleInstance();

HPROPSHEETPAGE* createProperty(MetaDataIF* metaData, BOOL isDevice, PrinterHandle* printer, CriticalSection* lock,
                               GuiResultCallback callback, void* context, int* pageCount, int* initialPage,
                               GuiObjects_S** session);
void destroyProperty(GuiObjects_S* session);

}  // namespace GuiSession

namespace GuiSession {
// Asks the printer of a printer-properties session for its installed
// options, then asks the host to apply (unless automatic configuration is
// switched off or the user may not write the printer's data).
void autoConfig(MetaDataIF* metaData, GuiObjects_S* session, GuiResultCallback callback, void* context);
}  // namespace GuiSession
