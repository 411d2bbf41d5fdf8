// Binary values and numbers below a registry hive that the caller owns. Keys
// are opened with no more access than the operation needs: reading with
// KEY_QUERY_VALUE, writing and deleting with KEY_SET_VALUE (writing adds
// KEY_QUERY_VALUE), and missing keys on a written path are created
// non-volatile. Every function answers false for an empty key path or value
// name without touching the registry; a key opened here is always closed.
#pragma once

#include <string>
#include <vector>

#include "windows.h"

// False for a missing value, a value of another type than REG_BINARY and an
// empty binary value; bytes is changed only on success.
bool readRegistryBinary(HKEY hive, const std::u16string& keyPath, const std::u16string& valueName,
                        std::vector<BYTE>& bytes);
// An empty vector writes a value of no bytes.
bool writeRegistryBinary(HKEY hive, const std::u16string& keyPath, const std::u16string& valueName,
                         const std::vector<BYTE>& bytes);
// False when the value did not exist.
bool deleteRegistryValue(HKEY hive, const std::u16string& keyPath, const std::u16string& valueName);
// A 4-byte query whatever the value's type; value is changed only on success.
bool readRegistryNumber(HKEY hive, const std::u16string& keyPath, const std::u16string& valueName, DWORD& value);
bool writeRegistryNumber(HKEY hive, const std::u16string& keyPath, const std::u16string& valueName, DWORD value);
// The names of the key's values; empty when the key cannot be opened.
std::vector<std::u16string> registryValueNames(HKEY hive, const std::u16string& keyPath);

// The current user's hive for one operation: RegOpenCurrentUser (the user the
// thread runs as or impersonates), else the predefined HKEY_CURRENT_USER,
// which is not closed.
class CurrentUserHive {
 public:
  CurrentUserHive();
  ~CurrentUserHive();
  CurrentUserHive(const CurrentUserHive&) = delete;
  CurrentUserHive& operator=(const CurrentUserHive&) = delete;
  HKEY get() const { return hive_; }

 private:
  HKEY hive_ = nullptr;
  bool opened_ = false;
};
