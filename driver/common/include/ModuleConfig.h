// Module paths and the configuration ini beside the modules.
//
// Every module passes its own module handle; the ini name is built from the
// module's file name (base name minus its last two characters, then
// "cl.ini"), so every module of the driver finds the same tesnavcl.ini.
// Nothing is cached: each read goes to the file. None of these throws.
#pragma once

#include <string>

#include "windows.h"

// The module this code is linked into (each module links its own copy of
// the foundation, so the answer is the calling module); null on failure.
HMODULE GetThisModuleHandle();

// GetModuleFileNameW into a 260-character buffer; "" on failure.
std::u16string GetModuleFilePath(HMODULE module);
// The path up to and including its last backslash; "" without one.
std::u16string GetModuleFolder(HMODULE module);
// The path after its last backslash (the whole path without one).
std::u16string GetModuleFileNameOnly(HMODULE module);
// The file name without its extension; "" when the name has no ".".
std::u16string GetModuleBaseName(HMODULE module);
// Folder + ini name; "" for a null module.
std::u16string GetModuleIniPath(HMODULE module);
// The value of key in section of the module's ini (at most 259 characters);
// "" when the module or key is null, or the file, section or key is missing.
// Note the order: key before section.
std::u16string GetModuleConfigString(HMODULE module, const WCHAR* key, const WCHAR* section);
// GetModuleFolder + GetModuleConfigString: a missing key gives the bare
// folder. "" when the module or the key is null.
std::u16string GetModuleConfigPath(HMODULE module, const WCHAR* key, const WCHAR* section);

// The same rules over a module file path (for callers that hold a path).
std::u16string ModuleFolderOfPath(const std::u16string& modulePath);
std::u16string ModuleBaseNameOfPath(const std::u16string& modulePath);
std::u16string IniPathOfModulePath(const std::u16string& modulePath);
