/*
 * Finds where a module lies on disk and reads its settings from an ini file in the same folder.
 * The functions ending in OfPath just cut strings; those taking a HMODULE get the path from
 * Windows and hand it to them, and turn an exception into an empty string. GetModuleConfigString()
 * goes from handle to ini path to value, and GetModuleConfigPath() puts the module's folder in
 * front of that value.
 */
#include "ModuleConfig.h"

#include "StringUtil.h"

namespace {
constexpr DWORD kPathCapacity = 260;
constexpr DWORD kValueCapacity = 260;
}  // namespace

std::u16string ModuleFolderOfPath(const std::u16string& modulePath) {
  const size_t slash = modulePath.rfind(u'\\');
  return slash == std::u16string::npos ? std::u16string() : modulePath.substr(0, slash + 1);
}

namespace {
std::u16string fileNameOfPath(const std::u16string& modulePath) {
  const size_t slash = modulePath.rfind(u'\\');
  return slash == std::u16string::npos ? modulePath : modulePath.substr(slash + 1);
}
}  // namespace

// A file name without a dot gives an empty string, which IniPathOfModulePath() answers with its
// default ini name.
std::u16string ModuleBaseNameOfPath(const std::u16string& modulePath) {
  const std::u16string name = fileNameOfPath(modulePath);
  const size_t dot = name.rfind(u'.');
  return dot == std::u16string::npos ? std::u16string() : name.substr(0, dot);
}

// The last two characters of the base name give way to cl: C:\d\abcui.dll has the base abcui and
// yields C:\d\abccl.ini.
std::u16string IniPathOfModulePath(const std::u16string& modulePath) {
  const std::u16string base = ModuleBaseNameOfPath(modulePath);
  const std::u16string iniName =
      base.size() < 3 ? std::u16string(u"tesnavcl.ini") : base.substr(0, base.size() - 2) + u"cl.ini";
  return ModuleFolderOfPath(modulePath) + iniName;
}

HMODULE GetThisModuleHandle() {
  HMODULE module = nullptr;
  // The function's own address identifies the module this code is linked into. The reference count
  // stays as it was, so no FreeLibrary is owed.
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(&GetThisModuleHandle), &module))
    return nullptr;
  return module;
}

std::u16string GetModuleFilePath(HMODULE module) {
  try {
    WCHAR buffer[kPathCapacity] = {};
    if (GetModuleFileNameW(module, buffer, kPathCapacity) == 0) return {};
    return WideFromBuffer(buffer, kPathCapacity);
  } catch (...) {
    return {};
  }
}

std::u16string GetModuleFolder(HMODULE module) {
  try {
    return ModuleFolderOfPath(GetModuleFilePath(module));
  } catch (...) {
    return {};
  }
}

std::u16string GetModuleFileNameOnly(HMODULE module) {
  try {
    return fileNameOfPath(GetModuleFilePath(module));
  } catch (...) {
    return {};
  }
}

std::u16string GetModuleBaseName(HMODULE module) {
  try {
    return ModuleBaseNameOfPath(GetModuleFilePath(module));
  } catch (...) {
    return {};
  }
}

std::u16string GetModuleIniPath(HMODULE module) {
  try {
    // GetModuleFileNameW takes null as the process's executable, so without this test the ini name
    // would be derived from the running program.
    if (!module) return {};
    return IniPathOfModulePath(GetModuleFilePath(module));
  } catch (...) {
    return {};
  }
}

std::u16string GetModuleConfigString(HMODULE module, const WCHAR* key, const WCHAR* section) {
  try {
    if (!module || !key) return {};
    const std::u16string iniPath = GetModuleIniPath(module);
    if (iniPath.empty()) return {};
    WCHAR buffer[kValueCapacity] = {};
    const DWORD n = GetPrivateProfileStringW(section, key, nullptr, buffer, kValueCapacity, iniPath.c_str());
    // Zero stands for a missing file, section or key as well as for an empty value.
    if (n == 0) return {};
    return WideFromBuffer(buffer, kValueCapacity - 1);
  } catch (...) {
    return {};
  }
}

std::u16string GetModuleConfigPath(HMODULE module, const WCHAR* key, const WCHAR* section) {
  try {
    if (!module || !key) return {};
    // Without a value this is the folder alone, with its trailing backslash.
    return GetModuleFolder(module) + GetModuleConfigString(module, key, section);
  } catch (...) {
    return {};
  }
}
