// Access to the driver's data files, shipped either as a folder or packed into
// the driver archive (a ZIP file). Objects of this interface cross module
// boundaries: the order of the virtual operations is fixed.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FileDateTime.h"

class StorageFileAccess {
 public:
  virtual ~StorageFileAccess() = default;
  // Every file below the prefix (folder variant: complete paths with "/";
  // archive variant: entry names relative to the archive root).
  virtual std::vector<std::u16string> list(const std::u16string& prefix) const = 0;
  // Reads a whole file into bytes.
  virtual bool read(const std::u16string& path, std::vector<uint8_t>& bytes) const = 0;
  // Replaces a whole file; the archive variant refuses.
  virtual bool write(const std::u16string& path, const std::vector<uint8_t>& bytes) const = 0;
  // Last write time of a file (of the archive itself for "" on the archive variant).
  virtual FileDateTime fileTime(const std::u16string& path) const = 0;
};

// The data as a plain folder: paths go unchanged to the shared file operations.
class FolderStorageFileAccess : public StorageFileAccess {
 public:
  std::vector<std::u16string> list(const std::u16string& prefix) const override;
  bool read(const std::u16string& path, std::vector<uint8_t>& bytes) const override;
  bool write(const std::u16string& path, const std::vector<uint8_t>& bytes) const override;
  FileDateTime fileTime(const std::u16string& path) const override;
};

// The data packed into one ZIP archive; read-only, the archive is opened afresh
// for every call.
class StorageZipAccess : public StorageFileAccess {
 public:
  std::vector<std::u16string> list(const std::u16string& prefix) const override;
  bool read(const std::u16string& path, std::vector<uint8_t>& bytes) const override;
  bool write(const std::u16string& path, const std::vector<uint8_t>& bytes) const override;
  FileDateTime fileTime(const std::u16string& path) const override;

  void setArchivePath(const std::u16string& path) { archivePath_ = path; }
  const std::u16string& archivePath() const { return archivePath_; }

 private:
  std::u16string archivePath_;
};

// Backslashes become "/", then one leading "./" (or else one leading "/") is removed.
std::u16string NormalizeEntryPath(const std::u16string& path);

namespace storage_bridge {
class KeptArchive;
}

// Reader of one ZIP archive over minizip; lives for one storage call.

class ZipArchive {
 public:
  // Opens the archive; null when it cannot be opened as a ZIP archive.
  static std::unique_ptr<ZipArchive> open(const std::u16string& path);

  virtual ~ZipArchive();
  // Names of all file entries, sorted, each once; directories are not listed.
  virtual std::vector<std::u16string> listEntries();
  // Time of the entry (located case-insensitively); the default record when missing.
  virtual FileDateTime entryTime(const std::u16string& path);
  // The entry's bytes (located case-insensitively); false when missing or damaged.
  virtual bool readEntry(const std::u16string& path, std::vector<uint8_t>& bytes);
  virtual bool openArchive(const std::u16string& path);
  // Name of the entry under the cursor; empty for directories and on failure.
  virtual std::u16string currentEntryName();

  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;

 protected:
  ZipArchive() = default;

 private:
  void buildEntryList();
  bool locate(const std::u16string& path);

  void* handle_ = nullptr;                                   // minizip unzFile
  std::shared_ptr<const storage_bridge::KeptArchive> kept_;  // the bytes it reads, when kept
  std::vector<std::u16string> entries_;
  bool listed_ = false;
};
