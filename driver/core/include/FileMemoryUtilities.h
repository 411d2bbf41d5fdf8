// Thin file, heap, file-mapping, registry and code-page helpers of the
// graphics side. Failures come back as null, 0 or FALSE; nothing throws.
// The callers turn a failure into "UTL_CreateFile failed", "UTL_WriteFile
// failed" or "UTL_malloc failed".
#pragma once

#include <cstdint>
#include <string>

#include "windows.h"

// Creates or empties the file (read and write access) and opens it for this
// caller alone; null on failure. The path is in the thread's ANSI code page.
HANDLE UTL_CreateFile(const char* path);
BOOL UTL_DeleteFile(const WCHAR* path);
// One ReadFile / WriteFile call; the count transferred, 0 on failure.
DWORD UTL_ReadFile(HANDLE file, void* buffer, DWORD count);
DWORD UTL_WriteFile(HANDLE file, const void* buffer, DWORD count);
// Zero-filled block of the process heap; give it back with UTL_free only.
void* UTL_malloc(SIZE_T count);
BOOL UTL_free(void* block);
// Maps `size` bytes of the file for writing; the mapping handle goes to
// *mapping (null on failure). The caller owns view, mapping and file.
void* UTL_MapFile(HANDLE file, DWORD size, HANDLE* mapping);

// |a - b| <= |min(a, b)| * 2^-52: a difference from 0 is never near, NaN is
// near nothing.
BOOL IsNearlyEqual(double a, double b);

// A REG_DWORD value under HKEY_LOCAL_MACHINE\subKey; FALSE for a missing key
// or value, another type, or empty arguments.
BOOL ReadMachineRegistryDword(const WCHAR* subKey, const WCHAR* valueName, DWORD* value);

// The text in the thread's ANSI code page (characters it lacks become its
// default character); FALSE, with `out` unchanged, when the conversion fails.
BOOL WideToAnsiChecked(const std::u16string& text, std::string& out);
