// File version information, in a block of our own that VerQueryValueW reads:
// from the table tests fill for outside files (tesnav/VersionInfo.h), else
// from the version record the file itself carries (tesnav/VersionRecord.h).
#include <cstring>
#include <map>
#include <mutex>

#include "../Internal.h"
#include "VersionRecord.h"
#include "tesnav/VersionInfo.h"
#include "windows.h"

namespace {

// A function-local static is built on the first call, so setFileVersion works even from another
// file's static initializer.
std::mutex& mutex() {
  static std::mutex m;
  return m;
}

std::map<std::u16string, tesnav::version::FileVersion>& table() {
  static std::map<std::u16string, tesnav::version::FileVersion> t;
  return t;
}

// Entries and lookups both go through this key, so "C:/App/X.dll" and "c:\app\x.dll" meet in one
// entry. A null path becomes the empty key.
std::u16string keyOf(LPCWSTR path) {
  std::u16string k = tesnav::detail::lowerAscii(path ? path : u"");
  for (auto& c : k)
    if (c == u'/') c = u'\\';
  return k;
}

constexpr DWORD kMagic = 0x52455654;  // "TVER"

void putWord(std::vector<BYTE>& b, WORD v) {
  b.push_back(static_cast<BYTE>(v));
  b.push_back(static_cast<BYTE>(v >> 8));
}

// The length word counts characters without the closing zero: "AB" takes 2 + 4 + 2 = 8 bytes. The
// zero lets VerQueryValueW hand out a pointer into the block as a terminated string.
void putText(std::vector<BYTE>& b, const std::u16string& s) {
  putWord(b, static_cast<WORD>(s.size()));
  for (char16_t c : s) putWord(b, c);
  putWord(b, 0);
}

// The layout is mark, translation count, pairs, string count, then name and value texts. One
// translation and no strings give 4 + 2 + 4 + 2 = 12 bytes. VerQueryValueW walks the same layout,
// so change both together.
std::vector<BYTE> blockOf(const tesnav::version::FileVersion& v) {
  std::vector<BYTE> b(4);
  std::memcpy(b.data(), &kMagic, 4);
  putWord(b, static_cast<WORD>(v.translations.size()));
  for (auto& [lang, cp] : v.translations) {
    putWord(b, lang);
    putWord(b, cp);
  }
  putWord(b, static_cast<WORD>(v.strings.size()));
  for (auto& [name, value] : v.strings) {
    // Names are lowered because VerQueryValueW lowers the query and then compares exactly; values
    // keep their case.
    putText(b, tesnav::detail::lowerAscii(name));
    putText(b, value);
  }
  return b;
}

bool inTable(LPCWSTR path, tesnav::version::FileVersion& version) {
  std::lock_guard<std::mutex> lock(mutex());
  auto it = table().find(keyOf(path));
  if (it == table().end()) return false;
  // Copied while the lock is held, so the caller can go on using it after another thread changes
  // the table.
  version = it->second;
  return true;
}

bool find(LPCWSTR path, std::vector<BYTE>& block) {
  tesnav::version::FileVersion version;
  // A table entry wins over the file's own record. For a null or empty path the file is not tried
  // and the preset error stands.
  if (!inTable(path, version)) {
    DWORD error = ERROR_RESOURCE_TYPE_NOT_FOUND;
    if (!path || !*path || !tesnav::version::readVersionRecord(tesnav::detail::hostPath(path), version, error)) {
      SetLastError(error);
      return false;
    }
  }
  block = blockOf(version);
  return true;
}

}  // namespace

namespace tesnav::version {

void setFileVersion(const std::u16string& path, const FileVersion& version) {
  std::lock_guard<std::mutex> lock(mutex());
  table()[keyOf(path.c_str())] = version;
}

void clearFileVersions() {
  std::lock_guard<std::mutex> lock(mutex());
  table().clear();
}

}  // namespace tesnav::version

extern "C" {

DWORD GetFileVersionInfoSizeW(LPCWSTR path, LPDWORD handle) {
  if (handle) *handle = 0;
  std::vector<BYTE> block;
  if (!find(path, block)) return 0;
  return static_cast<DWORD>(block.size());
}

BOOL GetFileVersionInfoW(LPCWSTR path, DWORD, DWORD size, LPVOID data) {
  std::vector<BYTE> block;
  if (!data || !find(path, block)) return FALSE;
  if (size < block.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(data, block.data(), block.size());
  return TRUE;
}

// The block must come from GetFileVersionInfoW. Results point into it and live only as long as it
// does.
BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, PUINT length) {
  if (!block || !subBlock || !buffer || !length) return FALSE;
  const BYTE* p = static_cast<const BYTE*>(block);
  DWORD magic;
  std::memcpy(&magic, p, 4);
  if (magic != kMagic) return FALSE;
  p += 4;
  auto word = [&p]() {
    WORD v;
    std::memcpy(&v, p, 2);
    p += 2;
    return v;
  };
  const std::u16string query = tesnav::detail::lowerAscii(subBlock);
  const WORD translations = word();
  // The length is in bytes here, 4 for each pair; for strings below it counts characters with the
  // closing zero, so "1.0" gives 4.
  if (query == u"\\varfileinfo\\translation") {
    if (!translations) return FALSE;
    *buffer = const_cast<BYTE*>(p);
    *length = 4u * translations;
    return TRUE;
  }
  p += 4u * translations;
  const std::u16string prefix = u"\\stringfileinfo\\";
  if (query.compare(0, prefix.size(), prefix) != 0) return FALSE;
  // What remains is translation and name together: "\StringFileInfo\040904B0\ProductName" leaves
  // "040904b0\productname", the form in which parseVersionRecord builds its names.
  const std::u16string wanted = query.substr(prefix.size());
  const WORD strings = word();
  for (WORD i = 0; i < strings; ++i) {
    const WORD nameLength = word();
    std::u16string name(nameLength, u'\0');
    std::memcpy(&name[0], p, 2u * nameLength);
    // Steps over the characters and the zero word that putText adds.
    p += 2u * nameLength + 2;
    const WORD valueLength = word();
    if (name == wanted) {
      *buffer = const_cast<BYTE*>(p);
      *length = valueLength + 1u;
      return TRUE;
    }
    p += 2u * valueLength + 2;
  }
  return FALSE;
}

}  // extern "C"
