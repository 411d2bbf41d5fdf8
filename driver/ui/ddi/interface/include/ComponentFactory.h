#pragma once
// The factory through which the printer interface obtains the driver core's
// components: the metadata over the printer's databases, the devmode
// validation and the print-time pop-up client.
#include <cstdint>
#include <functional>
#include <memory>

#include "DeviceCapabilities.h"
#include "DevmodeConversion.h"
#include "DocumentEvents.h"
#include "windows.h"

class CapsDBDll;
class CriticalSection;
class DefaultUserSettings;
class Encrypt;
class GuiIF;
class MetaDataIF;
class Ponda;
class PrinterHandle;
class UpdateDelegateIF;
class ValidationIF;

// Kind 1: no plug-in folder, no custom paper size written into the standard
// part (conversion, capabilities, printer events). Kind 2: the interactive
// owner (property sheets with a user interface, the print-time pop-up).
class ComponentFactoryIF {
 public:
  virtual ~ComponentFactoryIF() = default;
  // Each returns a new object owned by the caller, or null; the objects
  // borrow the printer handle and must be destroyed before it.
  virtual MetaDataIF* createMetaData() = 0;
  virtual ValidationIF* createValidation(MetaDataIF* metaData) = 0;
  virtual Ponda* createPopupInterface() = 0;
  // The pages of a sheet: the user-interface library's, or the built-in
  // pages when the library cannot be loaded.
  virtual GuiIF* createGui(MetaDataIF* metaData, UpdateDelegateIF* delegate) = 0;
};

// Borrows every argument. Null when any of module and printer is null.
std::unique_ptr<ComponentFactoryIF> CreateComponentFactory(HMODULE module, CriticalSection* lock, Encrypt* encrypt,
                                                           CapsDBDll* dll, PrinterHandle* printer, int32_t kind);

// The driver core's components as the exports use them. The devmode builder
// of DrvConvertDevMode gives the default devmode for a null input, otherwise
// the input converted (its settings and plug-in streams loaded, checksums
// computed afresh); a devmode converted before for the same printer, with
// its printer data unchanged, gets the conversion kept then (see
// ConvertedDevmodes.h). The capabilities database and the metadata of DrvDeviceCapabilities over the
// driver core: each call makes fresh objects of kind 1; the database, when
// asked, is loaded with the printer's device settings and the caller's
// devmode (a devmode of another driver is left out).
class CoreComponents {
 public:
  CoreComponents(HMODULE module, CriticalSection* lock, Encrypt* encrypt);
  DevmodeBuilder devmodeBuilder();
  CapsDBSource capsDBSource();
  MetaDataSource metaDataSource();
  // Steps 5-8 of a printer's initialisation: the default user settings
  // (may be null) handed to the capabilities database, then the device
  // settings and the job-code data saved from its current values. A
  // component that cannot be made throws.
  std::function<void(PrinterHandle*, DefaultUserSettings*)> settingsSaver();
  // The component factories of the property sheets (kind 1 or 2).
  std::function<std::unique_ptr<ComponentFactoryIF>(PrinterHandle*, int32_t)> componentFactories();
  // The print-time pop-up of DrvDocumentEvent's STARTDOC over a factory of
  // kind 2: the job's devmode and the device settings loaded into the
  // capabilities database, then the pop-up library asked whether its
  // dialog is needed and, when it is, shown with the stamp text. A
  // component that cannot be made throws.
  StartDocPopup startDocPopup();

 private:
  // The devmode builder without the kept conversions.
  DevmodeBuilder freshDevmodeBuilder();
  struct Shared;
  std::shared_ptr<Shared> m_shared;
};
