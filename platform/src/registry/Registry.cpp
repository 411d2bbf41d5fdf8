// The registry of the stand-in: one hive file per predefined key under
// rootSubfolder("registry"), changed under the hive's lock file and written
// through a temporary file, so that processes sharing a root see each other's
// values and never a half-written hive.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "../spool/FileSnapshot.h"
#include "../spool/KeyTree.h"
#include "../spool/StoreFile.h"
#include "tesnav/Paths.h"
#include "tesnav/RegistryHives.h"
#include "tesnav/Root.h"
#include "win/identity.h"
#include "win/registry.h"

namespace {
using namespace tesnav::store;

constexpr uint32_t kHiveMagic = 0x47524E54;  // "TNRG"
constexpr uint32_t kKeyMagic = 0x59454B54;   // "TKEY"
constexpr uint32_t kVersion = 1;

struct RegKey {
  uint32_t magic = kKeyMagic;
  int hive = 0;
  std::vector<std::u16string> path;
  REGSAM access = 0;
};

std::mutex g_keysMutex;
std::set<RegKey*>& liveKeys() {
  static std::set<RegKey*> keys;
  return keys;
}

// The user the calling thread runs as (or impersonates) owns HKEY_CURRENT_USER.
std::u16string currentUser() {
  WCHAR buf[257];
  DWORD size = 257;
  if (GetUserNameW(buf, &size)) return std::u16string(buf);
  const char* user = std::getenv("USER");
  return tesnav::utf16FromUtf8(user && *user ? user : "user");
}

std::string hiveName(int hive) {
  static const char* names[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS"};
  std::string name = names[hive];
  return hive == 1 ? name + "-" + fileNameFor(currentUser()) : name;
}
// A hive is read where it stands (a hive never written is empty); its folder
// is made with the lock file of its first change.
std::string hivePath(int hive) { return tesnav::rootFolder() + "/registry/" + hiveName(hive) + ".hive"; }
std::string hiveLock(int hive) { return tesnav::rootSubfolder("registry") + "/" + hiveName(hive) + ".lock"; }

bool predefined(HKEY h) {
  auto value = reinterpret_cast<ULONG_PTR>(h);
  return value >= 0x80000000u && value <= 0x80000003u;
}

// Resolves a handle to (hive, path, access); false for an unknown handle.
bool resolve(HKEY h, RegKey& out) {
  auto value = reinterpret_cast<ULONG_PTR>(h);
  if (predefined(h)) {
    out.hive = static_cast<int>(value - 0x80000000u);
    out.path.clear();
    out.access = KEY_ALL_ACCESS;
    return true;
  }
  std::lock_guard<std::mutex> lock(g_keysMutex);
  auto* k = reinterpret_cast<RegKey*>(h);
  if (!h || !liveKeys().count(k)) return false;
  out = *k;
  return true;
}

// ERROR_SUCCESS with an empty root for a hive never written.
bool decodeHive(const Bytes& bytes, Key& root) {
  size_t off = 0;
  uint32_t magic = 0, version = 0;
  return getU32(bytes, off, magic) && magic == kHiveMagic && getU32(bytes, off, version) && version == kVersion &&
         readKey(bytes, off, root) && off == bytes.size();
}

SnapshotRead readHive(int hive, Key& root) {
  // Every key access reads its hive: the decoded one is kept.
  static auto* hives = new FileSnapshots<Key>;  // outlives every caller
  root = Key();
  const SnapshotRead read = hives->read(hivePath(hive), root, decodeHive);
  if (read != SnapshotRead::Read) root = Key();
  return read;
}

// The hives this process set aside, until the programs take them.
struct SetAside {
  std::mutex mutex;
  std::vector<tesnav::registry::SetAsideHive> hives;
};
SetAside& setAside() {
  static auto* kept = new SetAside;  // outlives every caller
  return *kept;
}

// Renames a damaged hive to the first free "<hive>.damaged<n>" beside it;
// the caller holds the hive's lock.
void keepAside(int hive) {
  const std::string path = hivePath(hive);
  std::string aside = path + ".damaged";
  struct stat st;
  for (int n = 2; ::lstat(aside.c_str(), &st) == 0; ++n) aside = path + ".damaged" + std::to_string(n);
  if (std::rename(path.c_str(), aside.c_str()) != 0) return;
  const size_t below = tesnav::rootFolder().size() + 1;
  std::lock_guard<std::mutex> lock(setAside().mutex);
  setAside().hives.push_back({path.substr(below), aside.substr(below)});
}

// A hive that does not decode is kept aside and read as a hive never
// written, so that it is made again at the next change. Under the hive's
// lock it is read again first: only one process sets it aside.
LSTATUS loadHive(int hive, Key& root, bool locked = false) {
  if (readHive(hive, root) != SnapshotRead::Malformed) return ERROR_SUCCESS;
  if (!locked) {
    FileLock lock(hiveLock(hive));
    if (!lock.locked()) return ERROR_BADKEY;
    return loadHive(hive, root, true);
  }
  keepAside(hive);
  return readHive(hive, root) == SnapshotRead::Malformed ? ERROR_BADKEY : ERROR_SUCCESS;
}

// Loads the hive of a handle and finds its key (ERROR_KEY_DELETED when it went away).
LSTATUS loadKeyOf(HKEY h, Key& root, Key*& key) {
  RegKey k;
  if (!resolve(h, k)) return ERROR_INVALID_HANDLE;
  LSTATUS rc = loadHive(k.hive, root);
  if (rc != ERROR_SUCCESS) return rc;
  key = walk(root, k.path);
  return key ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

// What a change answers when it leaves the hive as it was.
constexpr LSTATUS kUnchanged = -1;  // no status a call answers

// Runs change on the hive under its lock and stores the hive, on the disk
// before it replaces the old one: after a crash the hive is the old or the
// new one, whole.
template <class Change>
LSTATUS modifyHive(int hive, Change change) {
  FileLock lock(hiveLock(hive));
  if (!lock.locked()) return ERROR_CANTWRITE;
  Key root;
  LSTATUS rc = loadHive(hive, root, true);
  if (rc != ERROR_SUCCESS) return rc;
  rc = change(root);
  if (rc == kUnchanged) return ERROR_SUCCESS;
  if (rc != ERROR_SUCCESS) return rc;
  Bytes out;
  putU32(out, kHiveMagic);
  putU32(out, kVersion);
  writeKey(out, root);
  return writeAtomically(hivePath(hive), out, Keep::Flushed) ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

std::vector<std::u16string> joined(const RegKey& base, LPCWSTR sub) {
  std::vector<std::u16string> parts = base.path;
  if (sub)
    for (auto& p : splitKeyPath(sub)) parts.push_back(p);
  return parts;
}

HKEY newHandle(int hive, std::vector<std::u16string> path, REGSAM access) {
  auto k = std::make_unique<RegKey>();
  k->hive = hive;
  k->path = std::move(path);
  k->access = access;
  std::lock_guard<std::mutex> lock(g_keysMutex);
  liveKeys().insert(k.get());
  return reinterpret_cast<HKEY>(k.release());
}

// Copies a name into a character buffer; lpcch in: capacity, out: length.
LSTATUS copyName(const std::u16string& name, LPWSTR buffer, LPDWORD lpcch) {
  if (!lpcch) return ERROR_INVALID_PARAMETER;
  if (!buffer || *lpcch < name.size() + 1) {
    *lpcch = static_cast<DWORD>(name.size() + 1);
    return ERROR_MORE_DATA;
  }
  std::memcpy(buffer, name.data(), name.size() * 2);
  buffer[name.size()] = 0;
  *lpcch = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

LSTATUS copyData(const Value& v, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  if (lpType) *lpType = v.type;
  if (!lpcbData) return lpData ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
  DWORD capacity = *lpcbData;
  *lpcbData = static_cast<DWORD>(v.data.size());
  if (!lpData) return ERROR_SUCCESS;
  if (capacity < v.data.size()) return ERROR_MORE_DATA;
  if (!v.data.empty()) std::memcpy(lpData, v.data.data(), v.data.size());
  return ERROR_SUCCESS;
}

}  // namespace

extern "C" {

LSTATUS RegOpenCurrentUser(REGSAM samDesired, PHKEY phkResult) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  *phkResult = newHandle(1, {}, samDesired ? samDesired : KEY_READ);
  return ERROR_SUCCESS;
}

LSTATUS RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, LPWSTR, DWORD, REGSAM samDesired,
                        struct _SECURITY_ATTRIBUTES*, PHKEY phkResult, LPDWORD lpdwDisposition) {
  RegKey base;
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  if (!resolve(hKey, base)) return ERROR_INVALID_HANDLE;
  auto parts = joined(base, lpSubKey);
  bool created = false;
  // Opening a key that exists writes nothing.
  LSTATUS rc = modifyHive(base.hive, [&](Key& root) -> LSTATUS {
    walkCreate(root, parts, &created);
    return created ? ERROR_SUCCESS : kUnchanged;
  });
  if (rc != ERROR_SUCCESS) return rc;
  if (lpdwDisposition) *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *phkResult = newHandle(base.hive, parts, samDesired);
  return ERROR_SUCCESS;
}

LSTATUS RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult) {
  RegKey base;
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  if (!resolve(hKey, base)) return ERROR_INVALID_HANDLE;
  auto parts = joined(base, lpSubKey);
  Key root;
  LSTATUS rc = loadHive(base.hive, root);
  if (rc != ERROR_SUCCESS) return rc;
  if (!walk(root, parts)) return ERROR_FILE_NOT_FOUND;
  *phkResult = newHandle(base.hive, parts, samDesired);
  return ERROR_SUCCESS;
}

LSTATUS RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  Key root;
  Key* key = nullptr;
  LSTATUS rc = loadKeyOf(hKey, root, key);
  if (rc != ERROR_SUCCESS) return rc == ERROR_KEY_DELETED ? ERROR_FILE_NOT_FOUND : rc;
  const Value* v = key->findValue(lpValueName ? lpValueName : u"");
  if (!v) return ERROR_FILE_NOT_FOUND;
  return copyData(*v, lpType, lpData, lpcbData);
}

LSTATUS RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData) {
  RegKey k;
  if (!resolve(hKey, k)) return ERROR_INVALID_HANDLE;
  if (!(k.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  if (!lpData && cbData) return ERROR_INVALID_PARAMETER;
  Bytes data(lpData, lpData + cbData);
  std::u16string name = lpValueName ? lpValueName : u"";
  return modifyHive(k.hive, [&](Key& root) -> LSTATUS {
    Key* key = walk(root, k.path);
    if (!key) return ERROR_KEY_DELETED;
    key->setValue(name, dwType, data);
    return ERROR_SUCCESS;
  });
}

LSTATUS RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) {
  RegKey k;
  if (!resolve(hKey, k)) return ERROR_INVALID_HANDLE;
  if (!(k.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  std::u16string name = lpValueName ? lpValueName : u"";
  return modifyHive(k.hive, [&](Key& root) -> LSTATUS {
    Key* key = walk(root, k.path);
    return (key && key->removeValue(name)) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
  });
}

LSTATUS RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey) {
  RegKey k;
  if (!resolve(hKey, k)) return ERROR_INVALID_HANDLE;
  auto parts = joined(k, lpSubKey);
  if (parts.empty() || !lpSubKey || !*lpSubKey) return ERROR_INVALID_PARAMETER;
  return modifyHive(k.hive, [&](Key& root) -> LSTATUS {
    std::vector<std::u16string> parent(parts.begin(), parts.end() - 1);
    Key* p = walk(root, parent);
    Key* target = p ? p->findKey(parts.back()) : nullptr;
    if (!target) return ERROR_FILE_NOT_FOUND;
    if (!target->keys.empty()) return ERROR_ACCESS_DENIED;
    p->removeKey(parts.back());
    return ERROR_SUCCESS;
  });
}

LSTATUS RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD, LPWSTR lpClass,
                      LPDWORD lpcchClass, PFILETIME lpftLastWriteTime) {
  Key root;
  Key* key = nullptr;
  LSTATUS rc = loadKeyOf(hKey, root, key);
  if (rc != ERROR_SUCCESS) return rc;
  if (dwIndex >= key->keys.size()) return ERROR_NO_MORE_ITEMS;
  if (lpClass && lpcchClass && *lpcchClass) lpClass[0] = 0;
  if (lpcchClass) *lpcchClass = 0;
  if (lpftLastWriteTime) *lpftLastWriteTime = FILETIME{0, 0};
  return copyName(key->keys[dwIndex]->name, lpName, lpcchName);
}

LSTATUS RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName, LPDWORD, LPDWORD lpType,
                      LPBYTE lpData, LPDWORD lpcbData) {
  Key root;
  Key* key = nullptr;
  LSTATUS rc = loadKeyOf(hKey, root, key);
  if (rc != ERROR_SUCCESS) return rc;
  if (dwIndex >= key->values.size()) return ERROR_NO_MORE_ITEMS;
  const Value& v = key->values[dwIndex];
  rc = copyName(v.name, lpValueName, lpcchValueName);
  if (rc != ERROR_SUCCESS) return rc;
  return copyData(v, lpType, lpData, lpcbData);
}

LSTATUS RegCloseKey(HKEY hKey) {
  if (predefined(hKey)) return ERROR_SUCCESS;
  std::lock_guard<std::mutex> lock(g_keysMutex);
  auto* k = reinterpret_cast<RegKey*>(hKey);
  if (!hKey || !liveKeys().erase(k)) return ERROR_INVALID_HANDLE;
  delete k;
  return ERROR_SUCCESS;
}

}  // extern "C"

std::vector<tesnav::registry::SetAsideHive> tesnav::registry::takeSetAsideHives() {
  for (int hive : {1, 2}) {
    Key root;
    loadHive(hive, root);
  }
  std::vector<SetAsideHive> taken;
  std::lock_guard<std::mutex> lock(setAside().mutex);
  taken.swap(setAside().hives);
  return taken;
}
