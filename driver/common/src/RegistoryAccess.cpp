/*
 * Reads and writes typed values in a printer's data store, under a base key with an optional scope
 * as subkey. The setters convert their value to bytes and end in set(); text getters share
 * readText(), which sizes, pads and fills a buffer. Each spooler call is made inside the critical
 * section passed to the constructor. Errors and exceptions come back as false from the public
 * getters and setters, as does a null printer.
 */
#include "RegistoryAccess.h"

#include <cstring>

#include "CriticalSection.h"
#include "PrinterHandle.h"

RegistoryAccess::RegistoryAccess(PrinterHandle* printer, CriticalSection* lock, const std::u16string& baseKey)
    : printer_(printer), lock_(lock), baseKey_(baseKey) {}

// Base PrinterDriverData with scope common_scope gives PrinterDriverData\common_scope; an empty
// scope gives the base key itself.
std::u16string RegistoryAccess::makeKeyName(const std::u16string& scope) const {
  return scope.empty() ? baseKey_ : baseKey_ + u"\\" + scope;
}

bool RegistoryAccess::set(const std::u16string& name, DWORD type, const uint8_t* bytes, DWORD count,
                          const std::u16string& scope) {
  if (!printer_) return false;
  try {
    CriticalSectionGuard guard(lock_);
    std::u16string key = makeKeyName(scope);
    // get() may open the printer on this call and change the handle object, so it too runs under
    // the lock.
    return SetPrinterDataExW(printer_->get(), key.c_str(), name.c_str(), type, bytes, count) == ERROR_SUCCESS;
  } catch (...) {
    return false;
  }
}

bool RegistoryAccess::setInt(const std::u16string& name, int32_t value, const std::u16string& scope) {
  uint8_t bytes[4];
  std::memcpy(bytes, &value, 4);
  return set(name, REG_DWORD, bytes, 4, scope);
}

bool RegistoryAccess::getInt(const std::u16string& name, int32_t& value, const std::u16string& scope) {
  if (!printer_) return false;
  try {
    CriticalSectionGuard guard(lock_);
    std::u16string key = makeKeyName(scope);
    DWORD type = 0, needed = 0;
    int32_t read = 0;
    // A value longer than four bytes does not fit and fails. The read goes into a local, so the
    // caller's value changes on success alone.
    if (GetPrinterDataExW(printer_->get(), key.c_str(), name.c_str(), &type, reinterpret_cast<BYTE*>(&read), 4,
                          &needed) != ERROR_SUCCESS)
      return false;
    value = read;
    return true;
  } catch (...) {
    return false;
  }
}

bool RegistoryAccess::getBinaryRaw(const std::u16string& name, uint8_t* buffer, DWORD size, DWORD* needed,
                                   const std::u16string& scope) {
  if (!printer_) return false;
  try {
    CriticalSectionGuard guard(lock_);
    std::u16string key = makeKeyName(scope);
    DWORD type = 0, local = 0;
    return GetPrinterDataExW(printer_->get(), key.c_str(), name.c_str(), &type, buffer, size,
                             needed ? needed : &local) == ERROR_SUCCESS;
  } catch (...) {
    return false;
  }
}

bool RegistoryAccess::getBinary(const std::u16string& name, std::vector<uint8_t>& out, const std::u16string& scope) {
  if (!printer_) return false;
  try {
    DWORD needed = 0;
    // The size query is expected to fail; what counts is needed. Each of the two calls takes the
    // lock for itself, so a value that grows in between makes the second one return false, with
    // out already resized.
    getBinaryRaw(name, nullptr, 0, &needed, scope);
    if (needed == 0) return false;
    out.resize(needed);
    return getBinaryRaw(name, out.data(), needed, &needed, scope);
  } catch (...) {
    return false;
  }
}

// Does not test printer_ and lets exceptions through; getString() and getStringList() take care of
// both. One lock covers the size query and the read.
bool RegistoryAccess::readText(const std::u16string& name, const std::u16string& scope, std::vector<char16_t>& units,
                               size_t& count) {
  CriticalSectionGuard guard(lock_);
  std::u16string key = makeKeyName(scope);
  HANDLE h = printer_->get();
  DWORD type = 0, needed = 0;
  GetPrinterDataExW(h, key.c_str(), name.c_str(), &type, nullptr, 0, &needed);
  if (needed == 0) return false;
  // Four zero bytes behind the value: a text without its terminator, or a
  // list without its closing empty string, still ends inside the buffer.
  units.assign(needed / 2 + 3, 0);
  if (GetPrinterDataExW(h, key.c_str(), name.c_str(), &type, reinterpret_cast<BYTE*>(units.data()), needed, &needed) !=
      ERROR_SUCCESS)
    return false;
  // needed now holds the size of the second read. For 5 bytes the buffer has 5 / 2 + 3 = 5 units
  // and count is (5 + 1) / 2 = 3.
  count = (needed + 1) / 2;  // units the value covers, a final odd byte included
  return true;
}

bool RegistoryAccess::getString(const std::u16string& name, std::u16string& out, const std::u16string& scope) {
  if (!printer_) return false;
  try {
    std::vector<char16_t> units;
    size_t count = 0;
    if (!readText(name, scope, units, count)) return false;
    // The text ends at the first zero unit; anything stored behind it is dropped.
    out = std::u16string(units.data());
    return true;
  } catch (...) {
    return false;
  }
}

bool RegistoryAccess::getStringList(const std::u16string& name, std::vector<std::u16string>& out,
                                    const std::u16string& scope) {
  if (!printer_) return false;
  try {
    std::vector<char16_t> units;
    size_t count = 0;
    if (!readText(name, scope, units, count)) return false;
    std::vector<std::u16string> list;
    size_t pos = 0;
    // The units a, 0, b, 0, 0 have count 5: the first pass takes a and moves pos to 2, the second
    // takes b and moves pos to 4, where the zero ends the list. As the test comes last, a value
    // starting with zero yields one empty string.
    do {
      size_t end = pos;
      while (end < count && units[end] != 0) ++end;
      list.emplace_back(units.data() + pos, end - pos);
      pos = end + 1;
    } while (pos < count && units[pos] != 0);
    // out is replaced once the whole list is built, so a failure leaves it as it was.
    out = std::move(list);
    return true;
  } catch (...) {
    return false;
  }
}

bool RegistoryAccess::setBinaryData(const std::u16string& name, const uint8_t* bytes, DWORD count,
                                    const std::u16string& scope) {
  return set(name, REG_BINARY, bytes, count, scope);
}

bool RegistoryAccess::setPrinterDataBinary(const std::u16string& name, const std::vector<uint8_t>& bytes,
                                           const std::u16string& scope) {
  // An empty vector is refused here, whereas setBinaryData() passes a count of zero on to the
  // spooler.
  if (bytes.empty()) return false;
  return setBinaryData(name, bytes.data(), static_cast<DWORD>(bytes.size()), scope);
}

bool RegistoryAccess::setPrinterDataValue(const std::u16string& name, const std::u16string& value,
                                          const std::u16string& scope) {
  // REG_SZ data includes its terminator, and the size is in bytes: ab becomes three units, 6
  // bytes.
  std::u16string withZero = value + u'\0';
  return set(name, REG_SZ, reinterpret_cast<const uint8_t*>(withZero.data()), static_cast<DWORD>(withZero.size() * 2),
             scope);
}

// A null printer, a missing value and an empty one all give an empty string.
std::u16string ReadPrinterDirectoryName(PrinterHandle* printer, CriticalSection* lock) {
  RegistoryAccess access(printer, lock, u"PrinterDriverData");
  std::u16string name;
  if (!access.getString(u"PrinterDirectoryName", name, u"common_scope")) return std::u16string();
  return name;
}
