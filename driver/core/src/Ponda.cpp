#include "Ponda.h"

#include <zlib.h>

#include <new>

#include "BoundDll.h"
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

// Reads data through a pop-up call asked twice, for the size and then for
// the copy; data stays as it was when there is none. A store another process
// changed between the two calls copies nothing: it is asked again, as often
// as kSizedReads allows, and gives no data when it keeps changing (a settings
// read must never take a changing store for an empty one while one read
// more finds it). Failure wipes data.
constexpr int kSizedReads = 4;

template <class Call>
bool readSized(Call call, std::vector<BYTE>& data) {
  int32_t result = 0;
  for (int round = 0; round < kSizedReads; ++round) {
    uint32_t size = 0;
    result = call(nullptr, 0u, &size);
    if (result != 1 || size == 0) break;
    data.resize(size);
    result = call(data.data(), size, &size);
    if (result != 1 || size == data.size()) break;
    wipe(data);
    result = 0;
  }
  if (result != 1) wipe(data);
  return result == 1;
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
  bound_.createTesPon = library.function<PON_CreateTesPonFn>("PON_CreateTesPon");
  bound_.releaseTesPon = library.function<PON_ReleaseTesPonFn>("PON_ReleaseTesPon");
  bound_.getData = library.function<PON_GetDataFn>("PON_GetData");
  bound_.setData = library.function<PON_SetDataFn>("PON_SetData");
  bound_.isNeededPopup = library.function<PON_IsNeededPopupFn>("PON_IsNeededPopup");
  bound_.popupDialog = library.function<PON_PopupDialogFn>("PON_PopupDialog");
  bound_.getCodeData = library.function<PON_GetCodeDataFn>("PON_GetCodeData");
  bound_.getPopupResult = library.function<PON_GetPopupResultFn>("PON_GetPopupResult");
  const Bound& b = bound_;
  return b.createTesPon && b.releaseTesPon && b.getData && b.setData && b.isNeededPopup && b.popupDialog &&
         b.getCodeData && b.getPopupResult;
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
    bound_.pon = bound_.createTesPon(printer_, driverName_.c_str(), directory.c_str());
    if (!bound_.pon) {
      unload();  // kept as an object whose every operation fails
      return true;
    }
    // Loaded at every job's start and for every job-code read or write: a
    // library that bound stays loaded after its first load.
    library_->keep();
    return true;
  } catch (...) {
    unload();
    return false;
  }
}

void Ponda::unload() {
  unloadBound(library_, bound_, [this] {
    if (bound_.pon && bound_.releaseTesPon) bound_.releaseTesPon(bound_.pon);
  });
}

bool Ponda::getData(uint32_t kind, std::vector<BYTE>& data) {
  if (!bound_.pon) return false;
  try {
    return readSized(
        [&](BYTE* buffer, uint32_t bufferSize, uint32_t* size) {
          return bound_.getData(bound_.pon, kind, buffer, bufferSize, size);
        },
        data);
  } catch (...) {
    return false;
  }
}

bool Ponda::setData(uint32_t kind, const std::vector<BYTE>& data) {
  if (!bound_.pon) return false;
  try {
    return bound_.setData(bound_.pon, kind, data.data(), static_cast<uint32_t>(data.size())) == 1;
  } catch (...) {
    return false;
  }
}

bool Ponda::getFactoryData(std::vector<BYTE>& data) { return getData(ponda::kFactoryData, data); }
bool Ponda::getCurrentData(std::vector<BYTE>& data) { return getData(ponda::kCurrentData, data); }
bool Ponda::setFactoryData(const std::vector<BYTE>& data) { return setData(ponda::kFactoryData, data); }
bool Ponda::setCurrentData(const std::vector<BYTE>& data) { return setData(ponda::kCurrentData, data); }

bool Ponda::isNeededPopup(MetaDataIF* metaData) {
  if (!bound_.pon || !metaData) return false;
  try {
    return bound_.isNeededPopup(bound_.pon, metaData) == 1;
  } catch (...) {
    return false;
  }
}

void Ponda::popupDialog(const std::u16string& text) {
  if (!bound_.pon) return;
  try {
    bound_.popupDialog(bound_.pon, text.c_str());
  } catch (...) {
  }
}

bool Ponda::loadCodeData(const std::u16string& item) {
  // The cache holds one item's data; asking for another item asks again, so
  // one item never answers with another's codes.
  if (!codeData_.empty() && codeItem_ == item) return true;
  wipe(codeData_);
  codeItem_ = item;
  if (!bound_.pon) return false;
  try {
    return readSized(
        [&](BYTE* buffer, uint32_t bufferSize, uint32_t* size) {
          return bound_.getCodeData(bound_.pon, item.c_str(), buffer, bufferSize, size);
        },
        codeData_);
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
  if (!bound_.pon || item.empty()) return false;
  try {
    return bound_.getPopupResult(bound_.pon, item.c_str(), first, second) == 1;
  } catch (...) {
    return false;
  }
}
