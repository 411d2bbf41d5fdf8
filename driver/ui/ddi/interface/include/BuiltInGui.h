#pragma once
// The built-in property pages: when the user-interface library cannot be
// loaded, the sheet lists every feature (document sheet) or installable
// option (device sheet) of the capabilities database as one item of the
// common property sheet's item page. Each change goes into the database at
// once; Apply reaches the sheet through its update delegate.
#include <memory>
#include <string>
#include <vector>

#include "CpsuiOptions.h"
#include "Gui.h"
#include "compstui.h"
#include "windows.h"

class CapsDBIF;
class CriticalSection;
class LangDB;
class MetaDataIF;
class PrinterHandle;

class BuiltInGui : public GuiIF {
 public:
  // Null without module, printer or metadata, or when the metadata has no
  // capabilities or wording database.
  static std::unique_ptr<GuiIF> create(HMODULE module, CriticalSection* lock, PrinterHandle* printer,
                                       MetaDataIF* metaData, UpdateDelegateIF* delegate);
  ~BuiltInGui() override;

  bool addPages(bool isDevice, HANDLE comPropSheet, PFNCOMPROPSHEET comPropSheetFunction) override;
  // The common property sheet does not tell its callback of a Cancel: only
  // Apply (or OK) reports, so the sheet writes nothing it did not hear applied.
  bool reportsCancel() const override { return false; }

  // The callback of the item page (COMPROPSHEETUI::pfnCallBack).
  static LONG onCallback(CPSUICBPARAM* param);

  const COMPROPSHEETUI& sheet() const { return m_sheet; }
  CpsuiTree& tree() { return *m_tree; }

 private:
  BuiltInGui(HMODULE module, CriticalSection* lock, PrinterHandle* printer);
  bool buildItems(bool isDevice);

  // What the callback finds in COMPROPSHEETUI::UserData.
  struct CallbackRecord {
    CpsuiTree* tree;
    UpdateDelegateIF* delegate;
    void (*call)(void* context, int result, LPARAM a, LPARAM b);
  };

  HMODULE m_module;
  CriticalSection* m_lock;
  PrinterHandle* m_printer;
  COMPROPSHEETUI m_sheet{};
  std::unique_ptr<CpsuiTree> m_tree;
  CapsDBIF* m_capsDB = nullptr;
  LangDB* m_langDB = nullptr;
  std::u16string m_printerName;
  std::u16string m_driverName;
  CallbackRecord m_record{};
  std::vector<OPTITEM> m_items;
};
