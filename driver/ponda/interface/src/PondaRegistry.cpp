/*
 * Reads, writes, deletes and lists registry values through free functions that report failure by
 * false or by a short list. Each opens its key anew through OpenKey, which closes it on every way
 * out. CurrentUserHive supplies a hive handle to pass in and has to outlive the calls that use it.
 */
#include "PondaRegistry.h"

namespace {

constexpr REGSAM kHiveAccess = KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY;
constexpr REGSAM kWriteAccess = KEY_QUERY_VALUE | KEY_SET_VALUE;

// One opened key, closed when it goes.
class OpenKey {
 public:
  ~OpenKey() {
    if (key_) RegCloseKey(key_);
  }
  // open and create overwrite key_ without closing an earlier key, so one OpenKey serves one call
  // of either.
  bool open(HKEY hive, const std::u16string& path, REGSAM access) {
    return RegOpenKeyExW(hive, path.c_str(), 0, access, &key_) == ERROR_SUCCESS && key_;
  }
  // Opens an existing key or creates it along with missing parents, so the write functions need no
  // setup beforehand.
  bool create(HKEY hive, const std::u16string& path) {
    return RegCreateKeyExW(hive, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, kWriteAccess, nullptr, &key_,
                           nullptr) == ERROR_SUCCESS &&
           key_;
  }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

// An empty path would mean the hive itself and an empty value name the key's default value, so
// both are refused before the registry is touched.
bool named(const std::u16string& keyPath, const std::u16string& valueName) {
  return !keyPath.empty() && !valueName.empty();
}

}  // namespace

bool readRegistryBinary(HKEY hive, const std::u16string& keyPath, const std::u16string& valueName,
                        std::vector<BYTE>& bytes) {
  if (!named(keyPath, valueName)) return false;
  OpenKey key;
  if (!key.open(hive, keyPath, KEY_QUERY_VALUE)) return false;
  DWORD type = 0, size = 0;
  // The query without a buffer yields only type and size. A value of another type or of zero
  // length counts as unreadable.
  if (RegQueryValueExW(key.get(), valueName.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      type != REG_BINARY || size == 0)
    return false;
  std::vector<BYTE> data(size);
  // The value can change between the two queries: one that has grown past the buffer fails here,
  // and the type is tested again.
  if (RegQueryValueExW(key.get(), valueName.c_str(), nullptr, &type, data.data(), &size) != ERROR_SUCCESS ||
      type != REG_BINARY)
    return false;
  // size now holds the count really copied, which may be smaller than before. The swap comes last,
  // so a failed read leaves the caller's bytes alone.
  data.resize(size);
  bytes.swap(data);
  return true;
}

bool writeRegistryBinary(HKEY hive, const std::u16string& keyPath, const std::u16string& valueName,
                         const std::vector<BYTE>& bytes) {
  if (!named(keyPath, valueName)) return false;
  OpenKey key;
  if (!key.create(hive, keyPath)) return false;
  return RegSetValueExW(key.get(), valueName.c_str(), 0, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size())) ==
         ERROR_SUCCESS;
}

bool deleteRegistryValue(HKEY hive, const std::u16string& keyPath, const std::u16string& valueName) {
  if (!named(keyPath, valueName)) return false;
  OpenKey key;
  if (!key.open(hive, keyPath, KEY_SET_VALUE)) return false;
  return RegDeleteValueW(key.get(), valueName.c_str()) == ERROR_SUCCESS;
}

bool readRegistryNumber(HKEY hive, const std::u16string& keyPath, const std::u16string& valueName, DWORD& value) {
  if (!named(keyPath, valueName)) return false;
  OpenKey key;
  if (!key.open(hive, keyPath, KEY_QUERY_VALUE)) return false;
  // Reading into number first keeps value unchanged on failure; readPopupResult relies on that for
  // its default. Data longer than 4 bytes fails, since size limits the copy.
  DWORD number = 0, size = sizeof number;
  if (RegQueryValueExW(key.get(), valueName.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&number), &size) !=
      ERROR_SUCCESS)
    return false;
  value = number;
  return true;
}

bool writeRegistryNumber(HKEY hive, const std::u16string& keyPath, const std::u16string& valueName, DWORD value) {
  if (!named(keyPath, valueName)) return false;
  OpenKey key;
  if (!key.create(hive, keyPath)) return false;
  return RegSetValueExW(key.get(), valueName.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                        sizeof value) == ERROR_SUCCESS;
}

std::vector<std::u16string> registryValueNames(HKEY hive, const std::u16string& keyPath) {
  std::vector<std::u16string> names;
  OpenKey key;
  if (keyPath.empty() || !key.open(hive, keyPath, KEY_QUERY_VALUE)) return names;
  for (DWORD index = 0;; ++index) {
    // The longest value name the registry allows has 16383 characters; one more is for the
    // terminating zero.
    WCHAR name[16384];
    DWORD length = 16384;
    // The end of the list and any other error stop the loop alike, so the result may be partial.
    // On success length excludes the terminating zero.
    if (RegEnumValueW(key.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name, length);
  }
  return names;
}

CurrentUserHive::CurrentUserHive() {
  // RegOpenCurrentUser follows the user the thread impersonates, while HKEY_CURRENT_USER is cached
  // for the process and serves as fallback. opened_ records which one it was, so that only a
  // handle opened here is closed.
  if (RegOpenCurrentUser(kHiveAccess, &hive_) == ERROR_SUCCESS && hive_) {
    opened_ = true;
  } else {
    hive_ = HKEY_CURRENT_USER;
  }
}

CurrentUserHive::~CurrentUserHive() {
  if (opened_) RegCloseKey(hive_);
}
