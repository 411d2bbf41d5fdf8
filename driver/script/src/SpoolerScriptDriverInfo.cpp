/*
 * Lets a script read a printer's driver name, stored settings, driver files and file versions. A
 * setting is read in one of two ways: if the DriverInfo has a file, the name and scope become a
 * JSON path that is looked up there, otherwise the type held by the spooler decides which typed
 * read is tried. Spooler queries go through a WinSpool made for that one call from the stored lock
 * and printer. Both are plain pointers that this class does not own, so they must outlive the
 * object.
 */
#include "SpoolerScriptDriverInfo.h"

#include "FileVersion.h"

#include "DriverInfo.h"
#include "PrinterHandle.h"
#include "WinSpool.h"
#include "winspool.h"

namespace {

class SpoolerScriptDriverInfo : public ScriptDriverInfo {
 public:
  SpoolerScriptDriverInfo(std::unique_ptr<DriverInfo> info, CriticalSection* lock, PrinterHandle* printer)
      : info_(std::move(info)), lock_(lock), printer_(printer) {}

  std::u16string driverName() override { return info_->getDriverName(); }
  std::u16string printerName() override { return info_->getPrinterName(); }

  // The kind is set only after a read has succeeded. A caller must therefore look at kind first,
  // since a missing setting comes back as a value whose kind was never changed.
  PrinterDataValue readValue(const std::u16string& name, const std::u16string& scope) override {
    PrinterDataValue value;
    if (!info_->hasFile()) {
      // The stored type decides: a short text (as "1") is no number.
      DWORD type = storedType(name, scope);
      if (type == REG_SZ || type == REG_EXPAND_SZ) {
        if (info_->getPrinterDataString(name, value.text, scope)) value.kind = PrinterDataValue::Text;
        return value;
      }
      if (type == REG_MULTI_SZ) {
        if (info_->getPrinterDataStringList(name, value.list, scope)) value.kind = PrinterDataValue::List;
        return value;
      }
      // Reached for the remaining types and for 0, which storedType gives when the query fails.
      // The reads go from number to text to list and stop at the first success.
      int32_t number = 0;
      if (info_->getPrinterDataInt(name, number, scope)) {
        value.kind = PrinterDataValue::Number;
        // The bits are kept, so a stored -1 is reported as 4294967295.
        value.number = static_cast<uint32_t>(number);
      } else if (info_->getPrinterDataString(name, value.text, scope)) {
        value.kind = PrinterDataValue::Text;
      } else if (info_->getPrinterDataStringList(name, value.list, scope)) {
        value.kind = PrinterDataValue::List;
      }
      return value;
    }
    std::u16string path = DriverInfo::makeRegistoryPath(name, scope);
    // Success is judged by the content, so an empty string counts as absent and the list is tried
    // next.
    info_->getJsonString(path, value.text);
    if (!value.text.empty()) {
      value.kind = PrinterDataValue::Text;
      return value;
    }
    info_->getJsonStringList(path, value.list);
    if (!value.list.empty()) value.kind = PrinterDataValue::List;
    return value;
  }

  bool driverFiles(std::vector<std::u16string>& files) override {
    files.clear();
    std::unique_ptr<WinSpool> spooler = WinSpool::create(printer_, lock_);
    std::vector<uint8_t> block;
    // The size check comes before the cast, because the fields may be read only if the block holds
    // a whole DRIVER_INFO_3W.
    if (!spooler || !spooler->getDriverInfo3(block) || block.size() < sizeof(DRIVER_INFO_3W)) return false;
    const DRIVER_INFO_3W* info = reinterpret_cast<const DRIVER_INFO_3W*>(block.data());
    // These pointers lead into the block itself, so the names are copied while the block is still
    // alive.
    for (const WCHAR* file : {info->pDriverPath, info->pDataFile, info->pConfigFile, info->pHelpFile})
      if (file) files.emplace_back(file);
    // The dependent files are strings laid end to end and closed by an empty one. For "a.dll",
    // "b.dll" and an empty string, each step skips the length of 5 plus the terminator, and the
    // loop ends at the third.
    for (const WCHAR* file = info->pDependentFiles; file && *file; file += std::char_traits<char16_t>::length(file) + 1)
      files.emplace_back(file);
    return true;
  }

  std::unique_ptr<FileVersionInfo> fileVersion(const std::u16string& path) override {
    return FileVersion::create(path);
  }

 private:
  DWORD storedType(const std::u16string& name, const std::u16string& scope) {
    std::unique_ptr<WinSpool> spooler = WinSpool::create(printer_, lock_);
    DWORD type = 0;
    std::vector<uint8_t> bytes;
    // A scope selects a subkey: "X" gives PrinterDriverData\X, and an empty scope gives the main
    // key.
    std::u16string key = scope.empty() ? u"PrinterDriverData" : u"PrinterDriverData\\" + scope;
    if (!spooler || !spooler->getPrinterDataEx(key, name, &type, bytes)) return 0;
    return type;
  }

  std::unique_ptr<DriverInfo> info_;
  CriticalSection* lock_;
  PrinterHandle* printer_;
};

}  // namespace

std::shared_ptr<ScriptDriverInfo> CreateSpoolerScriptDriverInfo(CriticalSection* lock, HMODULE module,
                                                                PrinterHandle* printer) {
  std::unique_ptr<DriverInfo> info = DriverInfo::create(lock, module, printer);
  // The methods use info_ without a check, so no object is made when there is no DriverInfo.
  if (!info) return nullptr;
  return std::make_shared<SpoolerScriptDriverInfo>(std::move(info), lock, printer);
}
