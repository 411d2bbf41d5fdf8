#include "DllFile.h"

#include <new>

#include "MakeShared.h"

std::unique_ptr<DllFile> DllFile::create(const std::u16string& path) {
  try {
    std::unique_ptr<DllFile> file(new (std::nothrow) DllFile());
    if (!file) ThrowBadAllocation("Bad Allocation : DllFile.");
    if (path.empty()) return nullptr;
    file->module_ = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!file->module_) return nullptr;
    return file;
  } catch (...) {
    return nullptr;
  }
}

DllFile::~DllFile() {
  if (module_) FreeLibrary(module_);
}

void* DllFile::symbol(const char* name) const {
  if (!module_ || !name) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(module_, name));
}
