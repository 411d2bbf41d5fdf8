/*
 * Runs a printer's document and device property sheets and answers the devmode calls that show no
 * sheet. A sheet is prepared and given its pages at REASON_INIT, hears from them through
 * onGuiResult, and is finished and freed at REASON_DESTROY, with its state kept in UserData
 * between the calls. Devmode calls go to mergeDevmode, which works with a separate pair of
 * metadata and validation objects made on first need. The objects of such calls stay in a thread's
 * SheetCache, so that further calls for the same printer name reuse them and the conversions they
 * remember.
 */
#include "PropertySheets.h"

#include <cstring>
#include <new>
#include <stdexcept>

#include "BuiltInGui.h"
#include "ComponentFactory.h"
#include "CriticalSection.h"
#include "DeviceDBIF.h"
#include "DeviceSettingsMirror.h"
#include "DrvDevmode.h"
#include "MetaDataIF.h"
#include "PrinterHandle.h"
#include "ValidationIF.h"
#include "compstui.h"
#include "winspool.h"

namespace {

[[noreturn]] void badAllocation(const char* what) {
  throw std::runtime_error(std::string("Bad Allocation : ") + what + ".");
}

}  // namespace

// ---- PropertySheets ----

PropertySheets::PropertySheets(CriticalSection* lock, ComponentFactoryMaker factories, PrinterHandle* printer,
                               int32_t kind)
    : m_lock(lock), m_factories(std::move(factories)), m_printer(printer), m_kind(kind) {}

PropertySheets::~PropertySheets() {
  // A sheet deleted without its destroy sequence must not leave its pages
  // reporting to it.
  releaseGui();
  // Each validation was made from its metadata, so it is deleted first.
  delete m_sheetValidation;
  delete m_conversionValidation;
  delete m_sheetMetaData;
  delete m_conversionMetaData;
}

// The factory ends with this call, while the object it made goes to the caller, which must delete
// it. Null when there is no factory.
MetaDataIF* PropertySheets::makeMetaData(int32_t kind) {
  std::unique_ptr<ComponentFactoryIF> factory = m_factories ? m_factories(m_printer, kind) : nullptr;
  if (!factory) return nullptr;
  return factory->createMetaData();
}

ValidationIF* PropertySheets::makeValidation(int32_t kind, MetaDataIF* metaData) {
  std::unique_ptr<ComponentFactoryIF> factory = m_factories ? m_factories(m_printer, kind) : nullptr;
  if (!factory) return nullptr;
  return factory->createValidation(metaData);
}

// Fills the sheet's settings from `input` with all three streams enabled; createPages depends on
// the objects made here. They are made once, so a repeated call reuses them. Exceptions, including
// a failed creation, come back as false.
bool PropertySheets::prepare(const DrvDevmode_S* input, DrvDevmode_S* output) {
  try {
    if (!m_sheetMetaData && !(m_sheetMetaData = makeMetaData(2))) badAllocation("MetaDataIF");
    if (!m_sheetValidation && !(m_sheetValidation = makeValidation(2, m_sheetMetaData))) badAllocation("ValidationIF");
    m_sheetValidation->enableRegistoryStream();
    m_sheetValidation->enableJobcodeStream();
    m_sheetValidation->enablePluginStream();
    // Declared outside the block below because `input` may point into it until deserialize has
    // run. A document sheet without a devmode starts from the printer's own; when that cannot be
    // read, `input` stays null.
    std::unique_ptr<DrvDevmode_S> defaults;
    if (m_kind == kDocument && !input) {
      DeviceDBIF* device = m_sheetMetaData->getDeviceDB();
      if (!device) return false;
      defaults = std::make_unique<DrvDevmode_S>();
      std::memset(defaults.get(), 0, sizeof(DrvDevmode_S));
      if (device->getPrinterDevmode(defaults.get())) input = defaults.get();
    }
    return m_sheetValidation->deserialize(input, output);
  } catch (...) {
    return false;
  }
}

// Needs a successful prepare first, and returns false without its objects. The delegate is made
// before the GUI, which receives it to report back to this sheet.
bool PropertySheets::createPages(bool isDevice, HANDLE comPropSheet, PFNCOMPROPSHEET comPropSheetFunction) {
  try {
    if (!m_sheetMetaData || !m_sheetValidation) return false;
    std::unique_ptr<ComponentFactoryIF> factory = m_factories ? m_factories(m_printer, 2) : nullptr;
    if (!factory) badAllocation("ComponentFactoryIF");
    if (!m_delegate && !(m_delegate = new (std::nothrow) UpdateDelegate(this))) badAllocation("UpdateDelegateIF");
    if (!m_gui && !(m_gui = factory->createGui(m_sheetMetaData, m_delegate))) badAllocation("GuiIF");
    return m_gui->addPages(isDevice, comPropSheet, comPropSheetFunction);
  } catch (...) {
    return false;
  }
}

// A positive report writes the settings at once, and a negative one just marks the sheet as
// cancelled. Neither flag is reset here, so a cancel that follows an Apply leaves both set, which
// finishSheet takes into account.
void PropertySheets::onGuiResult(bool result, LPARAM, LPARAM) {
  if (!result) {
    m_cancelled = true;
    return;
  }
  m_applied = true;
  applySettings();
  if (m_kind == kDevice && m_printer) {
    // Level 7 with DSPRINT_UPDATE asks the spooler to bring the printer's directory service entry
    // up to date with the new device settings.
    PRINTER_INFO_7W info{nullptr, DSPRINT_UPDATE};
    SetPrinterW(m_printer->get(), 7, reinterpret_cast<LPBYTE>(&info), 0);
  }
}

// prepare enables every stream for reading; here the kind of sheet narrows them for writing. A
// device sheet writes the registry stream alone, a document sheet the job code and plug-in streams
// but never the registry.
bool PropertySheets::applySettings() {
  try {
    if (!m_sheetMetaData || !m_sheetValidation) return false;
    if (m_kind == kDevice) {
      m_sheetValidation->enableRegistoryStream();
      m_sheetValidation->disableJobcodeStream();
      m_sheetValidation->disablePluginStream();
    } else {
      m_sheetValidation->disableRegistoryStream();
      m_sheetValidation->enableJobcodeStream();
      m_sheetValidation->enablePluginStream();
    }
    return m_sheetValidation->serialize();
  } catch (...) {
    return false;
  }
}

bool PropertySheets::applyUnlessCancelled() { return m_cancelled ? true : applySettings(); }

// Must run before releaseGui, because a missing GUI counts as one that reports cancels. With such
// a GUI, closing without any report gives true and writes the settings here. A cancel alone gives
// false and writes nothing. Apply and then cancel gives true, but applyUnlessCancelled skips the
// write, so what Apply wrote stands.
bool PropertySheets::finishSheet() {
  // Pages that never report a cancel (the built-in item page) count as
  // saved only when they reported Apply; they were written then.
  const bool reportsCancel = !m_gui || m_gui->reportsCancel();
  const bool result = m_applied || (reportsCancel && !m_cancelled);
  if (result && reportsCancel) applyUnlessCancelled();
  return result;
}

// The GUI holds the delegate, so it goes first. The cleared pointers let the destructor call this
// again after the destroy sequence.
bool PropertySheets::releaseGui() {
  delete m_gui;
  m_gui = nullptr;
  delete m_delegate;
  m_delegate = nullptr;
  return true;
}

// Frees the sheet's pair; the conversion pair stays until the destructor. A device sheet then
// mirrors its settings, and an exception from that does not change the result.
bool PropertySheets::releaseInterfaces() {
  try {
    delete m_sheetValidation;
    m_sheetValidation = nullptr;
    delete m_sheetMetaData;
    m_sheetMetaData = nullptr;
    if (m_kind == kDevice) {
      try {
        MirrorDeviceSettings(m_lock, m_printer);
      } catch (...) {
      }
    }
    return true;
  } catch (...) {
    return false;
  }
}

// Failure is an exception, not a false return, so callers may use the objects straight away.
// Without `withValidation` just the metadata is made, which is enough to read the printer's
// devmode.
bool PropertySheets::makeConversionInterfaces(bool withValidation) {
  if (!m_conversionMetaData && !(m_conversionMetaData = makeMetaData(1))) badAllocation("MetaDataIF");
  if (withValidation && !m_conversionValidation && !(m_conversionValidation = makeValidation(1, m_conversionMetaData)))
    badAllocation("ValidationIF");
  return true;
}

// The two buffer bits of `mode` choose the work: none asks for the size, the input bit alone does
// nothing, the output bit alone gives the printer's devmode, and both convert the input. For
// example, mode 14 (8 + 4 + 2) is reduced to 10, which is both bits. `result` is written in the
// size case alone, so the caller must set it beforehand.
bool PropertySheets::mergeDevmode(const DrvDevmode_S* input, DrvDevmode_S* output, DWORD* outputSize, DWORD mode,
                                  LONG* result) {
  try {
    if (outputSize) *outputSize = kDrvDevmodeSize;
    const DWORD buffers = mode & (DM_IN_BUFFER | DM_OUT_BUFFER);
    if (buffers == 0) {
      if (result) *result = static_cast<LONG>(kDrvDevmodeSize);
      return true;
    }
    if (buffers == DM_IN_BUFFER) return true;
    if (!output) return false;
    if (buffers == DM_OUT_BUFFER) {
      makeConversionInterfaces(false);
      DeviceDBIF* device = m_conversionMetaData->getDeviceDB();
      if (!device) return false;
      // The printer's stored devmode is preferred. The validation object is made only when that
      // cannot be read and the model's defaults have to be built.
      if (device->getPrinterDevmode(output)) return true;
      makeConversionInterfaces(true);
      m_conversionValidation->disablePluginStream();
      return m_conversionValidation->resetToDefault(output);
    }
    // Both sums are taken before the conversion, so they describe the input even if a caller
    // passes one buffer as input and output. A null input is never looked up or remembered, and
    // goes to convert each time.
    const uint32_t publicSum = input ? ComputePublicDevmodeChecksum(&input->dmPublic) : 0;
    const uint32_t privateSum = input ? ComputePrivateDevmodeChecksum(&input->dmPublic) : 0;
    if (findConvertedDevmode(input, output, publicSum, privateSum)) return true;
    makeConversionInterfaces(true);
    m_conversionValidation->disablePluginStream();
    ++m_conversions;
    const bool converted = m_conversionValidation->convert(input, output);
    if (converted) rememberConvertedDevmode(input, output, publicSum, privateSum);
    return converted;
  } catch (...) {
    return false;
  }
}

bool PropertySheets::findConvertedDevmode(const DrvDevmode_S* input, DrvDevmode_S* output, uint32_t publicSum,
                                          uint32_t privateSum) const {
  if (!input || !output || !m_cache) return false;
  for (uint32_t i = 0; i < m_cacheUsed; ++i) {
    const CacheEntry& entry = (*m_cache)[i];
    // Both sums must match, so a change in either the public or the private part of a devmode
    // leads to a new conversion.
    if (entry.publicSum != publicSum || entry.privateSum != privateSum || !entry.devmode) continue;
    std::memcpy(output, entry.devmode.get(), kDrvDevmodeSize);
    return true;
  }
  return false;
}

bool PropertySheets::rememberConvertedDevmode(const DrvDevmode_S* input, const DrvDevmode_S* output, uint32_t publicSum,
                                              uint32_t privateSum) {
  if (!input || !output) return false;
  if (!m_cache) m_cache = std::make_unique<std::array<CacheEntry, kCacheEntries>>();
  // Once the entries are used up, later conversions still succeed but are done anew each time.
  if (m_cacheUsed >= kCacheEntries) return false;  // entries are never replaced
  CacheEntry& entry = (*m_cache)[m_cacheUsed];
  entry.publicSum = publicSum;
  entry.privateSum = privateSum;
  if (!entry.devmode) entry.devmode = std::make_unique<DrvDevmode_S>();
  std::memcpy(entry.devmode.get(), output, kDrvDevmodeSize);
  // Counted last, so an entry whose allocation throws is not seen by the lookup and is filled by
  // the next call.
  ++m_cacheUsed;
  return true;
}

// ---- the thread's cache ----

std::unique_ptr<ThreadLocalStorage> ThreadLocalStorage::create() {
  const DWORD index = TlsAlloc();
  if (index == TLS_OUT_OF_INDEXES) return nullptr;
  return std::unique_ptr<ThreadLocalStorage>(new ThreadLocalStorage(index));
}

// TlsFree gives back the index but not what the threads stored under it. Each thread's cache has
// to be freed by releaseThreadValue on that thread beforehand.
ThreadLocalStorage::~ThreadLocalStorage() { TlsFree(m_index); }

// Makes the calling thread's cache on first use. Null when it cannot be allocated or stored;
// devmodeCall then works without a cache.
SheetCache* ThreadLocalStorage::getSheetCache() {
  auto* cache = static_cast<SheetCache*>(TlsGetValue(m_index));
  if (cache) return cache;
  cache = new (std::nothrow) SheetCache;
  if (!cache) return nullptr;
  if (!TlsSetValue(m_index, cache)) {
    delete cache;
    return nullptr;
  }
  return cache;
}

void ThreadLocalStorage::clearSheetCache() {
  auto* cache = static_cast<SheetCache*>(TlsGetValue(m_index));
  if (!cache) return;
  // The sheets keep a bare pointer to the printer object, so they are deleted before it. The
  // SheetCache itself stays in its slot, ready to be filled again.
  delete cache->sheets;
  cache->sheets = nullptr;
  delete cache->printer;
  cache->printer = nullptr;
  cache->printerName.clear();
}

// Works on the calling thread's value alone. False when that thread has no cache, which makes a
// second call harmless.
bool ThreadLocalStorage::releaseThreadValue() {
  auto* cache = static_cast<SheetCache*>(TlsGetValue(m_index));
  if (!cache) return false;
  clearSheetCache();
  delete cache;
  return TlsSetValue(m_index, nullptr) != FALSE;
}

// A handle takes precedence over the name, and `mode` matters only when the printer is opened by
// name. Null when there is neither.
std::unique_ptr<PrinterHandle> CreateNamedPrinterHandle(const char16_t* name, HANDLE handle, int32_t mode) {
  if (handle) return PrinterHandle::wrap(handle);
  if (!name || !*name) return nullptr;
  return PrinterHandle::create(name, mode);
}

// ---- the exports ----

namespace {

// A null name becomes an empty one, so the cache comparison treats the two alike.
std::u16string nameOf(const char16_t* name) { return name ? std::u16string(name) : std::u16string(); }

// The destroy sequence of both sheets.
LONG destroySheet(PROPSHEETUI_INFO* info) {
  auto* data = reinterpret_cast<PropSheetUserData_S*>(info->UserData);
  if (!data) return -1;
  bool ok = false;
  if (data->printer && data->sheets) {
    // The outcome is settled while the pages still exist. It is then given both to `info` and to
    // the parent sheet, and the GUI goes before the interfaces it was created with.
    const bool result = data->sheets->finishSheet();
    info->Result = result ? 1 : 0;
    if (info->pfnComPropSheet) info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_SET_RESULT, 0, result ? 1 : 0);
    data->sheets->releaseGui();
    ok = data->sheets->releaseInterfaces();
  }
  delete data->sheets;
  delete data->printer;
  delete data;
  // Cleared so that a further destroy call finds no state and returns -1 instead of deleting
  // twice.
  info->UserData = 0;
  return ok ? 1 : -1;
}

// REASON_INIT of both sheets: the sheet is prepared, its pages added and
// its state left in UserData.
LONG initSheet(const SheetContext& context, PROPSHEETUI_INFO* info, const char16_t* printerName, HANDLE handle,
               int32_t kind, const DrvDevmode_S* input, DrvDevmode_S* output) {
  std::unique_ptr<PrinterHandle> printer =
      CreateNamedPrinterHandle(printerName, handle, kind == PropertySheets::kDevice ? 1 : 0);
  if (!printer) badAllocation("PrinterHandle");
  auto sheets = std::make_unique<PropertySheets>(context.lock, context.factories, printer.get(), kind);
  const bool isDevice = kind == PropertySheets::kDevice;
  if (!sheets->prepare(input, output) || !sheets->createPages(isDevice, info->hComPropSheet, info->pfnComPropSheet))
    return -1;  // the sheet goes first (it releases its pages' session), then the printer
  // The state block gets bare pointers while the smart pointers still own the objects. Ownership
  // is let go only after the allocation has succeeded, so a failure there still frees both.
  auto* data = new (std::nothrow) PropSheetUserData_S{printer.get(), sheets.get()};
  if (!data) badAllocation("PropSheetUserData_S");
  printer.release();
  sheets.release();
  info->UserData = reinterpret_cast<ULONG_PTR>(data);
  return 1;
}

// Whether the thread's cached objects answer a call: they serve every call
// for their printer name, whatever handle it brings. Objects around a
// caller's handle do not serve a call that brings none, since that handle
// may be closed by now.
bool cacheServes(const SheetCache& cache, const DOCUMENTPROPERTYHEADER& header) {
  if (!cache.sheets || !cache.printer) return false;
  if (cache.printerName != nameOf(header.pszPrinterName)) return false;
  return header.hPrinter || cache.printer->openName();
}

// A cached printer object that wraps a caller's handle takes the handle of
// the present call; one that opens the printer itself keeps its own.
void followCallersHandle(PrinterHandle& printer, HANDLE handle) {
  if (handle && !printer.openName() && printer.get() != handle) printer.borrow(handle);
}

LONG devmodeCall(const SheetContext& context, DOCUMENTPROPERTYHEADER& header) {
  const auto* input = reinterpret_cast<const DrvDevmode_S*>(header.pdmIn);
  auto* output = reinterpret_cast<DrvDevmode_S*>(header.pdmOut);
  // Stays 1 for each successful merge other than a size query, which puts the devmode size here.
  LONG result = 1;
  SheetCache* cache = context.threads ? context.threads->getSheetCache() : nullptr;
  if (cache && cacheServes(*cache, header)) {
    followCallersHandle(*cache->printer, header.hPrinter);
    return cache->sheets->mergeDevmode(input, output, &header.cbOut, header.fMode, &result) ? result : -1;
  }
  std::unique_ptr<PrinterHandle> printer = CreateNamedPrinterHandle(header.pszPrinterName, header.hPrinter, 0);
  if (!printer) badAllocation("PrinterHandle");
  auto sheets =
      std::make_unique<PropertySheets>(context.lock, context.factories, printer.get(), PropertySheets::kDocument);
  // The new objects are kept for the thread even when this merge fails, since the next call may
  // bring a devmode that does convert.
  const bool merged = sheets->mergeDevmode(input, output, &header.cbOut, header.fMode, &result);
  if (cache) {
    // The previous printer's objects are freed before their pointers are overwritten.
    context.threads->clearSheetCache();
    cache->sheets = sheets.release();
    cache->printer = printer.release();
    cache->printerName = nameOf(header.pszPrinterName);
  } else {
    // Explicit because of the order: by declaration order the sheets would go first too, and they
    // must, as they point to the printer object.
    sheets.reset();
    printer.reset();
  }
  return merged ? result : -1;
}

}  // namespace

LONG HandleDocumentPropertySheets(const SheetContext& context, PROPSHEETUI_INFO* info, LPARAM lParam) {
  auto* header = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(info ? info->lParamInit : lParam);
  if (!header) badAllocation("DOCUMENTPROPERTYHEADER");
  // Mode 0 is a size query, answered before any printer is opened and without touching the
  // thread's cache, whether or not there is an `info`.
  if (header->fMode == 0) {
    header->cbOut = kDrvDevmodeSize;
    return static_cast<LONG>(kDrvDevmodeSize);
  }
  if (!info) return devmodeCall(context, *header);
  // A sheet with a user interface ends the thread's devmode-call objects.
  if (context.threads) context.threads->clearSheetCache();
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT:
      header->cbOut = kDrvDevmodeSize;
      return initSheet(context, info, header->pszPrinterName, header->hPrinter, PropertySheets::kDocument,
                       reinterpret_cast<const DrvDevmode_S*>(header->pdmIn),
                       reinterpret_cast<DrvDevmode_S*>(header->pdmOut));
    case PROPSHEETUI_REASON_GET_INFO_HEADER:
    case PROPSHEETUI_REASON_SET_RESULT:
    case PROPSHEETUI_REASON_GET_ICON:
      return 1;
    case PROPSHEETUI_REASON_DESTROY:
      return destroySheet(info);
    default:
      return -1;
  }
}

// Has no devmode buffers to pass on, so the sheet is prepared with null for both. Unlike the
// document entry it serves no call without `info`, and it leaves the thread's cache as it is.
LONG HandleDevicePropertySheets(const SheetContext& context, PROPSHEETUI_INFO* info, LPARAM lParam) {
  auto* header = reinterpret_cast<DEVICEPROPERTYHEADER*>(info ? info->lParamInit : lParam);
  if (!header) badAllocation("DEVICEPROPERTYHEADER");
  if (!info) return -1;
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT:
      return initSheet(context, info, header->pszPrinterName, header->hPrinter, PropertySheets::kDevice, nullptr,
                       nullptr);
    case PROPSHEETUI_REASON_GET_INFO_HEADER:
    case PROPSHEETUI_REASON_SET_RESULT:
    case PROPSHEETUI_REASON_GET_ICON:
      return 1;
    case PROPSHEETUI_REASON_DESTROY:
      return destroySheet(info);
    default:
      return -1;
  }
}
