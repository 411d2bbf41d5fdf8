// The driver core's access to the driver archive: a StorageFileAccess made
// from a module handle, whose configuration ini names the archive
// (Archive_FileName in common_scope); every operation goes to an inner
// StorageZipAccess.
#pragma once
#include <memory>

#include "StorageFileAccess.h"
#include "windows.h"

class CfzAccess : public StorageFileAccess {
 public:
  // Without a module handle there is no inner storage: reads fail and the
  // time is the default record. Raises std::bad_alloc when out of memory.
  CfzAccess(HMODULE module, void* moduleLock);

  std::vector<std::u16string> list(const std::u16string& prefix) const override;
  bool read(const std::u16string& path, std::vector<uint8_t>& bytes) const override;
  // Refused without bytes or path; otherwise the archive's answer (always false).
  bool write(const std::u16string& path, const std::vector<uint8_t>& bytes) const override;
  FileDateTime fileTime(const std::u16string& path) const override;

  const StorageZipAccess* inner() const { return inner_.get(); }
  void* moduleLock() const { return moduleLock_; }

 private:
  HMODULE module_;
  void* moduleLock_;  // kept, not used
  std::unique_ptr<StorageZipAccess> inner_;
};

// A new CfzAccess; raises std::bad_alloc when out of memory.
std::unique_ptr<CfzAccess> CreateCfzAccess(HMODULE module, void* moduleLock);
