/*
 * Wraps one object of the capabilities library behind a handle that is created at the first call
 * needing it. The library reaches the printer's stored data, names and port text through callbacks
 * that receive a pointer to this object's context_. The feature, option and attribute lists and
 * the model name are cached here and stay owned by this object until releaseAll, which the
 * destructor and doUpdateNow call. Setting a custom paper size in one unit also sets its
 * counterpart in the other.
 */
#include "CapsDB.h"

#include <cmath>
#include <cstring>
#include <new>

#include "PortCommunity.h"
#include "PrinterHandle.h"
#include "RegistoryAccess.h"
#include "StringUtil.h"
#include "UserIdentity.h"

namespace {

const char16_t kBaseKey[] = u"PrinterDriverData";
// The library's own data goes through the callbacks under this scope; the model name is kept apart
// under the common scope.
const char16_t kCapsScope[] = u"capsdb_scope";
const char16_t kCommonScope[] = u"common_scope";
const char16_t kModelValue[] = u"PrinterModelName";

using Context = CapsDB::CallbackContext;

// Answers 1 when stored and 0 otherwise; empty data is refused rather than written.
int32_t writeCallback(void* context, const char16_t* name, const void* data, uint32_t count) {
  auto* c = static_cast<Context*>(context);
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (!c || !name || !bytes || count == 0) return 0;
  RegistoryAccess registry(c->printer, nullptr, kBaseKey);
  return registry.setBinaryData(name, bytes, count, kCapsScope) ? 1 : 0;
}

int32_t readCallback(void* context, const char16_t* name, void* data, uint32_t size, uint32_t* needed) {
  auto* c = static_cast<Context*>(context);
  auto* buffer = static_cast<uint8_t*>(data);
  if (!c || !name || !needed) return 0;
  RegistoryAccess registry(c->printer, nullptr, kBaseKey);
  DWORD need = 0;
  const bool ok = registry.getBinaryRaw(name, buffer, size, &need, kCapsScope);
  *needed = need;
  return ok ? 1 : 0;
}

// The name callbacks return new[] copies, which the library hands back through freeCallback. An
// empty name arrives as null, because DuplicateWideString makes no copy of empty text.
char16_t* driverNameCallback(void* context) {
  auto* c = static_cast<Context*>(context);
  if (!c || !c->printer) return nullptr;
  return DuplicateWideString(c->printer->getDriverName().c_str());
}

char16_t* printerNameCallback(void* context) {
  auto* c = static_cast<Context*>(context);
  if (!c || !c->printer) return nullptr;
  return DuplicateWideString(c->printer->getPrinterName().c_str());
}

char16_t* portInfoCallback(void* context) {
  auto* c = static_cast<Context*>(context);
  if (!c) return nullptr;
  return DuplicateWideString(GetPortCommunity(c->printer, c->lock).c_str());
}

// Must stay delete[] to match the new[] in DuplicateWideString.
void freeCallback(char16_t* text) { delete[] text; }

// A whole decimal integer with an optional sign; false otherwise.
bool wholeNumber(const std::u16string& text, int64_t& value) {
  size_t i = (!text.empty() && (text[0] == u'-' || text[0] == u'+')) ? 1 : 0;
  // Refuses empty text, a lone sign and more than 18 digits, which keeps ParseInt64 within 64
  // bits.
  if (i == text.size() || text.size() - i > 18) return false;
  for (size_t k = i; k < text.size(); ++k)
    if (text[k] < u'0' || text[k] > u'9') return false;
  value = ParseInt64(text);
  return true;
}

}  // namespace

// Null for null or empty text and when memory runs out. The caller frees the copy with delete[].
char16_t* DuplicateWideString(const char16_t* text) {
  if (!text || !*text) return nullptr;
  const size_t n = WideLength(text);
  // The trailing () zeroes the array, so the terminator is in place although only n units are
  // copied.
  char16_t* copy = new (std::nothrow) char16_t[n + 1]();
  if (copy) std::memcpy(copy, text, n * sizeof(char16_t));
  return copy;
}

// Loads nothing yet. With a null dll the object makes its own library binding in open; a given one
// is borrowed and must outlive this object.
CapsDB::CapsDB(HMODULE module, CriticalSection* lock, PrinterHandle* printer, CapsDBDll* dll, int32_t flag,
               void* pluginFolder)
    : module_(module),
      lock_(lock),
      printer_(printer),
      dll_(dll),
      pluginFolder_(pluginFolder),
      flag_(flag),
      ownsDll_(dll == nullptr),
      context_{lock, printer} {}

CapsDB::~CapsDB() {
  try {
    // The cached lists and name go first: releasing them needs the handle, and releaseAll does
    // nothing without one.
    releaseAll();
    if (handle_ && dll_) dll_->releaseObject(handle_);
    handle_ = nullptr;
  } catch (...) {
  }
}

// Does nothing once a handle exists. A failure is not remembered, so the next call tries again,
// reusing a library binding that was already made.
bool CapsDB::open() {
  try {
    if (handle_) return true;
    if (ownsDll_ && !ownDll_) {
      ownDll_ = CreateCapsDBDll(module_);
      dll_ = ownDll_.get();
    }
    if (!dll_) return false;
    std::u16string model;
    {
      RegistoryAccess registry(printer_, lock_, kBaseKey);
      // The result is ignored on purpose of the flow below: without a stored name, model stays
      // empty and the object is still created.
      registry.getString(kModelValue, model, kCommonScope);
    }
    // Only a printer whose mode() is 1 gets a write callback; otherwise the library receives null
    // and cannot store through this object.
    std::unique_ptr<CDB_DataAccess_S> data(
        new CDB_DataAccess_S{&context_, readCallback, printer_ && printer_->mode() == 1 ? writeCallback : nullptr});
    std::unique_ptr<CDB_PrinterInfoAccess_S> info(new CDB_PrinterInfoAccess_S{
        &context_, driverNameCallback, printerNameCallback, portInfoCallback, freeCallback});
    const std::u16string user = GetInteractiveUserName();
    // pluginFolder_ is a void pointer, so the cast is valid only if the constructor was given a
    // PluginIF pointer converted to void*.
    handle_ = dll_->createObject(model.c_str(), data.get(), info.get(), user.c_str(), flag_, 0,
                                 static_cast<PluginIF*>(pluginFolder_));
    return handle_ != nullptr;
  } catch (...) {
    return false;
  }
}

// Fetches the list once and then returns the same pointer. A null result is not kept, so the next
// call asks the library again.
CdbNameRecord* CapsDB::cachedList(CdbNameRecord*& cache, CapsDBDll::NameListFn fn) {
  if (cache) return cache;
  if (!open()) return nullptr;
  cache = fn(handle_);
  return cache;
}

// Not cached, unlike the three lists below, so releaseAll does not release this one.
CdbNameRecord* CapsDB::getExtendDLLFileNameList() { return open() ? dll_->getExtendDLLFileNameList(handle_) : nullptr; }
// open() has to run before the function pointer is read, because dll_ may be null until then.
CdbNameRecord* CapsDB::getFeatureNameList() {
  return open() ? cachedList(features_, dll_->getFeatureNameList) : nullptr;
}
CdbNameRecord* CapsDB::getOptionNameList() { return open() ? cachedList(options_, dll_->getOptionNameList) : nullptr; }
CdbNameRecord* CapsDB::getAttributeNameList() {
  return open() ? cachedList(attributes_, dll_->getAttributeNameList) : nullptr;
}
char16_t* CapsDB::getItemCurrentValue(const char16_t* name) {
  return open() ? dll_->getItemCurrentValue(handle_, name) : nullptr;
}
CdbItemRecord* CapsDB::getItem(const char16_t* name) { return open() ? dll_->getItem(handle_, name) : nullptr; }
CdbItemStaticInfoRecord* CapsDB::getItemStaticInfo(const char16_t* name) {
  return open() ? dll_->getItemStaticInfo(handle_, name) : nullptr;
}
CdbDataItemRecord* CapsDB::getDataItemList(const char16_t* name) {
  return open() ? dll_->getDataItemList(handle_, name) : nullptr;
}
bool CapsDB::releaseStream(char16_t* text) {
  if (!open()) return false;
  dll_->releaseStream(text);
  return true;
}
bool CapsDB::releaseList(void* list) {
  if (!open()) return false;
  dll_->releaseList(list);
  return true;
}

// True only when the library answers 1. For the four custom paper items the answer is that of the
// write to the counterpart in the other unit, not to the named item.
bool CapsDB::setItemCurrentValue(const char16_t* name, const char16_t* value, uint32_t flag) {
  if (!open() || !name || !value) return false;
  const std::u16string n(name);
  if (n == u"custompapersize_width_inch" || n == u"custompapersize_length_inch" || n == u"custompapersize_width_mm" ||
      n == u"custompapersize_length_mm")
    return setCustomPaperSize(n, value, flag) == 1;
  return dll_->setItemCurrentValue(handle_, name, value, flag) == 1;
}

int32_t CapsDB::setCustomPaperSize(const std::u16string& name, const char16_t* value, uint32_t flag) {
  try {
    const bool inch = EndsWith(name, u"_inch");
    const std::u16string dimension = name.find(u"width") != std::u16string::npos ? u"width" : u"length";
    // The named item is written first and its result ignored; text that is no whole number then
    // ends the call with 0 and leaves the counterpart as it was.
    dll_->setItemCurrentValue(handle_, name.c_str(), value, flag);
    int64_t number = 0;
    if (!wholeNumber(value, number)) return 0;
    // An inch value of 850 becomes 850 * 254 / 100 = 2159 in the mm item, and 2159 gives 850 back.
    const double scaled = inch ? double(number) * 254.0 / 100.0 : double(number) * 100.0 / 254.0;
    // Rounds half away from zero: 2100 mm units give 826.77, plus 0.5 is 827.27, truncated to 827.
    double rounded = std::trunc(scaled >= 0 ? scaled + 0.5 : scaled - 0.5);
    // Beyond the 32-bit range the clamp below decides; keep the conversion defined.
    if (rounded > INT32_MAX) rounded = INT32_MAX;
    if (rounded < INT32_MIN) rounded = INT32_MIN;
    const std::u16string twin = u"custompapersize_" + dimension + (inch ? u"_mm" : u"_inch");
    const int32_t clamped = clampToItemRange(twin, static_cast<int32_t>(rounded));
    return dll_->setItemCurrentValue(handle_, twin.c_str(), FormatInt(clamped).c_str(), flag);
  } catch (...) {
    return 0;
  }
}

// Brings the number into the item's minValue..maxValue. The answer is 0 when the item is missing
// or is not a range.
int32_t CapsDB::clampToItemRange(const std::u16string& item, int32_t number) {
  CdbItemRecord* record = getItem(item.c_str());
  int32_t result = 0;
  if (record && record->kind && std::u16string(record->kind) == u"range" && record->kindRecord) {
    const auto* r = static_cast<const CdbRangeRecord*>(record->kindRecord);
    result = number < r->minValue ? r->minValue : (number > r->maxValue ? r->maxValue : number);
  }
  // Released only now because r points into the record; result is already a plain number.
  if (record) releaseList(record);
  return result;
}

// The library may lack this entry point, which gives false. True means only that the call was
// made, not that the values were accepted.
bool CapsDB::setMultiItemCurrentValue(const char16_t* text) {
  if (!open() || !dll_->setMultiItemCurrentValue) return false;
  dll_->setMultiItemCurrentValue(handle_, text);
  return true;
}

bool CapsDB::resetItemCurrentValue(const char16_t* name) {
  if (!open()) return false;
  dll_->resetItemCurrentValue(handle_, name);
  return true;
}

bool CapsDB::resetMultiItemCurrentValue(const char16_t* text) {
  if (!open() || !dll_->resetMultiItemCurrentValue) return false;
  dll_->resetMultiItemCurrentValue(handle_, text);
  return true;
}

// Pointers handed out earlier by the list getters and getModelName are invalid afterwards. The
// handle stays, and clearing each pointer makes the next getter fetch afresh instead of returning
// released memory.
void CapsDB::releaseAll() {
  if (!handle_ || !dll_) return;
  for (CdbNameRecord** list : {&features_, &options_, &attributes_}) {
    if (*list) dll_->releaseList(*list);
    *list = nullptr;
  }
  if (modelName_) dll_->releaseStream(modelName_);
  modelName_ = nullptr;
}

// Answers 6 when there is no handle, otherwise the library's status. The caches are renewed
// whatever that status is.
uint32_t CapsDB::doUpdateNow() {
  if (!open()) return 6;
  if (modelName_) dll_->releaseStream(modelName_);
  modelName_ = nullptr;
  const uint32_t status = static_cast<uint32_t>(dll_->doUpdateNow(handle_));
  // The lists may predate the update, so they are dropped before the three getters fill the caches
  // again.
  releaseAll();
  getFeatureNameList();
  getOptionNameList();
  getAttributeNameList();
  if (const char16_t* model = getModelName()) {
    RegistoryAccess registry(printer_, nullptr, kBaseKey);
    // Saved under the value that open() reads, so a later object is created with this model name.
    // A null name leaves the stored one alone.
    registry.setPrinterDataValue(kModelValue, model, kCommonScope);
  }
  return status;
}

// The text belongs to this object, so callers must not release it; it lasts until doUpdateNow or
// destruction.
const char16_t* CapsDB::getModelName() {
  if (modelName_) return modelName_;
  if (!open()) return nullptr;
  modelName_ = dll_->getModelName(handle_);
  return modelName_;
}

// Does not open the library, so a non-null result says nothing about whether it can be loaded. A
// null dll is allowed, unlike the other three pointers checked here.
std::unique_ptr<CapsDB> CreateCapsDB(HMODULE module, CriticalSection* lock, PrinterHandle* printer, CapsDBDll* dll,
                                     int32_t flag, void* pluginFolder) {
  try {
    if (!module || !lock || !printer) return nullptr;
    return std::unique_ptr<CapsDB>(new CapsDB(module, lock, printer, dll, flag, pluginFolder));
  } catch (...) {
    return nullptr;
  }
}
