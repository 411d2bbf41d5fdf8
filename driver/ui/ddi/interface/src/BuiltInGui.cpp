/*
 * Builds a printer's property page from its capabilities database and hands it to the Windows
 * common property sheet UI as an array of OPTITEMs, one per feature or option name. create fills
 * the sheet header and fetches the databases, then addPages makes the items and registers the
 * sheet. Later the UI calls onCallback, which finds the tree and the delegate through the record
 * in UserData. The sheet points into this object's strings, record and items, so the object must
 * outlive the page.
 */
#include "BuiltInGui.h"

#include <new>
#include <stdexcept>

#include "CapsDBIF.h"
#include "CdbRecords.h"
#include "MetaDataIF.h"
#include "PrinterHandle.h"

BuiltInGui::BuiltInGui(HMODULE module, CriticalSection* lock, PrinterHandle* printer)
    : m_module(module), m_lock(lock), m_printer(printer) {}

// Returns null for a missing argument or database, but throws when memory runs out.
std::unique_ptr<GuiIF> BuiltInGui::create(HMODULE module, CriticalSection* lock, PrinterHandle* printer,
                                          MetaDataIF* metaData, UpdateDelegateIF* delegate) {
  if (!module || !printer || !metaData) return nullptr;
  std::unique_ptr<BuiltInGui> gui(new (std::nothrow) BuiltInGui(module, lock, printer));
  if (!gui) throw std::runtime_error("Bad Allocation : Gui.");
  gui->m_tree = std::make_unique<CpsuiTree>();
  gui->m_record = CallbackRecord{gui->m_tree.get(), delegate, CallUpdateDelegate};
  gui->m_printerName = printer->getPrinterName();
  gui->m_driverName = printer->getDriverName();
  COMPROPSHEETUI& sheet = gui->m_sheet;
  sheet.cbSize = sizeof(COMPROPSHEETUI);
  sheet.Flags = CPSUIF_UPDATE_PERMISSION;
  sheet.hInstCaller = module;
  sheet.pCallerName = const_cast<LPWSTR>(gui->m_driverName.c_str());
  sheet.UserData = reinterpret_cast<ULONG_PTR>(&gui->m_record);
  sheet.pHelpFile = nullptr;
  sheet.pfnCallBack = &BuiltInGui::onCallback;
  sheet.IconID = 0;
  sheet.pOptItemName = const_cast<LPWSTR>(gui->m_printerName.c_str());
  sheet.CallerVersion = 0x0310;
  sheet.OptItemVersion = 0x0400;
  gui->m_capsDB = metaData->getCapsDB(0);
  gui->m_langDB = metaData->getLangDB(0);
  if (!gui->m_capsDB || !gui->m_langDB) return nullptr;
  return gui;
}

BuiltInGui::~BuiltInGui() {
  // The options point into the entries: they go first.
  m_tree.reset();
  m_items.clear();
}

bool BuiltInGui::addPages(bool isDevice, HANDLE comPropSheet, PFNCOMPROPSHEET comPropSheetFunction) {
  try {
    // The items must exist before the sheet is added, as their count and address are part of it.
    if (!comPropSheetFunction || !buildItems(isDevice)) return false;
    return comPropSheetFunction(comPropSheet, CPSFUNC_ADD_PCOMPROPSHEETUIW, reinterpret_cast<LPARAM>(&m_sheet), 0) != 0;
  } catch (...) {
    return false;
  }
}

bool BuiltInGui::buildItems(bool isDevice) {
  CdbNameRecord* list = isDevice ? m_capsDB->getOptionNameList() : m_capsDB->getFeatureNameList();
  if (!list) return false;
  std::vector<std::u16string> names;
  for (const CdbNameRecord* name = list; name; name = name->next)
    names.push_back(name->text ? std::u16string(name->text) : std::u16string());
  // cOptItem is a WORD: 70000 names would wrap to 4464, so the list is cut to 65535.
  if (names.size() > 0xFFFF) names.resize(0xFFFF);
  m_sheet.pDlgPage = isDevice ? CPSUI_PDLGPAGE_PRINTERPROP : CPSUI_PDLGPAGE_ADVDOCPROP;
  m_sheet.cDlgPage = isDevice ? 1 : 0;
  if (names.empty()) return true;
  m_tree = std::make_unique<CpsuiTree>();
  // The assignment above deleted the old tree, so the callback record must follow to the new one.
  m_record.tree = m_tree.get();
  m_tree->setItemNames(names);
  std::unique_ptr<OptionFactory> factory = OptionFactory::create(m_module, m_lock, m_printer, m_capsDB, m_langDB);
  if (!factory) throw std::runtime_error("Bad Allocation : OptionFactory.");
  // Sized once, before the options take addresses of its elements; growing it later would leave
  // them dangling.
  m_items.assign(names.size(), OPTITEM{});
  m_sheet.cOptItem = static_cast<WORD>(names.size());
  m_sheet.pOptItem = m_items.data();
  for (size_t i = 0; i < names.size(); ++i) m_tree->add(names[i], factory->createOption(names[i], &m_items[i]));
  return true;
}

LONG BuiltInGui::onCallback(CPSUICBPARAM* param) {
  try {
    if (!param || !param->UserData) return CPSUICB_ACTION_NONE;
    auto* record = reinterpret_cast<CallbackRecord*>(param->UserData);
    switch (param->Reason) {
      case CPSUICB_REASON_SEL_CHANGED:
        if (record->tree) record->tree->onSelChanged(param->pCurItem);
        // Tells the UI to redraw the items flagged as changed.
        return CPSUICB_ACTION_OPTIF_CHANGED;
      case CPSUICB_REASON_APPLYNOW:
        // Only an apply is reported; a cancel falls to the default case and sends nothing.
        if (record->call) record->call(record->delegate, 1, 0, 0);
        return CPSUICB_ACTION_NONE;
      default:
        return CPSUICB_ACTION_NONE;
    }
  } catch (...) {
    return CPSUICB_ACTION_NONE;
  }
}
