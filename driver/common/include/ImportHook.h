// Per hook name, a table of a module's imports (DLL -> function -> import
// slot) and the replacement of single slots: how the user-interface module
// redirects its own MessageBoxW to the centring replacement.
//
// The slots are the ones the module really calls through (the import
// directory that the platform lays out over the module's import slots,
// tesnav/ModuleImage.h): rewriting one redirects the module's calls.
#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "CriticalSection.h"
#include "windows.h"

class ImportHook {
 public:
  struct HookEntry {
    int32_t referenceCount = 0;
    // Upper-cased DLL name -> function name (or ordinal as decimal text) -> slot.
    std::map<std::u16string, std::map<std::u16string, void**>> imports;
  };

  // The module whose imports `load` reads: set at process attach; when unset,
  // GetModuleHandleW(NULL).
  static void setModuleBase(HMODULE base);
  static HMODULE moduleBase();

  static bool load(const std::u16string& hookName, CriticalSection* moduleLock);
  // The plug-in hosts' variant: the imports of another loaded module.
  static bool loadModule(const std::u16string& hookName, HMODULE module, CriticalSection* moduleLock);
  static bool replaceImport(const std::u16string& hookName, const std::u16string& dllName,
                            const std::u16string& functionName, const void* replacement);
  static void release(const std::u16string& hookName, CriticalSection* moduleLock);

  // For tests: the reference count of a hook name (0 when absent).
  static int32_t referenceCount(const std::u16string& hookName);
};
