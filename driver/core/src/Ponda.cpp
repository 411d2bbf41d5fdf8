#include "Ponda.h"

#include <zlib.h>

#include <new>

#include "JsonHelper.h"
#include "MakeShared.h"
#include "ModuleConfig.h"
#include "RegistoryAccess.h"

namespace {

// Code data larger than this is not believed (a corrupt length prefix).
constexpr uint32_t kMaxUnpackedCodeData = 16u << 20;

void wipe(std::vector<BYTE>& bytes) {
  volatile BYTE* p = bytes.data();
  for (size_t i = 0; i < bytes.size(); ++i) p[i] = 0;
  bytes.clear();
}

// The value of key in a packed settings stream (a 32-bit little-endian
// length, then zlib data of a JSON object of string members).
bool readPackedStreamValue(const std::vector<BYTE>& blob, const std::u16string& key, std::u16string& value) {
  if (blob.size() <= 4) return false;
  const uint32_t length = blob[0] | blob[1] << 8 | blob[2] << 16 | static_cast<uint32_t>(blob[3]) << 24;
  if (length == 0 || length > kMaxUnpackedCodeData) return false;
  std::vector<BYTE> text(length);
  uLongf size = length;
  int status = uncompress(text.data(), &size, blob.data() + 4, static_cast<uLong>(blob.size() - 4));
  bool found = false;
  if (status == Z_OK && size == length) {
    std::unique_ptr<JsonHelper> document = JsonHelper::createFromBytes(text, u"");
    if (document && document->root().isObject()) {
      for (const std::u16string& name : JsonGetMemberNamesAt(document->root(), u"."))
        if (name == key) found = true;
      if (found) value = JsonGetMemberString(document->root(), key);
    }
  }
  wipe(text);
  return found;
}

}  // namespace

std::unique_ptr<Ponda> CreatePonda(HMODULE module, CriticalSection* lock, PrinterHandle* printer,
                                   const std::u16string& driverName, const std::u16string& printerName) {
  if (!module || !printer || driverName.empty() || printerName.empty()) return nullptr;
  std::unique_ptr<Ponda> ponda(new (std::nothrow) Ponda(module, lock, printer, driverName, printerName));
  if (!ponda) ThrowBadAllocation("Bad Allocation : Ponda.");
  if (!ponda->load()) return nullptr;
  return ponda;
}

Ponda::~Ponda() {
  unload();
  wipe(codeData_);
}

bool Ponda::bindExports() {
  const DllFile& library = *library_;
  createTesPon_ = library.function<PON_CreateTesPonFn>("PON_CreateTesPon");
  releaseTesPon_ = library.function<PON_ReleaseTesPonFn>("PON_ReleaseTesPon");
  getData_ = library.function<PON_GetDataFn>("PON_GetData");
  setData_ = library.function<PON_SetDataFn>("PON_SetData");
  isNeededPopup_ = library.function<PON_IsNeededPopupFn>("PON_IsNeededPopup");
  popupDialog_ = library.function<PON_PopupDialogFn>("PON_PopupDialog");
  getCodeData_ = library.function<PON_GetCodeDataFn>("PON_GetCodeData");
  getPopupResult_ = library.function<PON_GetPopupResultFn>("PON_GetPopupResult");
  return createTesPon_ && releaseTesPon_ && getData_ && setData_ && isNeededPopup_ && popupDialog_ &&
         getCodeData_ && getPopupResult_;
}

bool Ponda::load() {
  try {
    std::u16string path = GetModuleConfigPath(module_, u"Ponda_DllName", u"common_scope");
    if (path.empty()) return false;
    library_ = DllFile::create(path);
    if (!library_) return false;
    if (!bindExports()) {
      unload();
      return false;
    }
    std::u16string directory = ReadPrinterDirectoryName(printer_, lock_);
    pon_ = createTesPon_(printer_, driverName_.c_str(), directory.c_str());
    if (!pon_) unload();  // kept as an object whose every operation fails
    return true;
  } catch (...) {
    unload();
    return false;
  }
}

void Ponda::unload() {
  try {
    if (library_ && pon_ && releaseTesPon_) releaseTesPon_(pon_);
  } catch (...) {
  }
  pon_ = nullptr;
  createTesPon_ = nullptr;
  releaseTesPon_ = nullptr;
  getData_ = nullptr;
  setData_ = nullptr;
  isNeededPopup_ = nullptr;
  popupDialog_ = nullptr;
  getCodeData_ = nullptr;
  getPopupResult_ = nullptr;
  library_.reset();
}

bool Ponda::getData(uint32_t kind, std::vector<BYTE>& data) {
  if (!pon_) return false;
  try {
    uint32_t size = 0;
    int32_t result = getData_(pon_, kind, nullptr, 0, &size);
    if (result == 1 && size != 0) {
      data.resize(size);
      result = getData_(pon_, kind, data.data(), size, &size);
    }
    return result == 1;
  } catch (...) {
    return false;
  }
}

bool Ponda::setData(uint32_t kind, const std::vector<BYTE>& data) {
  if (!pon_) return false;
  try {
    return setData_(pon_, kind, data.data(), static_cast<uint32_t>(data.size())) == 1;
  } catch (...) {
    return false;
  }
}

bool Ponda::getFactoryData(std::vector<BYTE>& data) { return getData(ponda::kFactoryData, data); }
bool Ponda::getCurrentData(std::vector<BYTE>& data) { return getData(ponda::kCurrentData, data); }
bool Ponda::setFactoryData(const std::vector<BYTE>& data) { return setData(ponda::kFactoryData, data); }
bool Ponda::setCurrentData(const std::vector<BYTE>& data) { return setData(ponda::kCurrentData, data); }

bool Ponda::isNeededPopup(MetaDataIF* metaData) {
  if (!pon_ || !metaData) return false;
  try {
    return isNeededPopup_(pon_, metaData) == 1;
  } catch (...) {
    return false;
  }
}

void Ponda::popupDialog(const std::u16string& text) {
  if (!pon_) return;
  try {
    popupDialog_(pon_, text.c_str());
  } catch (...) {
  }
}

bool Ponda::loadCodeData(const std::u16string& item) {
  // The cache holds one item's data; asking for another item asks again, so
  // one item never answers with another's codes.
  if (!codeData_.empty() && codeItem_ == item) return true;
  wipe(codeData_);
  codeItem_ = item;
  if (!pon_) return false;
  try {
    uint32_t size = 0;
    int32_t result = getCodeData_(pon_, item.c_str(), nullptr, 0, &size);
    if (result == 1 && size != 0) {
      codeData_.resize(size);
      result = getCodeData_(pon_, item.c_str(), codeData_.data(), size, &size);
    }
    if (result != 1) wipe(codeData_);
    return result == 1;
  } catch (...) {
    wipe(codeData_);
    return false;
  }
}

bool Ponda::getCodeData(const std::u16string& item, std::vector<BYTE>& data) {
  try {
    loadCodeData(item);
    if (codeData_.empty()) return false;
    data = codeData_;
    return true;
  } catch (...) {
    return false;
  }
}

bool Ponda::getCodeValue(const std::u16string& item, const std::u16string& key, std::u16string& value) {
  if (key.empty()) return false;
  try {
    loadCodeData(item);
    if (codeData_.empty()) return false;
    return readPackedStreamValue(codeData_, key, value);
  } catch (...) {
    return false;
  }
}

bool Ponda::getPopupResult(const std::u16string& item, uintptr_t first, uintptr_t second) {
  if (!pon_ || item.empty()) return false;
  try {
    return getPopupResult_(pon_, item.c_str(), first, second) == 1;
  } catch (...) {
    return false;
  }
}
