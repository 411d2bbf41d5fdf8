// What the script environment needs of the driver's storage: the script
// sources (always from the driver's own archive or data folder), the folder
// for compiled chunks, and the storage's time. `LocalScriptStorage` puts it
// over the session's LocalStorage.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FileDateTime.h"

class LocalStorage;

class ScriptStorage {
 public:
  virtual ~ScriptStorage() = default;
  // The file of a section (folder with "/") and name from the base storage
  // only; a copy in the user's folder never stands in for it.
  virtual bool readBaseFile(const std::u16string& section, const std::u16string& name, std::vector<uint8_t>& bytes) = 0;
  // The folder for compiled chunks, with a trailing "\": one that only the
  // current user can write to (a chunk another user could plant there would
  // run in this user's process).
  virtual std::u16string cacheFolder() = 0;
  // The base storage's time: the archive's last write, year 0 for a folder.
  virtual FileDateTime archiveTime() = 0;
  // The session's local storage behind it, when there is one.
  virtual std::shared_ptr<LocalStorage> localStorage() const { return nullptr; }
};

// The script storage over a session's LocalStorage: sources from its base
// storage, compiled chunks in the user's own folder of it.
class LocalScriptStorage : public ScriptStorage {
 public:
  explicit LocalScriptStorage(std::shared_ptr<LocalStorage> storage) : storage_(std::move(storage)) {}
  bool readBaseFile(const std::u16string& section, const std::u16string& name, std::vector<uint8_t>& bytes) override;
  std::u16string cacheFolder() override;
  FileDateTime archiveTime() override;
  std::shared_ptr<LocalStorage> localStorage() const override { return storage_; }

 private:
  std::shared_ptr<LocalStorage> storage_;
};
