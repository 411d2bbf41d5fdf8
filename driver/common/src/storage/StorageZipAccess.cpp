/*
 * Read-only access to the entries of a ZIP archive: each listing or read opens its own ZipArchive
 * and drops it on return, and writing is refused.
 */
#include "StorageBridge.h"
#include "StorageFileAccess.h"

std::vector<std::u16string> StorageZipAccess::list(const std::u16string& prefix) const {
  std::unique_ptr<ZipArchive> zip = ZipArchive::open(archivePath_);
  if (!zip) return {};
  std::vector<std::u16string> names = zip->listEntries();
  if (prefix.empty()) return names;
  // Backslashes and a leading "./" or "/" go, so ".\data" is compared as "data". The test is
  // case-sensitive and ignores folder borders: "data" also matches "database.txt".
  const std::u16string wanted = NormalizeEntryPath(prefix);
  std::vector<std::u16string> out;
  for (auto& name : names)
    if (name.compare(0, wanted.size(), wanted) == 0) out.push_back(std::move(name));
  return out;
}

bool StorageZipAccess::read(const std::u16string& path, std::vector<uint8_t>& bytes) const {
  std::unique_ptr<ZipArchive> zip = ZipArchive::open(archivePath_);
  if (!zip) return false;
  return zip->readEntry(path, bytes);
}

bool StorageZipAccess::write(const std::u16string&, const std::vector<uint8_t>&) const { return false; }

FileDateTime StorageZipAccess::fileTime(const std::u16string& path) const {
  // An empty path asks for the time of the archive file itself.
  if (path.empty()) return storage_bridge::getTime(archivePath_);
  std::unique_ptr<ZipArchive> zip = ZipArchive::open(archivePath_);
  if (!zip) return FileDateTime();
  return zip->entryTime(path);
}
