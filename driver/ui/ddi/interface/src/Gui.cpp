/*
 * Connects a property sheet with a separately loaded GUI library that creates the pages. The
 * factories load the library, addPages obtains its pages and registers them with the sheet, and a
 * device sheet also has AutoConfig run on the same session. The destructor ends the session while
 * the library is still loaded. The printer, metadata, lock and delegate are borrowed and must
 * outlive the object.
 */
#include "Gui.h"

#include "DllFile.h"
#include "ModuleConfig.h"

// The library returns the delegate as context; it may be null, in which case the update is
// dropped.
extern "C" void CallUpdateDelegate(void* context, int result, LPARAM a, LPARAM b) {
  if (context) static_cast<UpdateDelegateIF*>(context)->update(result != 0, a, b);
}

Gui::Gui(CriticalSection* lock, PrinterHandle* printer, MetaDataIF* metaData, UpdateDelegateIF* delegate)
    : m_lock(lock), m_printer(printer), m_metaData(metaData), m_delegate(delegate) {}

std::unique_ptr<GuiIF> Gui::create(HMODULE module, CriticalSection* lock, PrinterHandle* printer, MetaDataIF* metaData,
                                   UpdateDelegateIF* delegate) {
  if (!module) return nullptr;
  const std::u16string path = GetModuleConfigPath(module, u"GUI_DllName", u"ui_scope");
  return createFromPath(path, lock, printer, metaData, delegate);
}

std::unique_ptr<GuiIF> Gui::createFromPath(const std::u16string& path, CriticalSection* lock, PrinterHandle* printer,
                                           MetaDataIF* metaData, UpdateDelegateIF* delegate) {
  if (!printer || !metaData || path.empty()) return nullptr;
  std::unique_ptr<Gui> gui(new Gui(lock, printer, metaData, delegate));
  gui->m_library = DllFile::create(path);
  if (!gui->m_library) return nullptr;
  return gui;
}

Gui::~Gui() { destroyProperty(); }

bool Gui::addPages(bool isDevice, HANDLE comPropSheet, PFNCOMPROPSHEET comPropSheetFunction) {
  // The result is kept for the end: as long as a session exists, AutoConfig runs for a device
  // sheet even if adding the pages failed.
  const bool created = createProperty(isDevice, comPropSheet, comPropSheetFunction);
  if (!isDevice) return created;
  if (!m_library || !m_session) return false;
  auto autoConfig = m_library->function<AutoConfigFn>("AutoConfig");
  if (!autoConfig) return false;
  autoConfig(m_metaData, m_session, CallUpdateDelegate, m_delegate);
  // A device sheet without pages is not shown as a working sheet.
  return created;
}

bool Gui::createProperty(bool isDevice, HANDLE comPropSheet, PFNCOMPROPSHEET comPropSheetFunction) {
  try {
    if (!m_library || !comPropSheet || !comPropSheetFunction) return false;
    auto createFn = m_library->function<CreatePropertyFn>("CreateProperty");
    if (!createFn) return false;
    int pageCount = 0;
    int initialPage = 0;
    void* session = nullptr;
    HPROPSHEETPAGE* pages = createFn(m_metaData, isDevice ? TRUE : FALSE, m_printer, m_lock, CallUpdateDelegate,
                                     m_delegate, &pageCount, &initialPage, &session);
    // Saved before the page count is checked, so that destroyProperty can end the session if a
    // later step fails.
    m_session = session;
    if (!pages) {
      m_session = nullptr;  // the library ended its session itself
      return false;
    }
    if (pageCount <= 0) return false;
    LONG_PTR last = 0;
    for (int i = 0; i < pageCount; ++i) {
      last = comPropSheetFunction(comPropSheet, CPSFUNC_ADD_HPROPSHEETPAGE, reinterpret_cast<LPARAM>(pages[i]), 0);
      if (i == initialPage) {
        const LONG_PTR added = last;
        // The start page is named by the handle the add call returned, not by its index.
        last = comPropSheetFunction(comPropSheet, CPSFUNC_SET_HSTARTPAGE, static_cast<LPARAM>(added), 0);
      }
    }
    return last != 0;
  } catch (...) {
    return false;
  }
}

void Gui::destroyProperty() {
  try {
    if (!m_library || !m_session) return;
    if (auto destroyFn = m_library->function<DestroyPropertyFn>("DestroyProperty")) {
      // Must come before the library is released, since the function lives inside it. Clearing the
      // session makes a repeated call do nothing.
      destroyFn(m_session);
      m_session = nullptr;
    }
    m_library.reset();
  } catch (...) {
  }
}
