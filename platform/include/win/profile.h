// Initialisation (.ini) files.
//
// Sections and keys match case-insensitively; blanks around names and values
// are dropped, and one pair of quotes around a value is removed. Files are read
// as UTF-16LE when they start with its byte-order mark, as UTF-8 with its mark,
// and otherwise in the thread code page; a file is written back in the form it
// was read (new files: the thread code page). A name without a folder refers
// to the Windows folder.
#pragma once
#include "win/base.h"
#include "win/error.h"

extern "C" {
// Copies the value (or the default; NULL default: ""). A missing file, section
// or key gives the default. The result is truncated to size - 1 characters and
// the function returns size - 1 then. section NULL lists the section names,
// key NULL the keys of the section, each NUL-terminated, with a final NUL;
// such a list is truncated to size - 2.
WINAPI_EXPORT DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR returned,
                                             DWORD size, LPCWSTR fileName);
WINAPI_EXPORT DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR returned,
                                             DWORD size, LPCSTR fileName);
// Leading decimal digits (with a sign) of the value, or "0x" hex; default
// when the key is missing; 0 when the value has no digits.
WINAPI_EXPORT UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR fileName);
// value NULL deletes the key; key NULL deletes the section.
WINAPI_EXPORT BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR fileName);
// "key=value" lines of a section (comments and blank lines skipped), each
// NUL-terminated, with a final NUL; truncated to size - 2.
WINAPI_EXPORT DWORD GetPrivateProfileSectionW(LPCWSTR section, LPWSTR returned, DWORD size, LPCWSTR fileName);
WINAPI_EXPORT DWORD GetPrivateProfileSectionNamesW(LPWSTR returned, DWORD size, LPCWSTR fileName);
// Replaces the section with the NUL-separated "key=value" lines.
WINAPI_EXPORT BOOL WritePrivateProfileSectionW(LPCWSTR section, LPCWSTR lines, LPCWSTR fileName);
}
