// A module loaded at run time, freed when its owner destroys the DllFile.
// Function pointers taken from it are valid only while it lives.
#pragma once

#include <memory>
#include <string>

#include "windows.h"

class DllFile {
 public:
  // Loads with LoadLibraryExW(path, no file, LOAD_WITH_ALTERED_SEARCH_PATH);
  // null when the load or the allocation fails. Never throws.
  static std::unique_ptr<DllFile> create(const std::u16string& path);
  // As create, and the module then stays loaded until the process ends (a
  // library the driver calls again and again: loading, relocating and
  // attaching it, and what it keeps of its files, are paid once).
  static std::unique_ptr<DllFile> createKept(const std::u16string& path);
  // Keeps the module loaded until the process ends, as createKept does: for
  // a caller that keeps only a library that bound completely.
  void keep() const;

  virtual ~DllFile();
  DllFile(const DllFile&) = delete;
  DllFile& operator=(const DllFile&) = delete;

  HMODULE handle() const { return module_; }
  // GetProcAddress on the module; null when missing.
  void* symbol(const char* name) const;
  template <class Function>
  Function function(const char* name) const {
    return reinterpret_cast<Function>(symbol(name));
  }

 private:
  DllFile() = default;
  HMODULE module_ = nullptr;
};
