// What the script modules read about the printer and the driver: names,
// printer-data values (from the printer, or from DriverInfo.json when no
// printer is bound), the driver's files and their version resources.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One printer-data value with the kind it is stored as.
struct PrinterDataValue {
  enum Kind { None, Number, Text, List };
  Kind kind = None;
  uint32_t number = 0;
  std::u16string text;
  std::vector<std::u16string> list;
};

// The strings of one file's version resource.
class FileVersionInfo {
 public:
  virtual ~FileVersionInfo() = default;
  // "" when the resource lacks the string.
  virtual std::u16string getString(const std::u16string& name) = 0;
};

class ScriptDriverInfo {
 public:
  virtual ~ScriptDriverInfo() = default;
  // "" when it cannot be had.
  virtual std::u16string driverName() = 0;
  virtual std::u16string printerName() = 0;
  // The value of a name under "PrinterDriverData" (plus "\" and the scope
  // when not empty), by the type it is stored as.
  virtual PrinterDataValue readValue(const std::u16string& name, const std::u16string& scope) = 0;
  // The files of the installed driver in the spooler's order (driver, data,
  // configuration, help file, then the dependent files); false when the
  // spooler cannot tell.
  virtual bool driverFiles(std::vector<std::u16string>& files) = 0;
  // Null when the file has no version resource with a translation.
  virtual std::unique_ptr<FileVersionInfo> fileVersion(const std::u16string& path) = 0;
};
