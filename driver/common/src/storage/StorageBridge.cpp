/*
 * Gives the storage one set of functions for text conversion, file access and folders. Most pass
 * straight on to SharedFile or the string helpers. The folder functions add rules of their own:
 * createFolder first removes a link standing at the path, then creates the folder with an access
 * list chosen by FolderAccess.
 */
#include "StorageBridge.h"

#include "SharedFile.h"
#include "StringUtil.h"
#include "UserIdentity.h"
#include "windows.h"

namespace storage_bridge {

std::string toUtf8(const std::u16string& text) { return WideToUtf8(text); }
std::u16string fromUtf8(const std::string& text) { return Utf8ToWide(text); }
std::string toAnsi(const std::u16string& text) { return WideToAnsi(text); }
std::u16string fromAnsi(const std::string& text) { return AnsiToWide(text); }

std::vector<std::u16string> list(const std::u16string& folder) { return SharedFile::list(folder); }
bool read(const std::u16string& path, std::vector<uint8_t>& bytes) { return SharedFile::read(path, bytes); }
bool write(const std::u16string& path, const std::vector<uint8_t>& bytes) { return SharedFile::write(path, bytes); }
bool exists(const std::u16string& path) { return SharedFile::exists(path); }
bool isDirectory(const std::u16string& path) { return SharedFile::isDirectory(path); }
bool remove(const std::u16string& path) { return SharedFile::remove(path); }
bool copy(const std::u16string& source, const std::u16string& target, bool overwrite) {
  return SharedFile::copy(source, target, overwrite);
}
FileDateTime getTime(const std::u16string& path) { return SharedFile::getTime(path); }
bool setTime(const std::u16string& path, const FileDateTime& time) { return SharedFile::setTime(path, time); }

namespace {
// Access rights as the access lists carry them.
constexpr uint32_t kGenericAll = 0x10000000u;
constexpr uint32_t kReadAndTraverse = 0x80000000u | 0x20000000u;  // GENERIC_READ | GENERIC_EXECUTE
// Lets a user create the next level under a shared folder. Adding files is a separate right, which
// is not granted.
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

namespace {
// A name ending in a separator can be resolved to the link's target, so the link checks ask
// without it: "a\b\" becomes "a\b".
std::u16string withoutTrailingSeparator(std::u16string path) {
  while (!path.empty() && (path.back() == u'\\' || path.back() == u'/')) path.pop_back();
  return path;
}

}  // namespace

namespace {
// A link where a folder of the storage's own is expected is taken away (its
// target stays as it is): the storage never writes through one into a
// folder that is not its own.
void removeLinkAt(const std::u16string& path) {
  const std::u16string folder = withoutTrailingSeparator(path);
  // RemoveDirectoryW takes away a link to a folder and fails on a link to a file, which
  // DeleteFileW then handles. Anything that is not a link is left alone.
  if (isLink(folder) && !RemoveDirectoryW(folder.c_str())) DeleteFileW(folder.c_str());
}
}  // namespace

bool isLink(const std::u16string& path) {
  const DWORD attributes = GetFileAttributesW(withoutTrailingSeparator(path).c_str());
  // INVALID_FILE_ATTRIBUTES has all bits set, so without the first test a missing path would count
  // as a link.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool isOwnFolder(const std::u16string& path) {
  // The link test is needed because a link to a folder can also pass as a directory.
  return SharedFile::isDirectory(path) && !isLink(withoutTrailingSeparator(path));
}

void createFolder(const std::u16string& path, FolderAccess access, const std::u16string& user, bool hidden) {
  // Has to come before the creation, which could otherwise accept the link as the existing folder.
  removeLinkAt(path);
  std::vector<AceEntry> entries = {rule(kAceLocalSystem, kGenericAll), rule(kAceAdministrators, kGenericAll)};
  switch (access) {
    case FolderAccess::Shared:
      entries.push_back(rule(kAceEveryone, kReadAndTraverse | kAddSubfolder));
      break;
    case FolderAccess::Common:
      entries.push_back(rule(kAceEveryone, kReadAndTraverse));
      break;
    case FolderAccess::User:
      // With no user name, just the system and administrator entries are passed on.
      if (!user.empty()) entries.push_back(rule(kAceNamedAccount, kGenericAll, user));
      break;
  }
  // No result is returned to the caller; a failure shows up when a file in the folder is used.
  SharedFile::createDirectories(path, &entries);
  if (hidden) SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN);
}

std::u16string commonAppDataFolder() { return GetCommonAppDataFolder(); }
std::u16string interactiveUserName() { return GetInteractiveUserName(); }

void debugOutput(const std::u16string& text) { OutputDebugStringW(text.c_str()); }

}  // namespace storage_bridge
