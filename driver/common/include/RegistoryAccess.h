// Printer data of one printer under a base key ("PrinterDriverData") and its
// scope sub-keys ("PrinterDriverData\common_scope" ...). Each operation holds
// the module lock (when one is given) around its spooler calls, including the
// lazy opening of the printer; every operation answers false for a null printer
// without taking the lock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "windows.h"
#include "winspool.h"

class CriticalSection;
class PrinterHandle;

class RegistoryAccess {
 public:
  RegistoryAccess(PrinterHandle* printer, CriticalSection* lock, const std::u16string& baseKey);
  virtual ~RegistoryAccess() = default;

  // The base key alone for an empty scope, else base key, "\" and the scope.
  std::u16string makeKeyName(const std::u16string& scope) const;

  bool setInt(const std::u16string& name, int32_t value, const std::u16string& scope);
  // A value of more than 4 bytes fails; the stored type is not examined.
  bool getInt(const std::u16string& name, int32_t& value, const std::u16string& scope);
  // One read straight into the caller's buffer; with no buffer and size 0 only
  // the needed size is reported (and the answer is false).
  bool getBinaryRaw(const std::u16string& name, uint8_t* buffer, DWORD size, DWORD* needed,
                    const std::u16string& scope);
  bool getBinary(const std::u16string& name, std::vector<uint8_t>& out, const std::u16string& scope);
  // The text up to its first zero unit; out is changed only on success.
  bool getString(const std::u16string& name, std::u16string& out, const std::u16string& scope);
  // The strings of a string list, up to the first empty one; a value of only
  // terminators gives one empty string. Out is changed only on success.
  bool getStringList(const std::u16string& name, std::vector<std::u16string>& out, const std::u16string& scope);

  // Writers: REG_BINARY of the bytes; REG_BINARY of a non-empty array (false
  // for an empty one); REG_SZ of the text with one terminating zero.
  bool setBinaryData(const std::u16string& name, const uint8_t* bytes, DWORD count, const std::u16string& scope);
  bool setPrinterDataBinary(const std::u16string& name, const std::vector<uint8_t>& bytes, const std::u16string& scope);
  bool setPrinterDataValue(const std::u16string& name, const std::u16string& value, const std::u16string& scope);

  PrinterHandle* printer() const { return printer_; }

 private:
  // Size query and read of a text value under one holding of the lock: the
  // value's bytes followed by at least four zero bytes.
  bool readText(const std::u16string& name, const std::u16string& scope, std::vector<char16_t>& units, size_t& count);
  bool set(const std::u16string& name, DWORD type, const uint8_t* bytes, DWORD count, const std::u16string& scope);

  PrinterHandle* printer_;
  CriticalSection* lock_;
  std::u16string baseKey_;
};

// PrinterDirectoryName under "PrinterDriverData\common_scope"; empty when it cannot be read.
std::u16string ReadPrinterDirectoryName(PrinterHandle* printer, CriticalSection* lock);
