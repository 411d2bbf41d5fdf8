/*
 * Answers questions about the driver from one of two sources, chosen once in create. With a
 * printer, names come from the spooler and settings from the printer's driver data; without one,
 * names and values come from DriverInfo.json beside the module. The getters test which members are
 * set, so a question put to the source that is not in use yields a default or false.
 */
#include "DriverInfo.h"

#include <new>

#include "CriticalSection.h"
#include "JsonHelper.h"
#include "MakeShared.h"
#include "ModuleConfig.h"
#include "PrinterHandle.h"
#include "RegistoryAccess.h"
#include "StorageFileAccess.h"
#include "StoragePathHelpers.h"
#include "StringUtil.h"
#include "WinSpool.h"

DriverInfo::DriverInfo(CriticalSection* lock, HMODULE module, PrinterHandle* printer)
    : lock_(lock), module_(module), printer_(printer) {}

DriverInfo::~DriverInfo() = default;

std::unique_ptr<DriverInfo> DriverInfo::create(CriticalSection* lock, HMODULE module, PrinterHandle* printer) {
  try {
    std::unique_ptr<DriverInfo> info(new (std::nothrow) DriverInfo(lock, module, printer));
    if (!info) ThrowBadAllocation("Bad Allocation : DriverInfo");
    if (printer) {
      info->spooler_ = WinSpool::create(printer, lock);
      info->printerData_.reset(new (std::nothrow) RegistoryAccess(printer, lock, u"PrinterDriverData"));
      if (!info->printerData_) ThrowBadAllocation("Bad Allocation : RegistoryAccess");
    } else {
      // The JSON helper gets a plain pointer to this storage, so the object keeps it as a member.
      // If no file results, the object is still returned with file_ null.
      info->storage_.reset(new (std::nothrow) FolderStorageFileAccess());
      if (!info->storage_) ThrowBadAllocation("Bad Allocation : StorageFileAccess");
      // The file sits beside the module; a module without a folder has none.
      std::u16string folder = GetModuleFolder(module);
      if (!folder.empty())
        info->file_ = JsonHelper::createFromStorage(info->storage_.get(), folder + u"DriverInfo.json");
    }
    return info;
  } catch (...) {
    return nullptr;
  }
}

// An exception from either source ends as an empty name, the same answer as when there is no
// source.
std::u16string DriverInfo::getDriverName() {
  try {
    if (spooler_) return WinSpoolWrapper::getDriverName(printer_);
    if (file_) return JsonGetStringAt(file_->root(), u".drivername");
  } catch (...) {
  }
  return std::u16string();
}

std::u16string DriverInfo::getPrinterName() {
  try {
    if (spooler_) return WinSpoolWrapper::getPrinterName(printer_);
    if (file_) return JsonGetStringAt(file_->root(), u".printername");
  } catch (...) {
  }
  return std::u16string();
}

std::u16string DriverInfo::getModuleConfigPath(const WCHAR* key, const WCHAR* section) {
  return GetModuleConfigPath(module_, key, section);
}

// With a printer this is a trial write: it stores 1 under UI_WRITABLE_STATE and reports whether
// that worked. Without one it tells whether the JSON file is there.
bool DriverInfo::checkUiWritable() {
  if (printerData_) return printerData_->setInt(u"UI_WRITABLE_STATE", 1, u"");
  return file_ != nullptr;
}

// Without a printer this returns false and leaves value untouched, as do the two getters below.
bool DriverInfo::getPrinterDataInt(const std::u16string& name, int32_t& value, const std::u16string& scope) {
  return printerData_ && printerData_->getInt(name, value, scope);
}

bool DriverInfo::getPrinterDataString(const std::u16string& name, std::u16string& value, const std::u16string& scope) {
  return printerData_ && printerData_->getString(name, value, scope);
}

bool DriverInfo::getPrinterDataStringList(const std::u16string& name, std::vector<std::u16string>& value,
                                          const std::u16string& scope) {
  return printerData_ && printerData_->getStringList(name, value, scope);
}

// Without a file, out keeps what the caller put there.
void DriverInfo::getJsonString(const std::u16string& path, std::u16string& out) {
  if (file_) out = JsonGetStringAt(file_->root(), path);
}

// The result is also 0 when there is no file, so 0 alone does not prove that a value was stored.
int32_t DriverInfo::getJsonInt(const std::u16string& path) { return file_ ? JsonGetIntAt(file_->root(), path) : 0; }

void DriverInfo::getJsonStringList(const std::u16string& path, std::vector<std::u16string>& out) {
  if (file_) out = readStringChildren(file_->root(), path);
}

// Turns a backslash-separated scope into a dotted path: name "Mode" in scope "a\b" gives
// "registory.a.b.Mode". Empty parts are dropped, so a doubled backslash adds no empty step.
std::u16string DriverInfo::makeRegistoryPath(const std::u16string& name, const std::u16string& scope) {
  std::u16string path = u"registory";
  if (!scope.empty())
    for (const auto& part : SplitString(scope, u"\\", true))
      if (!part.empty()) path += u"." + part;
  return path + u"." + name;
}
