// Environment variables (names case-insensitive, as on Windows) and the
// computer name. The system's variables (TEMP, TMP, WINDIR, SystemRoot,
// SystemDrive, ProgramData, ALLUSERSPROFILE, USERNAME, USERDOMAIN, USERPROFILE,
// APPDATA, LOCALAPPDATA, COMPUTERNAME, OS, PROCESSOR_ARCHITECTURE) are those of
// the stand-in root and identity unless SetEnvironmentVariableW changed them;
// every other name reads the process environment.
#pragma once
#include "win/base.h"
#include "win/error.h"

#define MAX_COMPUTERNAME_LENGTH 15

typedef enum _COMPUTER_NAME_FORMAT {
  ComputerNameNetBIOS,
  ComputerNameDnsHostname,
  ComputerNameDnsDomain,
  ComputerNameDnsFullyQualified,
  ComputerNamePhysicalNetBIOS,
  ComputerNamePhysicalDnsHostname,
  ComputerNamePhysicalDnsDomain,
  ComputerNamePhysicalDnsFullyQualified,
  ComputerNameMax
} COMPUTER_NAME_FORMAT;

extern "C" {
// Length without NUL; when the buffer is too small, the size needed with NUL;
// 0 with ERROR_ENVVAR_NOT_FOUND when the variable is not set.
WINAPI_EXPORT DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size);
WINAPI_EXPORT DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size);
// value NULL removes the variable.
WINAPI_EXPORT BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value);
WINAPI_EXPORT BOOL SetEnvironmentVariableA(LPCSTR name, LPCSTR value);
// Characters needed with NUL (also when the buffer is too small); unknown
// "%NAME%" stays as it is.
WINAPI_EXPORT DWORD ExpandEnvironmentStringsW(LPCWSTR source, LPWSTR destination, DWORD size);
// size in characters; on ERROR_BUFFER_OVERFLOW it receives the size needed with NUL.
WINAPI_EXPORT BOOL GetComputerNameW(LPWSTR buffer, LPDWORD size);
WINAPI_EXPORT BOOL GetComputerNameExW(COMPUTER_NAME_FORMAT format, LPWSTR buffer, LPDWORD size);
}
