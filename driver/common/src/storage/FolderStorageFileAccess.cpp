/*
 * Passes the folder storage operations straight to the storage_bridge functions, adding no checks,
 * caching or locking of its own; their results go back to the caller unchanged.
 */
#include "StorageBridge.h"
#include "StorageFileAccess.h"

std::vector<std::u16string> FolderStorageFileAccess::list(const std::u16string& prefix) const {
  return storage_bridge::list(prefix);
}

bool FolderStorageFileAccess::read(const std::u16string& path, std::vector<uint8_t>& bytes) const {
  return storage_bridge::read(path, bytes);
}

bool FolderStorageFileAccess::write(const std::u16string& path, const std::vector<uint8_t>& bytes) const {
  return storage_bridge::write(path, bytes);
}

FileDateTime FolderStorageFileAccess::fileTime(const std::u16string& path) const {
  return storage_bridge::getTime(path);
}
