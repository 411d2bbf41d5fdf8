// What the user interface and the scripts ask about the printer they serve:
// driver and printer names, printer data and configuration paths. With a
// printer the answers come from the spooler; without one from the file
// "DriverInfo.json" in the folder of the module (never the process's current
// folder), which stands in for the spooler:
//   {"drivername": "...", "printername": "...",
//    "registory": {"common_scope": {"PrinterDirectoryName": "..."}, "a": {"b": {...}}, "Value": 1}}
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "windows.h"

class CriticalSection;
class JsonHelper;
class PrinterHandle;
class RegistoryAccess;
class StorageFileAccess;
class WinSpool;

class DriverInfo {
 public:
  // Null on any failure (allocation texts "Bad Allocation : DriverInfo",
  // "... : RegistoryAccess", "... : StorageFileAccess" are raised and caught inside).
  static std::unique_ptr<DriverInfo> create(CriticalSection* lock, HMODULE module, PrinterHandle* printer);
  ~DriverInfo();
  DriverInfo(const DriverInfo&) = delete;
  DriverInfo& operator=(const DriverInfo&) = delete;

  std::u16string getDriverName();
  std::u16string getPrinterName();
  std::u16string getModuleConfigPath(const WCHAR* key, const WCHAR* section);
  // With printer data: writes UI_WRITABLE_STATE = 1 under the base key and
  // answers whether that worked; without: whether the file was read.
  bool checkUiWritable();

  bool getPrinterDataInt(const std::u16string& name, int32_t& value, const std::u16string& scope);
  bool getPrinterDataString(const std::u16string& name, std::u16string& value, const std::u16string& scope);
  bool getPrinterDataStringList(const std::u16string& name, std::vector<std::u16string>& value,
                                const std::u16string& scope);
  // From the file only; out is left unchanged without it.
  void getJsonString(const std::u16string& path, std::u16string& out);
  void getJsonStringList(const std::u16string& path, std::vector<std::u16string>& out);
  // The 32-bit integer at the path of the file; 0 when absent or not one.
  int32_t getJsonInt(const std::u16string& path);
  bool hasFile() const { return file_ != nullptr; }
  CriticalSection* lock() const { return lock_; }

  // "registory", each non-empty part of the scope, then the value name, joined by ".".
  static std::u16string makeRegistoryPath(const std::u16string& name, const std::u16string& scope);

 private:
  DriverInfo(CriticalSection* lock, HMODULE module, PrinterHandle* printer);

  CriticalSection* lock_;
  HMODULE module_;
  PrinterHandle* printer_;
  std::unique_ptr<WinSpool> spooler_;
  std::unique_ptr<RegistoryAccess> printerData_;
  std::unique_ptr<JsonHelper> file_;
  std::unique_ptr<StorageFileAccess> storage_;
};
