// Registry: HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE of the stand-in, kept
// under the root. Functions answer a Win32 error code (LSTATUS).
#pragma once
#include "win/base.h"
#include "win/error.h"

// Declares the root handles, value types, access masks and calls through which a caller works on
// the registry. A caller opens or creates a key under one of the root handles, passes the handle
// it receives to the query, set, enumerate and delete calls, and gives it back with RegCloseKey.
// Results come back through out parameters because the return value is the error code itself.
struct _SECURITY_ATTRIBUTES;  // defined by the security area; only passed on

#ifndef ERROR_KEY_DELETED
#define ERROR_KEY_DELETED 1018L
#endif

typedef LONG LSTATUS;
// win/security.h declares REGSAM too, as ACCESS_MASK. Both are DWORD, so a file that includes the
// two headers compiles; changing one alone breaks it.
typedef DWORD REGSAM;

#define REG_NONE 0u
#define REG_SZ 1u
#define REG_EXPAND_SZ 2u
#define REG_BINARY 3u
#define REG_DWORD 4u
#define REG_DWORD_LITTLE_ENDIAN 4u
#define REG_DWORD_BIG_ENDIAN 5u
#define REG_LINK 6u
#define REG_MULTI_SZ 7u
#define REG_QWORD 11u

// The unsigned value widens without sign extension, so with a 64-bit ULONG_PTR this root is
// 0x0000000080000000. The reinterpret_cast also keeps it out of case labels and constexpr.
#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000002u)))
#define HKEY_USERS (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000003u)))

#define KEY_QUERY_VALUE 0x0001u
#define KEY_SET_VALUE 0x0002u
#define KEY_CREATE_SUB_KEY 0x0004u
#define KEY_ENUMERATE_SUB_KEYS 0x0008u
#define KEY_NOTIFY 0x0010u
#define KEY_CREATE_LINK 0x0020u
#define KEY_WOW64_64KEY 0x0100u
#define KEY_WOW64_32KEY 0x0200u
#define KEY_READ 0x00020019u
#define KEY_WRITE 0x00020006u
#define KEY_EXECUTE 0x00020019u
// 0x000F0000 (the standard rights) plus 0x3F, the sum of the six specific rights from
// KEY_QUERY_VALUE to KEY_CREATE_LINK. The two WOW64 view flags lie outside it and must be added
// separately.
#define KEY_ALL_ACCESS 0x000F003Fu

#define REG_OPTION_NON_VOLATILE 0x00000000u
#define REG_OPTION_VOLATILE 0x00000001u
#define REG_CREATED_NEW_KEY 0x00000001u
#define REG_OPENED_EXISTING_KEY 0x00000002u

extern "C" {
WINAPI_EXPORT LSTATUS RegOpenCurrentUser(REGSAM samDesired, PHKEY phkResult);
WINAPI_EXPORT LSTATUS RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved, LPWSTR lpClass, DWORD dwOptions,
                                      REGSAM samDesired, struct _SECURITY_ATTRIBUTES* lpSecurityAttributes,
                                      PHKEY phkResult, LPDWORD lpdwDisposition);
WINAPI_EXPORT LSTATUS RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
WINAPI_EXPORT LSTATUS RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                                       LPBYTE lpData, LPDWORD lpcbData);
WINAPI_EXPORT LSTATUS RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                                     DWORD cbData);
WINAPI_EXPORT LSTATUS RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName);
// Deletes a key without sub-keys (ERROR_ACCESS_DENIED when it has some).
WINAPI_EXPORT LSTATUS RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey);
WINAPI_EXPORT LSTATUS RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
                                    LPWSTR lpClass, LPDWORD lpcchClass, PFILETIME lpftLastWriteTime);
WINAPI_EXPORT LSTATUS RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName,
                                    LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);
WINAPI_EXPORT LSTATUS RegCloseKey(HKEY hKey);
}
