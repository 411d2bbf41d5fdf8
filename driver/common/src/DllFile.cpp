/*
 * Owns a loaded library and looks up its exports. The create functions return null on failure, and
 * the destructor frees the library.
 */
#include "DllFile.h"

#include <new>

#include "MakeShared.h"

std::unique_ptr<DllFile> DllFile::create(const std::u16string& path) {
  try {
    std::unique_ptr<DllFile> file(new (std::nothrow) DllFile());
    if (!file) ThrowBadAllocation("Bad Allocation : DllFile.");
    if (path.empty()) return nullptr;
    // Given a full path, this flag makes Windows look for the library's own dependencies in its
    // folder first.
    file->module_ = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!file->module_) return nullptr;
    return file;
  } catch (...) {
    return nullptr;
  }
}

std::unique_ptr<DllFile> DllFile::createKept(const std::u16string& path) {
  std::unique_ptr<DllFile> file = create(path);
  if (file) file->keep();
  return file;
}

// Pins the module until the process ends, so the destructor's FreeLibrary no longer unloads it.
// The handle serves as an address inside the module.
void DllFile::keep() const {
  HMODULE kept = nullptr;
  if (module_)
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<LPCWSTR>(module_), &kept);
}

DllFile::~DllFile() {
  if (module_) FreeLibrary(module_);
}

void* DllFile::symbol(const char* name) const {
  if (!module_ || !name) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(module_, name));
}
