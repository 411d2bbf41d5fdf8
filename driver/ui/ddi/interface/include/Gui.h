#pragma once
// The binding of the user-interface library for one property sheet: its
// pages go into the common property sheet, a device sheet starts its
// automatic configuration, and the library's apply/cancel reports reach the
// sheet through its update delegate.
#include <memory>
#include <string>

#include "GuiApi.h"
#include "compstui.h"
#include "windows.h"

class CriticalSection;
class DllFile;
class MetaDataIF;
class PrinterHandle;

// What a sheet hears from its pages: applied (true) or cancelled.
class UpdateDelegateIF {
 public:
  virtual ~UpdateDelegateIF() = default;
  virtual void update(bool applied, LPARAM a, LPARAM b) = 0;
};

class GuiIF {
 public:
  virtual ~GuiIF() = default;
  virtual bool addPages(bool isDevice, HANDLE comPropSheet, PFNCOMPROPSHEET comPropSheetFunction) = 0;
  // Whether the pages report a cancel as well as an apply; a sheet whose
  // pages report only apply is saved only when they did.
  virtual bool reportsCancel() const { return true; }
};

// The library's callback: forwards to the UpdateDelegateIF in context.
extern "C" void CallUpdateDelegate(void* context, int result, LPARAM a, LPARAM b);

class Gui : public GuiIF {
 public:
  // The library named by ui_scope/GUI_DllName of the module's ini; null
  // when a handle is missing or the library cannot be loaded.
  static std::unique_ptr<GuiIF> create(HMODULE module, CriticalSection* lock, PrinterHandle* printer,
                                       MetaDataIF* metaData, UpdateDelegateIF* delegate);
  // The same over a library path.
  static std::unique_ptr<GuiIF> createFromPath(const std::u16string& path, CriticalSection* lock,
                                               PrinterHandle* printer, MetaDataIF* metaData,
                                               UpdateDelegateIF* delegate);
  ~Gui() override;

  // Document sheet: the pages were added. Device sheet: the pages were
  // added and the automatic configuration started (an empty or failed
  // sheet is not reported as shown).
  bool addPages(bool isDevice, HANDLE comPropSheet, PFNCOMPROPSHEET comPropSheetFunction) override;

 private:
  Gui(CriticalSection* lock, PrinterHandle* printer, MetaDataIF* metaData, UpdateDelegateIF* delegate);
  bool createProperty(bool isDevice, HANDLE comPropSheet, PFNCOMPROPSHEET comPropSheetFunction);
  void destroyProperty();

  CriticalSection* m_lock;
  PrinterHandle* m_printer;
  MetaDataIF* m_metaData;
  UpdateDelegateIF* m_delegate;
  std::unique_ptr<DllFile> m_library;
  void* m_session = nullptr;
};
