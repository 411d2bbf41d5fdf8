// Thin wrapper over the spooler's information blocks of one printer, read
// through its PrinterHandle with the two-call size protocol.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "windows.h"
#include "winspool.h"

class CriticalSection;
class PrinterHandle;

class WinSpool {
 public:
  // Null when the object cannot be made ("Bad Allocation : WinSpool.").
  // The lock is kept for the callers that pass one and is not used here.
  static std::unique_ptr<WinSpool> create(PrinterHandle* printer, CriticalSection* lock = nullptr);
  virtual ~WinSpool() = default;

  // GetPrinterW level 2 into out (size query, then the read); true when the read answers TRUE.
  bool getPrinterInfo2(std::vector<uint8_t>& out);
  // GetPrinterDriverW level 3 / level 2 the same way.
  bool getDriverInfo3(std::vector<uint8_t>& out);
  bool getDriverInfo2(std::vector<uint8_t>& out);
  // One printer-data value and its type: size query, then the read into a
  // zeroed buffer of that size (two bytes longer for REG_SZ, so a text always
  // ends in a zero character). True when the read answers ERROR_SUCCESS.
  bool getPrinterDataEx(const std::u16string& key, const std::u16string& value, DWORD* type, std::vector<uint8_t>& out);

  PrinterHandle* printer() const { return printer_; }
  CriticalSection* lock() const { return lock_; }

 private:
  WinSpool(PrinterHandle* printer, CriticalSection* lock) : printer_(printer), lock_(lock) {}
  PrinterHandle* printer_;
  CriticalSection* lock_;
};

// The two questions the user interface asks most; empty on any failure.
namespace WinSpoolWrapper {
std::u16string getPrinterName(PrinterHandle* printer);
std::u16string getDriverName(PrinterHandle* printer);
}  // namespace WinSpoolWrapper
