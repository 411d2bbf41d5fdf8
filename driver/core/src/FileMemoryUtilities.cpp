/*
 * Thin wrappers over Win32 calls for files, heap blocks, file mappings, the registry and text
 * conversion. They turn the various failure signs of the system into null, zero or FALSE, so a
 * caller has one simple test.
 */
#include "FileMemoryUtilities.h"

#include <cmath>
#include <stdexcept>
#include <vector>

HANDLE UTL_CreateFile(const char* path) {
  if (!path) return nullptr;
  // Exclusive: a second job that picks the same file name fails instead of
  // interleaving its pages with ours.
  HANDLE file =
      CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  // CreateFileA signals failure with INVALID_HANDLE_VALUE, which is not null, hence the
  // translation.
  return file == INVALID_HANDLE_VALUE ? nullptr : file;
}

BOOL UTL_DeleteFile(const WCHAR* path) { return path ? DeleteFileW(path) : FALSE; }

// Zero can mean a failed read or the end of the file; the two cannot be told apart from the
// result.
DWORD UTL_ReadFile(HANDLE file, void* buffer, DWORD count) {
  DWORD done = 0;
  if (!ReadFile(file, buffer, count, &done, nullptr)) return 0;
  return done;
}

DWORD UTL_WriteFile(HANDLE file, const void* buffer, DWORD count) {
  DWORD done = 0;
  if (!WriteFile(file, buffer, count, &done, nullptr)) return 0;
  return done;
}

// The block comes zeroed from the process heap and must go back through UTL_free, not free or
// delete.
void* UTL_malloc(SIZE_T count) { return HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, count); }

BOOL UTL_free(void* block) { return HeapFree(GetProcessHeap(), 0, block); }

// A size of 0 maps the whole file, and a size beyond its end makes the file grow. The caller
// unmaps the view and, if it asked for the mapping handle, closes that too.
void* UTL_MapFile(HANDLE file, DWORD size, HANDLE* mapping) {
  if (mapping) *mapping = nullptr;
  HANDLE map = CreateFileMappingW(file, nullptr, PAGE_READWRITE, 0, size, nullptr);
  if (!map) return nullptr;
  void* view = MapViewOfFile(map, FILE_MAP_WRITE, 0, 0, size);
  if (!view) {
    CloseHandle(map);
    return nullptr;
  }
  if (mapping)
    *mapping = map;
  else
    CloseHandle(map);  // nobody to hand it to; the view keeps the mapping alive
  return view;
}

// The tolerance scales with the lower value, so next to zero it vanishes: 0 and 1e-300 are not
// nearly equal. NaN equals nothing.
BOOL IsNearlyEqual(double a, double b) {
  return std::fabs(a - b) <= std::fabs(std::fmin(a, b)) * 2.220446049250313e-16 ? TRUE : FALSE;
}

BOOL ReadMachineRegistryDword(const WCHAR* subKey, const WCHAR* valueName, DWORD* value) {
  if (!subKey || !*subKey || !valueName || !*valueName || !value) return FALSE;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return FALSE;
  DWORD type = 0;
  DWORD size = sizeof(DWORD);
  DWORD data = 0;
  const LONG status = RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size);
  RegCloseKey(key);
  // The type is checked as well, because a short string or binary value would also fit in four
  // bytes. *value is written only on success.
  if (status != ERROR_SUCCESS || type != REG_DWORD) return FALSE;
  *value = data;
  return TRUE;
}

BOOL WideToAnsiChecked(const std::u16string& text, std::string& out) {
  try {
    // The first call only counts the bytes. Length -1 makes the count include the terminating
    // zero, and the conversion stops at the first zero inside the text.
    const int needed =
        WideCharToMultiByte(CP_THREAD_ACP, WC_NO_BEST_FIT_CHARS, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (needed < 1) {
      out.clear();
      return TRUE;
    }
    std::vector<char> buffer(static_cast<size_t>(needed));
    if (WideCharToMultiByte(CP_THREAD_ACP, WC_NO_BEST_FIT_CHARS, text.c_str(), -1, buffer.data(), needed, nullptr,
                            nullptr) == 0)
      throw std::runtime_error("WideCharToMultiByte failed.");
    out.assign(buffer.data());
    return TRUE;
  } catch (...) {
    return FALSE;
  }
}
