// A base storage in memory for the local-storage tests; counts reads.
#pragma once
#include <map>
#include <string>

#include "StorageFileAccess.h"

class MemoryStorage : public StorageFileAccess {
 public:
  std::map<std::u16string, std::string> files;  // by path as the storage is asked
  mutable int reads = 0;
  FileDateTime time;

  void put(const std::u16string& path, const std::string& bytes) { files[path] = bytes; }

  std::vector<std::u16string> list(const std::u16string&) const override { return {}; }
  bool read(const std::u16string& path, std::vector<uint8_t>& bytes) const override {
    ++reads;
    const auto it = files.find(path);
    if (it == files.end()) return false;
    bytes.assign(it->second.begin(), it->second.end());
    return true;
  }
  bool write(const std::u16string&, const std::vector<uint8_t>&) const override { return false; }
  FileDateTime fileTime(const std::u16string&) const override { return time; }
};
