/*
 * Screens file paths before handing the file work to storage_bridge, and makes or tests folders
 * and files that belong to the current user and are closed to writing by others. Empty paths fail
 * before the bridge is called. The ownership checks use POSIX calls on the native path instead.
 */
#include "ScriptFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "StorageBridge.h"
#include "tesnav/Paths.h"

namespace ScriptFiles {
namespace {

std::string parentOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool makeFolders(const std::string& folder, mode_t mode) {
  if (folder.empty()) return true;
  struct stat info;
  if (::stat(folder.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
  std::string parent = parentOf(folder);
  // "/" and "." are their own parents, which ends the recursion.
  if (parent != folder && !makeFolders(parent, 0755)) return false;
  return ::mkdir(folder.c_str(), mode) == 0 || errno == EEXIST;
}

bool ownedAndClosed(const std::string& path) {
  struct stat info;
  // lstat looks at the link itself; stat would report the owner and mode of its target.
  if (::lstat(path.c_str(), &info) != 0) return false;
  if (S_ISLNK(info.st_mode)) return false;
  return info.st_uid == ::geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

bool exists(const std::u16string& path) { return !path.empty() && storage_bridge::exists(path); }

bool read(const std::u16string& path, std::vector<uint8_t>& bytes) {
  if (path.empty()) return false;
  std::vector<uint8_t> data;
  if (!storage_bridge::read(path, data)) return false;
  // Swapped in only after success, so a failed read leaves bytes as it was.
  bytes.swap(data);
  return true;
}

bool write(const std::u16string& path, const std::vector<uint8_t>& bytes) {
  return !path.empty() && storage_bridge::write(path, bytes);
}

bool remove(const std::u16string& path) { return !path.empty() && storage_bridge::remove(path); }

FileDateTime getTime(const std::u16string& path) {
  if (path.empty()) return FileDateTime();  // year 0: no file can be named
  return storage_bridge::getTime(path);
}

bool setTime(const std::u16string& path, const FileDateTime& time) {
  if (path.empty() || time.year < 1601 || time.month < 1 || time.month > 12 || time.day < 1 || time.day > 31 ||
      time.hour > 23 || time.minute > 59 || time.second > 59)
    return false;
  return storage_bridge::setTime(path, time);
}

bool makePrivateFolder(const std::u16string& path) {
  // Trailing slashes have to go first, or parentOf("/a/b/") would name the folder itself.
  std::string native = tesnav::nativePath(path);
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  if (!makeFolders(parentOf(native), 0755)) return false;
  // An entry already there is accepted for now; ownedAndClosed decides whether its owner and mode
  // fit.
  if (::mkdir(native.c_str(), 0700) != 0 && errno != EEXIST) return false;
  return ownedAndClosed(native);
}

bool isPrivateFile(const std::u16string& path) {
  std::string native = tesnav::nativePath(path);
  // Write access to the folder would let others replace the file, so its direct parent is tested
  // too.
  return ownedAndClosed(native) && ownedAndClosed(parentOf(native));
}

}  // namespace ScriptFiles
