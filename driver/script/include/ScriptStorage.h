// What the script environment needs of the driver's storage: the script
// sources (always from the driver's own archive or data folder), the folder
// for compiled chunks, and the storage's time. `LocalScriptStorage` puts it
// over the session's LocalStorage.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FileDateTime.h"

class ScriptStorage {
 public:
  virtual ~ScriptStorage() = default;
  // The file of a section (folder with "/") and name from the base storage
  // only; a copy in the user's folder never stands in for it.
  virtual bool readBaseFile(const std::u16string& section, const std::u16string& name,
                            std::vector<uint8_t>& bytes) = 0;
  // The storage folder of the driver shared by its users, with a trailing "\".
  virtual std::u16string commonFolder() = 0;
  // The base storage's time: the archive's last write, year 0 for a folder.
  virtual FileDateTime archiveTime() = 0;
};
