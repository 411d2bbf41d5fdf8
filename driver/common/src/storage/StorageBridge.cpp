#include "StorageBridge.h"

#if __has_include("SharedFile.h")
#include "SharedFile.h"
#include "UserIdentity.h"
#include "windows.h"
#endif

#include <sys/stat.h>
#include <sys/time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "StringUtil.h"
#include "tesnav/Root.h"
#include "tesnav/Paths.h"
#include "windows.h"

namespace fs = std::filesystem;

namespace storage_bridge {

std::string toUtf8(const std::u16string& text) { return WideToUtf8(text); }
std::u16string fromUtf8(const std::string& text) { return Utf8ToWide(text); }
// Interim until the code-page conversions of the foundation are defined.
std::string toAnsi(const std::u16string& text) { return tesnav::utf8FromUtf16(text); }
std::u16string fromAnsi(const std::string& text) { return tesnav::utf16FromUtf8(text); }

#if __has_include("SharedFile.h")

std::vector<std::u16string> list(const std::u16string& folder) { return SharedFile::list(folder); }
bool read(const std::u16string& path, std::vector<uint8_t>& bytes) {
  return SharedFile::read(path, bytes);
}
bool write(const std::u16string& path, const std::vector<uint8_t>& bytes) {
  return SharedFile::write(path, bytes);
}
bool exists(const std::u16string& path) { return SharedFile::exists(path); }
bool isDirectory(const std::u16string& path) { return SharedFile::isDirectory(path); }
bool remove(const std::u16string& path) { return SharedFile::remove(path); }
bool copy(const std::u16string& source, const std::u16string& target, bool overwrite) {
  return SharedFile::copy(source, target, overwrite);
}
FileDateTime getTime(const std::u16string& path) { return SharedFile::getTime(path); }
bool setTime(const std::u16string& path, const FileDateTime& time) {
  return SharedFile::setTime(path, time);
}

namespace {
// Access rights as the access lists carry them.
constexpr uint32_t kGenericAll = 0x10000000u;
constexpr uint32_t kReadAndTraverse = 0x80000000u | 0x20000000u;  // GENERIC_READ | GENERIC_EXECUTE
constexpr uint32_t kAddSubfolder = 0x00000004u;                   // FILE_ADD_SUBDIRECTORY

AceEntry rule(int32_t kind, uint32_t mask, const std::u16string& account = {}) {
  AceEntry e;
  e.kind = kind;
  e.allow = true;
  e.accessMask = mask;
  e.accountName = account;
  return e;
}
}  // namespace

void createFolder(const std::u16string& path, FolderAccess access, const std::u16string& user,
                  bool hidden) {
  std::vector<AceEntry> entries = {rule(kAceLocalSystem, kGenericAll),
                                   rule(kAceAdministrators, kGenericAll)};
  switch (access) {
    case FolderAccess::Shared:
      entries.push_back(rule(kAceEveryone, kReadAndTraverse | kAddSubfolder));
      break;
    case FolderAccess::Common:
      entries.push_back(rule(kAceEveryone, kReadAndTraverse));
      break;
    case FolderAccess::User:
      if (!user.empty()) entries.push_back(rule(kAceNamedAccount, kGenericAll, user));
      break;
  }
  SharedFile::createDirectories(path, &entries);
  if (hidden) SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN);
}

std::u16string commonAppDataFolder() { return GetCommonAppDataFolder(); }
std::u16string interactiveUserName() { return GetInteractiveUserName(); }

#else  // interim forms until the shared file operations land

namespace {
void listInto(const std::u16string& folder, std::vector<std::u16string>& out) {
  std::error_code ec;
  std::vector<fs::directory_entry> items;
  for (auto it = fs::directory_iterator(tesnav::nativePath(folder), ec);
       !ec && it != fs::directory_iterator(); it.increment(ec))
    items.push_back(*it);
  std::sort(items.begin(), items.end());
  std::u16string slashed = folder;
  std::replace(slashed.begin(), slashed.end(), u'\\', u'/');
  for (const auto& e : items) {
    const std::u16string name = tesnav::utf16FromUtf8(e.path().filename().string());
    if (e.is_symlink(ec)) continue;
    if (e.is_directory(ec))
      listInto(folder + name + u"\\", out);
    else
      out.push_back(slashed + name);
  }
}
}  // namespace

std::vector<std::u16string> list(const std::u16string& folder) {
  std::vector<std::u16string> out;
  listInto(folder, out);
  return out;
}

bool read(const std::u16string& path, std::vector<uint8_t>& bytes) {
  std::ifstream in(tesnav::nativePath(path), std::ios::binary);
  if (!in) return false;
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  bytes = std::move(data);
  return true;
}

bool write(const std::u16string& path, const std::vector<uint8_t>& bytes) {
  const fs::path native = tesnav::nativePath(path);
  std::error_code ec;
  if (native.has_parent_path()) fs::create_directories(native.parent_path(), ec);
  std::ofstream out(native, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

bool exists(const std::u16string& path) {
  std::error_code ec;
  return fs::exists(tesnav::nativePath(path), ec);
}

bool isDirectory(const std::u16string& path) {
  std::error_code ec;
  return fs::is_directory(tesnav::nativePath(path), ec);
}

bool remove(const std::u16string& path) {
  std::error_code ec;
  return fs::remove(tesnav::nativePath(path), ec);
}

bool copy(const std::u16string& source, const std::u16string& target, bool overwrite) {
  std::error_code ec;
  const fs::path to = tesnav::nativePath(target);
  if (to.has_parent_path() && !fs::is_directory(to.parent_path(), ec)) return false;
  return fs::copy_file(tesnav::nativePath(source), to,
                       overwrite ? fs::copy_options::overwrite_existing : fs::copy_options::none,
                       ec);
}

FileDateTime getTime(const std::u16string& path) {
  FileDateTime t;
  struct stat st {};
  std::time_t secs = -11644473600;  // a missing file reads as 1601-01-01 00:00:00
  if (::stat(tesnav::nativePath(path).c_str(), &st) == 0) secs = st.st_mtime;
  std::tm tm{};
  gmtime_r(&secs, &tm);
  t.year = static_cast<uint16_t>(tm.tm_year + 1900);
  t.month = static_cast<uint16_t>(tm.tm_mon + 1);
  t.day = static_cast<uint16_t>(tm.tm_mday);
  t.hour = static_cast<uint16_t>(tm.tm_hour);
  t.minute = static_cast<uint16_t>(tm.tm_min);
  t.second = static_cast<uint16_t>(tm.tm_sec);
  return t;
}

bool setTime(const std::u16string& path, const FileDateTime& time) {
  std::tm tm{};
  tm.tm_year = time.year - 1900;
  tm.tm_mon = time.month - 1;
  tm.tm_mday = time.day;
  tm.tm_hour = time.hour;
  tm.tm_min = time.minute;
  tm.tm_sec = time.second;
  const std::time_t secs = timegm(&tm);
  struct timeval tv[2] = {{secs, 0}, {secs, 0}};
  return ::utimes(tesnav::nativePath(path).c_str(), tv) == 0;
}

void createFolder(const std::u16string& path, FolderAccess access, const std::u16string&, bool) {
  std::error_code ec;
  const fs::path native = tesnav::nativePath(path);
  if (fs::is_directory(native, ec)) return;
  fs::create_directories(native, ec);
  if (!ec && access == FolderAccess::User)
    fs::permissions(native, fs::perms::owner_all, fs::perm_options::replace, ec);
}

std::u16string commonAppDataFolder() {
  return tesnav::windowsPath(tesnav::rootSubfolder("ProgramData"));
}

std::u16string interactiveUserName() {
  const char* user = std::getenv("TESNAV_USER");
  return tesnav::utf16FromUtf8(user && *user ? user : "user");
}

#endif

void debugOutput(const std::u16string& text) {
#if __has_include("win/debug.h")
  OutputDebugStringW(text.c_str());
#else
  if (std::getenv("TESNAV_DEBUG")) std::fprintf(stderr, "%s", tesnav::utf8FromUtf16(text).c_str());
#endif
}

}  // namespace storage_bridge
