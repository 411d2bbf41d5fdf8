// The system's folders, below the stand-in root:
//   temporary       <root>/temp                  (GetTempPathW, with trailing "\")
//   Windows         <root>/Windows
//   system          <root>/Windows/System32
//   common app data <root>/ProgramData
//   user profile    <root>/Users/<user>          (user: GetUserNameW)
//     app data      <root>/Users/<user>/AppData/Roaming
//     local app data<root>/Users/<user>/AppData/Local
//     documents     <root>/Users/<user>/Documents
// Paths are returned in Windows form. SHGetFolderPathW formally belongs to the
// shell; it lives here with the folders it names.
#pragma once
#include "win/base.h"
#include "win/error.h"

#define CSIDL_DESKTOP 0x0000
#define CSIDL_PROGRAMS 0x0002
#define CSIDL_PERSONAL 0x0005
#define CSIDL_MYDOCUMENTS CSIDL_PERSONAL
#define CSIDL_FAVORITES 0x0006
#define CSIDL_STARTUP 0x0007
#define CSIDL_DESKTOPDIRECTORY 0x0010
#define CSIDL_FONTS 0x0014
#define CSIDL_APPDATA 0x001A
#define CSIDL_LOCAL_APPDATA 0x001C
#define CSIDL_COMMON_APPDATA 0x0023
#define CSIDL_WINDOWS 0x0024
#define CSIDL_SYSTEM 0x0025
#define CSIDL_PROGRAM_FILES 0x0026
#define CSIDL_PROFILE 0x0028
#define CSIDL_SYSTEMX86 0x0029
#define CSIDL_PROGRAM_FILESX86 0x002A
#define CSIDL_COMMON_DOCUMENTS 0x002E
#define CSIDL_FLAG_CREATE 0x8000
#define CSIDL_FLAG_DONT_VERIFY 0x4000
#define CSIDL_FLAG_MASK 0xFF00

#define SHGFP_TYPE_CURRENT 0
#define SHGFP_TYPE_DEFAULT 1

extern "C" {
// Length without NUL; when the buffer is too small, the size needed with NUL.
WINAPI_EXPORT DWORD GetTempPathW(DWORD bufferLength, LPWSTR buffer);
WINAPI_EXPORT DWORD GetTempPathA(DWORD bufferLength, LPSTR buffer);
WINAPI_EXPORT UINT GetWindowsDirectoryW(LPWSTR buffer, UINT size);
WINAPI_EXPORT UINT GetSystemWindowsDirectoryW(LPWSTR buffer, UINT size);
WINAPI_EXPORT UINT GetSystemDirectoryW(LPWSTR buffer, UINT size);
WINAPI_EXPORT UINT GetSystemWow64DirectoryW(LPWSTR buffer, UINT size);
// path: MAX_PATH characters. The folders are created when missing. Unknown
// CSIDL: E_INVALIDARG.
WINAPI_EXPORT HRESULT SHGetFolderPathW(HWND owner, int csidl, HANDLE token, DWORD flags, LPWSTR path);
WINAPI_EXPORT BOOL SHGetSpecialFolderPathW(HWND owner, LPWSTR path, int csidl, BOOL create);
WINAPI_EXPORT BOOL GetUserProfileDirectoryW(HANDLE token, LPWSTR profileDir, LPDWORD size);
}
